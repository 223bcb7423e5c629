// The window keeps its controls as its builders handed them over. Each handle must be the very
// control its name finds, since the language files, the stored options and the tests reach the
// controls by name while the code reaches them by handle.
#include "MainWindowFixture.h"
#include "WarningCatcher.h"

#include "language/Lang.h"
#include "options/Options.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/language/Language.h"
#include "ui/mainwindow/WindowControls.h"
#include "ui/options/OptionBinder.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/SPComboBox.h"
#include "ui/widgets/SPGauge.h"
#include "ui/widgets/TimePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include <vector>

using namespace av;

namespace {

// Every handle of the window's structures, all pointers: one added without a row below stops
// this file from compiling.
static_assert(sizeof(TWindowControls) == 92 * sizeof(void*),
              "every control handle needs its row in Handles()");

// One row of the handle table: the name the control must carry, and the handle the window's
// structures hold for it. The control is only compared by address and read, never changed.
struct THandle {
    QString Name;
    const QObject* Control;
};

// Builds the table from the window's structures: one fixed row per handle in menu, record, journal
// and settings order, then one row per day button. The 83 fixed rows plus the day buttons must
// come to the 92 that the test checks, so the day buttons have to number nine.
std::vector<THandle> Handles(const TWindowControls& c) {
    // The names are plain ASCII, so the Latin-1 conversion keeps them exactly as written.
    const auto n = [](const char* name) { return QString::fromLatin1(name); };
    const TMainMenuControls& m = c.Menu;
    const TRecordPageControls& r = c.Record;
    const TJournalPageControls& j = c.Journal;
    const TSettingsControls& s = c.Settings;
    // The start and stop lists share one structure type, so the same fields get different names on
    // each side: start.Add is AddTimeBut, while stop.Add is AddStopTimeBut.
    const TTimeListControls& start = s.Mode.StartTimes;
    const TTimeListControls& stop = s.Mode.StopTimes;
    const TBlockPageControls& b = s.Mode.Blocks;
    std::vector<THandle> handles = {
        {n("MLanguage"), m.MLanguage},
        {n("MHelpContents"), m.MHelpContents},
        {n("MHelpFirstSetup"), m.MHelpFirstSetup},
        {n("MHelpFaq"), m.MHelpFaq},
        {n("MVersion"), m.MVersion},
        {n("MWhatsNew"), m.MWhatsNew},
        {n("MCheckUpdates"), m.MCheckUpdates},
        {n("MHomePage"), m.MHomePage},
        {n("MReportBug"), m.MReportBug},
        {n("MNeedHelp"), m.MNeedHelp},
        {n("MSuggestions"), m.MSuggestions},

        {n("SheetRecord"), r.SheetRecord},
        {n("Button_StartRecord"), r.Button_StartRecord},
        {n("Button_StopRecord"), r.Button_StopRecord},
        {n("Label_RecFolder_Value"), r.Label_RecFolder_Value},
        {n("Label_RecSpace_Value"), r.Label_RecSpace_Value},
        {n("Label_RecFreeSpace_Value"), r.Label_RecFreeSpace_Value},
        {n("Label_RecFormat_Value"), r.Label_RecFormat_Value},
        {n("Label_SaveFolder_Value"), r.Label_SaveFolder_Value},
        {n("Label_SaveSpace_Value"), r.Label_SaveSpace_Value},
        {n("Label_SaveFreeSpace_Value"), r.Label_SaveFreeSpace_Value},
        {n("Label_SaveFormat_Value"), r.Label_SaveFormat_Value},
        {n("Label_CurRecName_Value"), r.Label_CurRecName_Value},
        {n("Label_CurRecStart_Value"), r.Label_CurRecStart_Value},
        {n("Label_CurRecStop_Value"), r.Label_CurRecStop_Value},
        {n("Label_CurRecDuration_Value"), r.Label_CurRecDuration_Value},
        {n("Label_NextRecordName_Value"), r.Label_NextRecordName_Value},
        {n("LogView"), r.LogView},

        {n("SheetLog"), j.SheetLog},
        {n("Button_PrevDay"), j.Button_PrevDay},
        {n("Label_JournalDate"), j.Label_JournalDate},
        {n("Button_SelectDate"), j.Button_SelectDate},
        {n("Button_NextDay"), j.Button_NextDay},
        {n("Button_Play"), j.Button_Play},
        {n("Button_Stop"), j.Button_Stop},
        {n("Button_FindAndPlay"), j.Button_FindAndPlay},
        {n("Button_DeleteRecord"), j.Button_DeleteRecord},
        {n("Button_Export"), j.Button_Export},
        {n("Panel_PlayInfo_Date"), j.Panel_PlayInfo_Date},
        {n("Panel_PlayInfo_TimeReal"), j.Panel_PlayInfo_TimeReal},
        {n("Panel_PlayInfo_TimeRelative"), j.Panel_PlayInfo_TimeRelative},
        {n("Panel_PlayInfo_TimeEstimated"), j.Panel_PlayInfo_TimeEstimated},
        {n("Panel_PlayInfo_Duration"), j.Panel_PlayInfo_Duration},
        {n("PlayGauge"), j.PlayGauge},
        {n("FileView"), j.FileView},
        {n("HistLogView"), j.HistLogView},

        {n("SaveSett"), s.SaveSett},
        {n("Folder_Set"), s.Folder.Folder_Set},
        {n("TmpDirEdit"), s.Folder.TmpDirEdit},
        {n("DirEdit"), s.Folder.DirEdit},
        {n("StartStop_Set"), s.Mode.StartStop_Set},
        {n("StartTimeList"), start.List},
        {n("StartTimePick"), start.Pick},
        {n("AddTimeBut"), start.Add},
        {n("DelTimeBut"), start.Delete},
        {n("StopTimeList"), stop.List},
        {n("StopTimePick"), stop.Pick},
        {n("AddStopTimeBut"), stop.Add},
        {n("DelStopTimeBut"), stop.Delete},
        {n("LogBlockView"), b.LogBlockView},
        {n("Button_UseDate"), b.Button_UseDate},
        {n("Button_FewDays"), b.Button_FewDays},
        {n("Edit_Date"), b.Edit_Date},
        {n("Button_AddBlock"), b.Button_AddBlock},
        {n("Button_DelBlock"), b.Button_DelBlock},
        {n("Button_BlockProp"), b.Button_BlockProp},
        {n("Button_CheckLog"), b.Button_CheckLog},
        {n("Button_AutoDelete"), b.Button_AutoDelete},
        {n("Record_set"), s.Record.Record_set},
        {n("DevList"), s.Record.DevList},
        {n("InFreqBox"), s.Record.InFreqBox},
        {n("InBitBox"), s.Record.InBitBox},
        {n("InMonoBox"), s.Record.InMonoBox},
        {n("EncoderBox"), s.Record.EncoderBox},
        {n("FormatBox"), s.Record.FormatBox},
        {n("Detector_Set"), s.Detector.Detector_Set},
        {n("NoSignalLPT"), s.Detector.NoSignalLPT},
        {n("LRPStartTestBtn"), s.Detector.LRPStartTestBtn},
        {n("LRPStopTestBtn"), s.Detector.LRPStopTestBtn},
        {n("Play_Set"), s.Play.Play_Set},
        {n("Combo_PlayDevice"), s.Play.Combo_PlayDevice},
        {n("Check_PlayNext"), s.Play.Check_PlayNext},
        {n("Web_Set"), s.Web.Web_Set},
        {n("Edit_WebPassword"), s.Web.Edit_WebPassword},
    };
    // Day buttons are named by their index from zero, so the first one is Button_Day0, not
    // Button_Day1.
    for (std::size_t day = 0; day < b.Button_Day.size(); ++day)
        handles.push_back({QStringLiteral("Button_Day%1").arg(day), b.Button_Day[day]});
    return handles;
}

} // namespace

