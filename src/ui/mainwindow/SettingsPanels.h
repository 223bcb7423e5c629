#pragma once

class QWidget;

// Builders of the six settings panels, one per node of the settings tree.
namespace av::ui {

QWidget* CreateProgramPanel(QWidget* parent); // Program_Set, "Настройки программы"
QWidget* CreateFolderPanel(QWidget* parent);  // Folder_Set, "Каталоги"
QWidget* CreateModePanel(QWidget* parent); // StartStop_Set, "Режим работы" (ModePanel.cpp)
QWidget* CreateRecordPanel(QWidget* parent);   // Record_set, "Запись/Сохранение"
QWidget* CreateDetectorPanel(QWidget* parent); // Detector_Set, "Детектор сигнала"
QWidget* CreatePlayPanel(QWidget* parent);     // Play_Set, "Воспроизведение"

// An empty panel with its objectName and a vertical layout; the builders fill it.
QWidget* MakeSettingsPanel(const char* name, QWidget* parent);

} // namespace av::ui
