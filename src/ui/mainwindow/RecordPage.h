#pragma once

class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace av {

// The controls of the record page the window works with. Each field is named as its control.
struct TRecordPageControls {
    QWidget* SheetRecord = nullptr;
    QPushButton* Button_StartRecord = nullptr;
    QPushButton* Button_StopRecord = nullptr;
    QLabel* Label_RecFolder_Value = nullptr;
    QLabel* Label_RecSpace_Value = nullptr;
    QLabel* Label_RecFreeSpace_Value = nullptr;
    QLabel* Label_RecFormat_Value = nullptr;
    QLabel* Label_SaveFolder_Value = nullptr;
    QLabel* Label_SaveSpace_Value = nullptr;
    QLabel* Label_SaveFreeSpace_Value = nullptr;
    QLabel* Label_SaveFormat_Value = nullptr;
    QLabel* Label_CurRecName_Value = nullptr;
    QLabel* Label_CurRecStart_Value = nullptr;
    QLabel* Label_CurRecStop_Value = nullptr;
    QLabel* Label_CurRecDuration_Value = nullptr;
    QLabel* Label_NextRecordName_Value = nullptr;
    QTreeWidget* LogView = nullptr;
};

} // namespace av

namespace av::ui {

// The page "Запись" (SheetRecord): start and stop buttons, the information tab with the record
// and storage figures and the current and next block, and the live event list.
TRecordPageControls CreateRecordPage(QWidget* parent);

} // namespace av::ui
