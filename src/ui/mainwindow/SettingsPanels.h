#pragma once

#include "ui/mainwindow/ControlFactory.h"

#include <QLineEdit>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace av {

class TDirectoryEdit;
class TSPComboBox;
class TSPHMSTimePicker;
class TWebPasswordEdit;

// The controls of the settings panels the window and its controllers work with. Fields named
// as a control are that control; the time lists name their parts by role.
struct TFolderPanelControls {
    QWidget* Folder_Set = nullptr;
    TDirectoryEdit* TmpDirEdit = nullptr;
    TDirectoryEdit* DirEdit = nullptr;
};

// One list of times of day: StartTimeList, StartTimePick, AddTimeBut, DelTimeBut, or the same
// of the stop list.
struct TTimeListControls {
    QListWidget* List = nullptr;
    TSPHMSTimePicker* Pick = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Delete = nullptr;
};

struct TBlockPageControls {
    QTreeWidget* LogBlockView = nullptr;
    QToolButton* Button_UseDate = nullptr;
    QToolButton* Button_FewDays = nullptr;
    std::array<QToolButton*, 8> Button_Day{}; // Button_Day0 (every day) .. Button_Day7
    QDateEdit* Edit_Date = nullptr;
    QToolButton* Button_AddBlock = nullptr;
    QToolButton* Button_DelBlock = nullptr;
    QToolButton* Button_BlockProp = nullptr;
    QToolButton* Button_CheckLog = nullptr;
    QToolButton* Button_AutoDelete = nullptr;
};

struct TModePanelControls {
    QWidget* StartStop_Set = nullptr;
    TTimeListControls StartTimes;
    TTimeListControls StopTimes;
    TBlockPageControls Blocks;
};

struct TRecordPanelControls {
    QWidget* Record_set = nullptr;
    QComboBox* DevList = nullptr;
    QComboBox* InFreqBox = nullptr;
    QComboBox* InBitBox = nullptr;
    QComboBox* InMonoBox = nullptr;
    TSPComboBox* EncoderBox = nullptr;
    QComboBox* FormatBox = nullptr;
};

struct TDetectorPanelControls {
    QWidget* Detector_Set = nullptr;
    QCheckBox* NoSignalLPT = nullptr;
    QPushButton* LRPStartTestBtn = nullptr;
    QPushButton* LRPStopTestBtn = nullptr;
};

struct TPlayPanelControls {
    QWidget* Play_Set = nullptr;
    QComboBox* Combo_PlayDevice = nullptr;
    QCheckBox* Check_PlayNext = nullptr;
};

struct TWebPanelControls {
    QWidget* Web_Set = nullptr;
    TWebPasswordEdit* Edit_WebPassword = nullptr;
};

} // namespace av

// Builders of the seven settings panels, one per node of the settings tree.
namespace av::ui {

QWidget* CreateProgramPanel(QWidget* parent); // Program_Set, "Настройки программы"
TFolderPanelControls CreateFolderPanel(QWidget* parent); // Folder_Set, "Каталоги"
TModePanelControls
CreateModePanel(QWidget* parent); // StartStop_Set, "Режим работы" (ModePanel.cpp)
TRecordPanelControls CreateRecordPanel(QWidget* parent); // Record_set, "Запись/Сохранение"
TDetectorPanelControls CreateDetectorPanel(QWidget* parent); // Detector_Set, "Детектор сигнала"
TPlayPanelControls CreatePlayPanel(QWidget* parent); // Play_Set, "Воспроизведение"
TWebPanelControls CreateWebPanel(QWidget* parent);   // Web_Set, "Веб-доступ"

// An empty panel with its objectName and a vertical layout; the builders fill it.
TColumn MakeSettingsPanel(const char* name, QWidget* parent);

} // namespace av::ui

namespace av {

// The web access password field. It never keeps or shows a stored password: a password the
// operator enters (Enter or leaving the field) becomes a salted key in Hash, and the field is
// emptied again. Hash is bound to the stored key.
class TWebPasswordEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Hash READ Hash WRITE SetHash NOTIFY HashChanged)

public:
    explicit TWebPasswordEdit(QWidget* parent = nullptr);
    QString Hash() const { return FHash; }
    void SetHash(const QString& hash);

Q_SIGNALS:
    void HashChanged(const QString& hash);

private:
    void TakePassword();

    QString FHash;
};

} // namespace av
