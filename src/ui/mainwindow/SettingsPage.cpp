/*
 * Builds the settings page: on the left a tree of seven top-level nodes with the save button under
 * it, and on the right a scroll area that stacks all seven panels. Node i and FPanels[i] belong
 * together, so the captions and the panel list must keep the same order. Choosing a node runs
 * ShowPanel, which hides every panel except the chosen one. The control structs returned by the
 * panel factories are gathered in FControls.
 */
#include "ui/mainwindow/SettingsPage.h"

#include "ui/mainwindow/ControlFactory.h"
#include "ui/mainwindow/SettingsPanels.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace av {

TSettingsPage::TSettingsPage(QWidget* parent) : QWidget(parent), FTree(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("SheetSettings"));
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(false);
    for (const char* caption :
         {"Настройки программы", "Каталоги", "Режим работы", "Запись/Сохранение",
          "Детектор сигнала", "Воспроизведение", "Веб-доступ"})
        FTree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(caption)}));
    QPushButton* save =
        ui::MakeButton(QStringLiteral("SaveSett"), QStringLiteral("Сохранить настройки"), this);
    FControls.SaveSett = save;
    // As narrow as the node texts and the button allow: the panels need the room.
    const int nodes = static_cast<QAbstractItemView*>(FTree)->sizeHintForColumn(0);
    // For example, with node texts 120 wide and a frame of 1, the tree takes 120 + 2 + 8 = 130,
    // unless the button's hint is wider.
    FTree->setFixedWidth(std::max(nodes + 2 * FTree->frameWidth() + 8, save->sizeHint().width()));
    left->addWidget(FTree, 1);
    left->addWidget(save);
    layout->addLayout(left);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox"));
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ScrollBox_Content"));
    auto* panels = new QVBoxLayout(content);
    panels->setContentsMargins(0, 0, 0, 0);
    // Made in tree order: the panels' order of creation is their focus order.
    QWidget* program = ui::CreateProgramPanel(content);
    FControls.Folder = ui::CreateFolderPanel(content);
    FControls.Mode = ui::CreateModePanel(content);
    FControls.Record = ui::CreateRecordPanel(content);
    FControls.Detector = ui::CreateDetectorPanel(content);
    FControls.Play = ui::CreatePlayPanel(content);
    FControls.Web = ui::CreateWebPanel(content);
    FPanels = {program,
               FControls.Folder.Folder_Set,
               FControls.Mode.StartStop_Set,
               FControls.Record.Record_set,
               FControls.Detector.Detector_Set,
               FControls.Play.Play_Set,
               FControls.Web.Web_Set};
    for (QWidget* panel : FPanels)
        panels->addWidget(panel);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    connect(FTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ShowPanel(FTree->indexOfTopLevelItem(item)); });
    // Setting the first node after connecting runs ShowPanel(0), so only the program panel is
    // visible at the start instead of all seven.
    FTree->setCurrentItem(FTree->topLevelItem(0));
}

void TSettingsPage::ShowPanel(int index) {
    // Only the shown panel takes part in the layout, so it fills the scroll box alone.
    for (QWidget* panel : FPanels)
        panel->hide();
    // A null item gives index -1, which leaves every panel hidden.
    if (index >= 0 && index < FPanels.size())
        FPanels[index]->show();
}

} // namespace av
