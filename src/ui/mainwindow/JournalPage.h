#pragma once

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace av {

class TSPGauge;

// The controls of the journal page its controllers work with. Each field is named as its
// control.
struct TJournalPageControls {
    QWidget* SheetLog = nullptr;
    QPushButton* Button_PrevDay = nullptr;
    QLabel* Label_JournalDate = nullptr;
    QPushButton* Button_SelectDate = nullptr;
    QPushButton* Button_NextDay = nullptr;
    QToolButton* Button_Play = nullptr;
    QToolButton* Button_Stop = nullptr;
    QToolButton* Button_FindAndPlay = nullptr;
    QToolButton* Button_DeleteRecord = nullptr;
    QToolButton* Button_Export = nullptr;
    QLabel* Panel_PlayInfo_Date = nullptr;
    QLabel* Panel_PlayInfo_TimeReal = nullptr;
    QLabel* Panel_PlayInfo_TimeRelative = nullptr;
    QLabel* Panel_PlayInfo_TimeEstimated = nullptr;
    QLabel* Panel_PlayInfo_Duration = nullptr;
    TSPGauge* PlayGauge = nullptr;
    QTreeWidget* FileView = nullptr;
    QTreeWidget* HistLogView = nullptr;
};

} // namespace av

namespace av::ui {

// The page "Журнал" (SheetLog): day navigation, the player with its time panels and position
// bar, and the day's records and events.
TJournalPageControls CreateJournalPage(QWidget* parent);

} // namespace av::ui
