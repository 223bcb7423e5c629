#pragma once

#include <QList>
#include <QWidget>

class QTreeWidget;

namespace av {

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

private:
    void ShowPanel(int index);

    QTreeWidget* FTree;
    QList<QWidget*> FPanels;
};

} // namespace av
