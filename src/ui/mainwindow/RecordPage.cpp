/*
 * Builds the record page: a row of two bold start and stop buttons over a tab widget that holds
 * the information sheet and the event list. MakeInfoGroup turns each list of role, caption and
 * field pointer into a group of caption and value rows. It writes each value label through its
 * pointer, so TRecordPageControls gets filled as a side effect of building the groups. The value
 * labels start empty, and the returned struct is how other code reaches them and the buttons,
 * while the Qt parents own the widgets.
 */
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

#include <tuple>

namespace av::ui {

namespace {

// The button is bold and at least 36 pixels tall, and the hint is only a tooltip, so the "F5" or
// "F6" the caller passes is text and no shortcut is bound here.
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

// A group of "caption: value" rows; the value labels are named "Label_" + role + "_Value" and
// handed to their fields.
QGroupBox* MakeInfoGroup(const QString& name, const QString& title,
                         const QList<std::tuple<QString, QString, QLabel**>>& rows,
                         QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Close rows: at the window's first size the wrapped values of both top groups must fit.
    form->setContentsMargins(8, 4, 8, 4);
    form->setVerticalSpacing(2);
    // For role "RecFolder" the caption label is named Label_RecFolder and the value label
    // Label_RecFolder_Value, which is also the name of the TRecordPageControls field that receives
    // it.
    for (const auto& [role, caption, field] : rows) {
        QLabel* value = MakeLabel(QStringLiteral("Label_%1_Value").arg(role), QString(), group);
        // Values can be selected with the mouse so their text can be copied, and they wrap rather
        // than widen the group.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(MakeLabel(QStringLiteral("Label_") + role, caption, group), value);
        *field = value;
    }
    return group;
}

// A two-column grid: the record and storage groups share row 0, while the current and next block
// groups each span both columns in rows 1 and 2.
QWidget* CreateInfoSheet(TRecordPageControls& c, QWidget* parent) {
    auto* sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("Sheet_Info"));
    auto* layout = new QGridLayout(sheet);
    layout->addWidget(
        MakeInfoGroup(
            QStringLiteral("RecGroup"), QStringLiteral("Запись"),
            {{QStringLiteral("RecFolder"), QStringLiteral("Папка:"), &c.Label_RecFolder_Value},
             {QStringLiteral("RecSpace"), QStringLiteral("Объем диска:"), &c.Label_RecSpace_Value},
             {QStringLiteral("RecFreeSpace"), QStringLiteral("Свободно:"),
              &c.Label_RecFreeSpace_Value},
             {QStringLiteral("RecFormat"), QStringLiteral("Формат:"), &c.Label_RecFormat_Value}},
            sheet),
        0, 0);
    layout->addWidget(
        MakeInfoGroup(
            QStringLiteral("SaveGroup"), QStringLiteral("Сохранение"),
            {{QStringLiteral("SaveFolder"), QStringLiteral("Папка:"), &c.Label_SaveFolder_Value},
             {QStringLiteral("SaveSpace"), QStringLiteral("Объем диска:"),
              &c.Label_SaveSpace_Value},
             {QStringLiteral("SaveFreeSpace"), QStringLiteral("Свободно:"),
              &c.Label_SaveFreeSpace_Value},
             {QStringLiteral("SaveFormat"), QStringLiteral("Формат:"), &c.Label_SaveFormat_Value}},
            sheet),
        0, 1);
    layout->addWidget(
        MakeInfoGroup(
            QStringLiteral("CurRecGroup"), QStringLiteral("Текущий блок"),
            {{QStringLiteral("CurRecName"), QStringLiteral("Название:"), &c.Label_CurRecName_Value},
             {QStringLiteral("CurRecStart"), QStringLiteral("Начало:"), &c.Label_CurRecStart_Value},
             {QStringLiteral("CurRecStop"), QStringLiteral("Окончание:"),
              &c.Label_CurRecStop_Value},
             {QStringLiteral("CurRecDuration"), QStringLiteral("Длительность:"),
              &c.Label_CurRecDuration_Value}},
            sheet),
        1, 0, 1, 2);
    layout->addWidget(MakeInfoGroup(QStringLiteral("NextRecGroup"),
                                    QStringLiteral("Следующий блок"),
                                    {{QStringLiteral("NextRecordName"), QStringLiteral("Начало:"),
                                      &c.Label_NextRecordName_Value}},
                                    sheet),
                      2, 0, 1, 2);
    // Equal stretch makes the two top groups split the width evenly.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    // Spare height goes to the top row, whose values wrap (long folders, narrow windows).
    layout->setRowStretch(0, 1);
    return sheet;
}

} // namespace

TRecordPageControls CreateRecordPage(QWidget* parent) {
    TRecordPageControls c;
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("SheetRecord"));
    c.SheetRecord = page;
    auto* layout = new QVBoxLayout(page);

    auto* buttons = new QHBoxLayout;
    c.Button_StartRecord =
        MakeRecordButton(QStringLiteral("Button_StartRecord"), QStringLiteral("НОВАЯ ЗАПИСЬ"),
                         QStringLiteral("F5"), page);
    buttons->addWidget(c.Button_StartRecord);
    c.Button_StopRecord =
        MakeRecordButton(QStringLiteral("Button_StopRecord"), QStringLiteral("ОСТАНОВИТЬ ЗАПИСЬ"),
                         QStringLiteral("F6"), page);
    c.Button_StopRecord->setEnabled(false); // until a record runs
    buttons->addWidget(c.Button_StopRecord);
    layout->addLayout(buttons);

    auto* tabs = new QTabWidget(page);
    tabs->setObjectName(QStringLiteral("PageControl_Record"));
    tabs->addTab(CreateInfoSheet(c, tabs), QStringLiteral("Информация"));
    // The event view is made first so its pointer can be kept in c; MakeListSheet then places it
    // on the second tab.
    c.LogView = MakeEventView(QStringLiteral("LogView"), tabs);
    tabs->addTab(MakeListSheet(QStringLiteral("Sheet_Log"), c.LogView, tabs),
                 QStringLiteral("События"));
    layout->addWidget(tabs, 1);
    return c;
}

} // namespace av::ui
