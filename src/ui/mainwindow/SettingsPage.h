#pragma once

#include "ui/mainwindow/SettingsPanels.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace av {

// The controls of the settings page the window and its controllers work with.
struct TSettingsControls {
    QPushButton* SaveSett = nullptr;
    TFolderPanelControls Folder;
    TModePanelControls Mode;
    TRecordPanelControls Record;
    TDetectorPanelControls Detector;
    TPlayPanelControls Play;
    TWebPanelControls Web;
};

// The page "Настройки" (SheetSettings): the settings tree on the left with the button
// "Сохранить настройки" under it, and the panel of the selected node on the right.
class TSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit TSettingsPage(QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return FTree; }
    // The panel of node i: Program_Set, Folder_Set, StartStop_Set, Record_set, Detector_Set,
    // Play_Set, Web_Set.
    const QList<QWidget*>& Panels() const { return FPanels; }
    const TSettingsControls& Controls() const { return FControls; }

private:
    void ShowPanel(int index);

    QTreeWidget* FTree;
    QList<QWidget*> FPanels;
    TSettingsControls FControls;
};

} // namespace av