TEST_F(TMainWindowTest, EveryControlHandleIsTheControlItsNameFinds) {
    const std::vector<THandle> handles = Handles(FWindow->Controls());
    // Catches rows dropped from the table: the static_assert sees only the structures' size, while
    // this counts what Handles() actually produced.
    ASSERT_EQ(handles.size(), 92U);
    for (const THandle& handle : handles) {
        // Every failure message below carries the name of the row being checked.
        SCOPED_TRACE(handle.Name.toStdString());
        // A null handle stops this row at once, because the next lines would dereference it.
        ASSERT_NE(handle.Control, nullptr);
        // The control's object name must equal the table's name exactly, case included.
        EXPECT_EQ(handle.Control->objectName(), handle.Name);
        // The one control of that name: what the files reach is what the code drives.
        EXPECT_EQ(FWindow->findChild<QObject*>(handle.Name), handle.Control);
    }
}

// The settings page builds its controls and hands their handles to the window. Three sample
// handles and every panel must be the same pointers on both sides.
TEST_F(TMainWindowTest, TheSettingsPageHandsTheSameControlsToTheWindow) {
    const TSettingsControls& page = FWindow->SettingsPage()->Controls();
    const TSettingsControls& window = FWindow->Controls().Settings;
    EXPECT_EQ(page.SaveSett, window.SaveSett);
    EXPECT_EQ(page.Mode.Blocks.LogBlockView, window.Mode.Blocks.LogBlockView);
    EXPECT_EQ(page.Play.Combo_PlayDevice, window.Play.Combo_PlayDevice);
    // Entry 0 stands in for the page's first panel and is never compared. It only lines the
    // indices up with Panels() and lets the size check count that panel.
    const QList<QWidget*> panels{nullptr,
                                 window.Folder.Folder_Set,
                                 window.Mode.StartStop_Set,
                                 window.Record.Record_set,
                                 window.Detector.Detector_Set,
                                 window.Play.Play_Set,
                                 window.Web.Web_Set};
    // The sizes are checked first, so the indexed loop below cannot read past the end of the
    // page's list.
    ASSERT_EQ(FWindow->SettingsPage()->Panels().size(), panels.size());
    for (qsizetype i = 1; i < panels.size(); ++i)
        EXPECT_EQ(FWindow->SettingsPage()->Panels()[i], panels[i]) << i;
}

