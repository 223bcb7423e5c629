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
    // As narrow as the node texts and the button allow: the panels need the room.
    const int nodes = static_cast<QAbstractItemView*>(FTree)->sizeHintForColumn(0);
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
    FPanels = {ui::CreateProgramPanel(content),  ui::CreateFolderPanel(content),
               ui::CreateModePanel(content),     ui::CreateRecordPanel(content),
               ui::CreateDetectorPanel(content), ui::CreatePlayPanel(content),
               ui::CreateWebPanel(content)};
    for (QWidget* panel : FPanels)
        panels->addWidget(panel);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    connect(FTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ShowPanel(FTree->indexOfTopLevelItem(item)); });
    FTree->setCurrentItem(FTree->topLevelItem(0));
}

void TSettingsPage::ShowPanel(int index) {
    // Only the shown panel takes part in the layout, so it fills the scroll box alone.
    for (QWidget* panel : FPanels)
        panel->hide();
    if (index >= 0 && index < FPanels.size())
        FPanels[index]->show();
}

} // namespace av
