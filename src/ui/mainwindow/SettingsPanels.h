#pragma once

#include <QLineEdit>

class QWidget;

// Builders of the six settings panels, one per node of the settings tree.
namespace av::ui {

QWidget* CreateProgramPanel(QWidget* parent); // Program_Set, "Настройки программы"
QWidget* CreateFolderPanel(QWidget* parent);  // Folder_Set, "Каталоги"
QWidget* CreateModePanel(QWidget* parent); // StartStop_Set, "Режим работы" (ModePanel.cpp)
QWidget* CreateRecordPanel(QWidget* parent);   // Record_set, "Запись/Сохранение"
QWidget* CreateDetectorPanel(QWidget* parent); // Detector_Set, "Детектор сигнала"
QWidget* CreatePlayPanel(QWidget* parent);     // Play_Set, "Воспроизведение"
QWidget* CreateWebPanel(QWidget* parent);      // Web_Set, "Веб-доступ"

// An empty panel with its objectName and a vertical layout; the builders fill it.
QWidget* MakeSettingsPanel(const char* name, QWidget* parent);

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
