#pragma once

#include "ui/mainwindow/JournalPage.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/RecordPage.h"
#include "ui/mainwindow/SettingsPage.h"

namespace av {

// Every control of the main window that the window or its controllers work with, as its
// builder handed it over. Names stay on the controls for the language files, the stored
// options and the tests; the code holds the controls themselves.
struct TWindowControls {
    TMainMenuControls Menu;
    TRecordPageControls Record;
    TJournalPageControls Journal;
    TSettingsControls Settings;
};

} // namespace av