// A dialog offered Yes and No must hand out exactly those two buttons, under the object names the
// language files use. It must hand out null for any button it was not offered.
TEST(MessageDialogButtons, EachOfferedButtonIsHandedOutAndNoOther) {
    TMessageDialog dialog(QStringLiteral("?"), TMsgKind::Question,
                          TMsgButton::Yes | TMsgButton::No);
    // Pairs each offered button with the object name it must carry.
    for (const auto& [button, name] :
         {std::pair{TMsgButton::Yes, "Button_Yes"}, std::pair{TMsgButton::No, "Button_No"}}) {
        ASSERT_NE(dialog.Button(button), nullptr) << name;
        EXPECT_EQ(dialog.Button(button)->objectName(), QLatin1String(name));
    }
    // Ok and Cancel were not in the mask, so the dialog must not have created them.
    EXPECT_EQ(dialog.Button(TMsgButton::Ok), nullptr);
    EXPECT_EQ(dialog.Button(TMsgButton::Cancel), nullptr);
}

// The file has three entries for the Window section: one for a control that does not exist, one
// for a real control, and one whose path runs through a missing panel to a name that exists at the
// top level. Only the real entry may change the button. The other two must each give one warning,
// in file order, and the first warning must name the file.
TEST(LanguageEntries, AnEntryWithoutItsComponentIsLoggedAndTheOthersStillApply) {
    avtest::TTempFolder folder;
    // The sections and keys use CRLF line ends.
    const QString file = folder.Write(QStringLiteral("Test_English.lng"),
                                      "[Language]\r\nLanguage=English\r\n"
                                      "[Window]\r\n"
                                      "Window.Button_Gone.Caption=lost\r\n"
                                      "Window.Button_Here.Caption=Found\r\n"
                                      "Window.Panel_Gone.Button_Here.Caption=deeper\r\n");
    QWidget window;
    window.setObjectName(QStringLiteral("Window"));
    // The button starts with a caption different from the one in the file, so a changed text
    // proves the entry was applied.
    auto* button = new QPushButton(QStringLiteral("Здесь"), &window);
    button->setObjectName(QStringLiteral("Button_Here"));
    auto* language = new TLanguage(&window, QStringLiteral("Window"));
    language->LanguageFile = file;

    // Installed after the widgets exist and just before loading, so only warnings from
    // LoadLanguage are counted. Its constructor empties the shared list.
    const avtest::TWarningCatcher warnings;
    language->LoadLanguage();

    EXPECT_EQ(button->text(), QStringLiteral("Found"));
    const QStringList caught = avtest::TWarningCatcher::Caught();
    ASSERT_EQ(caught.size(), 2) << caught.join(u'\n').toStdString();
    // The missing control is reported under its whole key.
    EXPECT_TRUE(caught[0].contains(QLatin1String("Window.Button_Gone.Caption")))
        << caught[0].toStdString();
    // The nested entry is reported even though its last part names a control that exists. The
    // whole path must resolve, so the entry does not set the button to "deeper".
    EXPECT_TRUE(caught[1].contains(QLatin1String("Window.Panel_Gone.Button_Here.Caption")))
        << caught[1].toStdString();
    EXPECT_TRUE(caught[0].contains(file)) << caught[0].toStdString();
}

// The root holds only a DaysCount spin box, and Panel_Indicator_Width is passed as skipped.
// BindAll must return the name of every other option, since none of their controls exist, and must
// leave out both the skipped option and the one whose control was found.
TEST(OptionBinderNames, EveryOptionWithoutItsControlIsReportedByName) {
    TOptions options;
    TOptionBinder binder(options);
    QWidget root;
    auto* days = new QSpinBox(&root);
    days->setObjectName(QStringLiteral("DaysCount"));
    const QStringList skipped{QStringLiteral("Panel_Indicator_Width")};

    const QStringList missing = binder.BindAll(&root, skipped);

    // The expected answer is worked out per property from the options table, so a new option needs
    // no change here.
    for (const TOptionProperty& property : TOptions::Properties()) {
        const bool expected =
            property.Control != u"DaysCount" && !skipped.contains(property.Name());
        EXPECT_EQ(missing.contains(property.Name()), expected) << property.Name().toStdString();
    }
    // Setting the option after binding must reach the spin box, so the binding follows later
    // changes and is not a one-time copy.
    options.SetDaysCount_Value(12);
    EXPECT_EQ(days->value(), 12) << "the control that is there is bound";
}
