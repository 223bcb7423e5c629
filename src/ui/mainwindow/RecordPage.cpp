#include "ui/mainwindow/RecordPage.h"

#include "ui/mainwindow/ControlFactory.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace av::ui {

namespace {

QPushButton* MakeRecordButton(const QString& name, const QString& caption, const QString& hint,
                              QWidget* parent) {
    QPushButton* button = MakeButton(name, caption, parent);
    button->setToolTip(hint);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->setMinimumHeight(36);
    return button;
}

// A group of "caption: value" rows; the value labels are named "Label_" + role + "_Value".
QGroupBox* MakeInfoGroup(const QString& name, const QString& title,
                         const QList<std::pair<QString, QString>>& rows, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const auto& [role, caption] : rows) {
        QLabel* value = MakeLabel(QStringLiteral("Label_%1_Value").arg(role), QString(), group);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(MakeLabel(QStringLiteral("Label_") + role, caption, group), value);
    }
    return group;
}

QWidget* CreateInfoSheet(QWidget* parent) {
    auto* sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("Sheet_Info"));
    auto* layout = new QGridLayout(sheet);
    layout->addWidget(MakeInfoGroup(QStringLiteral("RecGroup"), QStringLiteral("Запись"),
                                    {{QStringLiteral("RecFolder"), QStringLiteral("Папка:")},
                                     {QStringLiteral("RecSpace"), QStringLiteral("Объем диска:")},
                                     {QStringLiteral("RecFreeSpace"), QStringLiteral("Свободно:")},
                                     {QStringLiteral("RecFormat"), QStringLiteral("Формат:")}},
                                    sheet),
                      0, 0);
    layout->addWidget(MakeInfoGroup(QStringLiteral("SaveGroup"), QStringLiteral("Сохранение"),
                                    {{QStringLiteral("SaveFolder"), QStringLiteral("Папка:")},
                                     {QStringLiteral("SaveSpace"), QStringLiteral("Объем диска:")},
                                     {QStringLiteral("SaveFreeSpace"), QStringLiteral("Свободно:")},
                                     {QStringLiteral("SaveFormat"), QStringLiteral("Формат:")}},
                                    sheet),
                      0, 1);
    layout->addWidget(
        MakeInfoGroup(QStringLiteral("CurRecGroup"), QStringLiteral("Текущий блок"),
                      {{QStringLiteral("CurRecName"), QStringLiteral("Название:")},
                       {QStringLiteral("CurRecStart"), QStringLiteral("Начало:")},
                       {QStringLiteral("CurRecStop"), QStringLiteral("Окончание:")},
                       {QStringLiteral("CurRecDuration"), QStringLiteral("Длительность:")}},
                      sheet),
        1, 0, 1, 2);
    layout->addWidget(
        MakeInfoGroup(QStringLiteral("NextRecGroup"), QStringLiteral("Следующий блок"),
                      {{QStringLiteral("NextRecordName"), QStringLiteral("Начало:")}}, sheet),
        2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    // Spare height goes to the top row, whose values wrap (long folders, narrow windows).
    layout->setRowStretch(0, 1);
    return sheet;
}

QWidget* CreateEventSheet(QWidget* parent) {
    auto* sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("Sheet_Log"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeReportView(
        QStringLiteral("LogView"),
        {QString(), QStringLiteral("Время"), QStringLiteral("Сообщение")}, {18, 60, 0}, sheet));
    return sheet;
}

} // namespace

QWidget* CreateRecordPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("SheetRecord"));
    auto* layout = new QVBoxLayout(page);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeRecordButton(QStringLiteral("Button_StartRecord"),
                                        QStringLiteral("НОВАЯ ЗАПИСЬ"), QStringLiteral("F5"),
                                        page));
    QPushButton* stop =
        MakeRecordButton(QStringLiteral("Button_StopRecord"), QStringLiteral("ОСТАНОВИТЬ ЗАПИСЬ"),
                         QStringLiteral("F6"), page);
    stop->setEnabled(false); // until a record runs
    buttons->addWidget(stop);
    layout->addLayout(buttons);

    auto* tabs = new QTabWidget(page);
    tabs->setObjectName(QStringLiteral("PageControl_Record"));
    tabs->addTab(CreateInfoSheet(tabs), QStringLiteral("Информация"));
    tabs->addTab(CreateEventSheet(tabs), QStringLiteral("События"));
    layout->addWidget(tabs, 1);
    return page;
}

} // namespace av::ui
