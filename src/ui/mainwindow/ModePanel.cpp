// The panel "Режим работы" (StartStop_Set): start-up recording, retention, the recording mode
// and the two pages it chooses between: start and stop times, or blocks.
#include "ui/mainwindow/ControlFactory.h"
#include "ui/mainwindow/SettingsPanels.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/SPComboBox.h"
#include "ui/widgets/TimePicker.h"

#include "time/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

namespace av::ui {

namespace {

// A list of times of day with its time field and add and delete buttons.
QGroupBox* MakeTimeList(const QString& name, const QString& title, const QString& listName,
                        const QString& pickName, const QString& addName, const QString& delName,
                        TTimeListControls& c, QWidget* parent) {
    // Builds a group box with a sortable time list over a time picker and a row of add and delete
    // buttons, and writes the four widgets into c so other code can reach them. Every widget is
    // parented to the group, so Qt deletes them with it. No signal is connected here, so adding
    // from the picker and deleting entries are wired through those fields.
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    c.List = new QListWidget(group);
    c.List->setObjectName(listName);
    c.List->setSortingEnabled(true); // "hh:nn:ss" texts sort as times
    // Extended selection lets several times be selected at once with Shift or Ctrl.
    c.List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Stretch 1 gives the list all spare height, while the picker and buttons keep their natural
    // size.
    layout->addWidget(c.List, 1);
    c.Pick = new TSPHMSTimePicker(group);
    c.Pick->setObjectName(pickName);
    layout->addWidget(c.Pick, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    c.Add = MakeButton(addName, QStringLiteral("Добавить"), group);
    c.Delete = MakeButton(delName, QStringLiteral("Удалить"), group);
    buttons->addWidget(c.Add);
    buttons->addWidget(c.Delete);
    layout->addLayout(buttons);
    return group;
}

// The page for the first record mode holds the start and stop time lists side by side, each
// filling its own part of c, and the round-time check, which starts checked. It is added to the
// stack first, so it is page 0.
QWidget* CreateStandardPage(TModePanelControls& c, QWidget* parent) {
    const auto [page, layout] = MakeColumn(QStringLiteral("Standard"), 0, parent);
    auto* lists = new QHBoxLayout;
    lists->addWidget(MakeTimeList(
        QStringLiteral("Group_StartTimes"), QStringLiteral("Время начала записи"),
        QStringLiteral("StartTimeList"), QStringLiteral("StartTimePick"),
        QStringLiteral("AddTimeBut"), QStringLiteral("DelTimeBut"), c.StartTimes, page));
    lists->addWidget(MakeTimeList(
        QStringLiteral("Group_StopTimes"), QStringLiteral("Время остановки записи"),
        QStringLiteral("StopTimeList"), QStringLiteral("StopTimePick"),
        QStringLiteral("AddStopTimeBut"), QStringLiteral("DelStopTimeBut"), c.StopTimes, page));
    layout->addLayout(lists, 1);
    layout->addWidget(MakeCheck(QStringLiteral("Check_RoundTime"),
                                QStringLiteral("Разбивка по округленному времени остановки"), true,
                                page));
    return page;
}

// A checkable tool button with no hint; with auto-raise off it stays drawn as a button even when
// the mouse is not over it.
QToolButton* MakeToggle(const QString& name, const QString& caption, QWidget* parent) {
    QToolButton* button = MakeToolButton(name, caption, QString(), parent);
    button->setCheckable(true);
    button->setAutoRaise(false);
    return button;
}

// The filter of the block list: by days (one or several day buttons down) or by one date.
QWidget* CreateBlockFilter(TBlockPageControls& c, QWidget* parent) {
    const TColumn column = MakeColumn(QStringLiteral("Panel_BlockFilter"), 0, parent);
    QWidget* filter = column.Widget;
    QVBoxLayout* layout = column.Layout;

    auto* modes = new QHBoxLayout;
    QToolButton* useDate =
        MakeToggle(QStringLiteral("Button_UseDate"), QStringLiteral("Выбор по дате"), filter);
    QToolButton* fewDays = MakeToggle(QStringLiteral("Button_FewDays"),
                                      QStringLiteral("Выбор нескольких дней"), filter);
    // Several-days mode starts down, so keepOne returns at once and all eight day buttons, which
    // also start down, may stay down together.
    fewDays->setChecked(true);
    modes->addWidget(useDate);
    modes->addWidget(fewDays);
    modes->addStretch(1);
    layout->addLayout(modes);
    c.Button_UseDate = useDate;
    c.Button_FewDays = fewDays;

    auto* days = new QHBoxLayout;
    days->setSpacing(1);
    QList<QToolButton*> dayButtons;
    // Entry 0 is the every-day button and entries 1 to 7 are Monday to Sunday. The object names
    // therefore run from Button_Day0 to Button_Day7, and c.Button_Day takes eight entries in the
    // same order.
    const char* captions[] = {"Каждый день", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    for (int day = 0; day <= 7; ++day) {
        QToolButton* button = MakeToggle(QStringLiteral("Button_Day%1").arg(day),
                                         QString::fromUtf8(captions[day]), filter);
        button->setChecked(true);
        days->addWidget(button);
        dayButtons.append(button);
        // The cast is needed because the loop counts in int while the array is indexed by
        // std::size_t.
        c.Button_Day[static_cast<std::size_t>(day)] = button;
    }
    auto* date = new QDateEdit(filter);
    date->setObjectName(QStringLiteral("Edit_Date"));
    date->setCalendarPopup(true);
    // The date field starts at today and stays hidden until date mode is switched on.
    date->setDate(ToQDate(Clock().Now()));
    date->hide();
    days->addWidget(date);
    c.Edit_Date = date;
    days->addStretch(1);
    layout->addLayout(days);

    // Date mode swaps the day buttons for the date field. Switching it on resets the date to
    // today, so a date picked earlier is not kept; switching it off leaves the day buttons as they
    // were.
    QObject::connect(useDate, &QToolButton::toggled, filter, [dayButtons, date](bool byDate) {
        for (QToolButton* button : dayButtons)
            button->setVisible(!byDate);
        date->setVisible(byDate);
        if (byDate)
            date->setDate(ToQDate(Clock().Now()));
    });
    // With "several days" up, at most one day button stays down: the one just pressed, or the
    // first one down when that mode is switched on.
    auto keepOne = [dayButtons, fewDays](QToolButton* pressed) {
        if (fewDays->isChecked())
            return;
        // A button that was just pressed down is the one kept. A button that was just released
        // leaves keep empty, so every day button ends up released. For example, with Ср down,
        // clicking Пт keeps only Пт, and clicking Пт again releases all eight.
        QToolButton* keep = pressed && pressed->isChecked() ? pressed : nullptr;
        // Only when called for the mode button, with pressed null, is the first button that is
        // down kept, scanning from index 0: with all eight down, only "Каждый день" remains.
        for (QToolButton* button : dayButtons)
            if (!pressed && !keep && button->isChecked())
                keep = button;
        for (QToolButton* button : dayButtons)
            if (button != keep)
                button->setChecked(false);
    };
    // The day buttons use clicked rather than toggled, so the setChecked(false) calls inside
    // keepOne, which emit only toggled, do not call keepOne again. Passing filter as the context
    // object ends these connections when the filter is destroyed.
    for (QToolButton* button : dayButtons)
        QObject::connect(button, &QToolButton::clicked, filter,
                         [keepOne, button] { keepOne(button); });
    // Clicking the mode button down makes keepOne return at once; clicking it up trims the days to
    // at most one.
    QObject::connect(fewDays, &QToolButton::clicked, filter, [keepOne] { keepOne(nullptr); });
    return filter;
}

// The page for block mode is page 1 of the stack. It holds the day and date filter, two checks
// that start unchecked, a row of five block tool buttons and the block list, and all their
// pointers go into c.
QWidget* CreateAdvancedPage(TBlockPageControls& c, QWidget* parent) {
    const auto [page, layout] = MakeColumn(QStringLiteral("Advanced"), 0, parent);
    layout->addWidget(CreateBlockFilter(c, page));
    layout->addWidget(MakeCheck(QStringLiteral("Check_AllowCreateBlocks"),
                                QStringLiteral("Предлагать создать блок, если на текущее время "
                                               "блоков нет"),
                                false, page));
    layout->addWidget(MakeCheck(QStringLiteral("Check_AutoDeleteConfirm"),
                                QStringLiteral("Спрашивать перед автоудалением блока"), false,
                                page));

    auto* tools = new QWidget(page);
    tools->setObjectName(QStringLiteral("Panel_BlockTools"));
    auto* toolLayout = new QHBoxLayout(tools);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->setSpacing(1);
    // Each row gives the field of c to fill, the object name, the caption and the hint. The loop
    // creates the button and stores it through the field pointer, so adding a button means adding
    // a row. The key names in the hints are only text, and no shortcut is set here.
    const std::tuple<QToolButton**, const char*, const char*, const char*> buttons[] = {
        {&c.Button_AddBlock, "Button_AddBlock", "Добавить", "Добавить блок\n[ Ins ]"},
        {&c.Button_DelBlock, "Button_DelBlock", "Удалить", "Удалить выбранные блоки\n[ Del ]"},
        {&c.Button_BlockProp, "Button_BlockProp", "Свойства", "Свойства блока\n[ Enter ]"},
        {&c.Button_CheckLog, "Button_CheckLog", "Активен",
         "Включить или выключить выбранные блоки"},
        {&c.Button_AutoDelete, "Button_AutoDelete", "Автоудаление",
         "Удалить настройку после записи блока"},
    };
    for (const auto& [field, name, caption, hint] : buttons) {
        *field = MakeToolButton(QString::fromLatin1(name), QString::fromUtf8(caption),
                                QString::fromUtf8(hint), tools);
        toolLayout->addWidget(*field);
    }
    toolLayout->addStretch(1);
    layout->addWidget(tools);

    // Headers and widths pair up by position, six of each.
    QTreeWidget* blocks = MakeReportView(QStringLiteral("LogBlockView"),
                                         {QStringLiteral("№"), QStringLiteral("Время"),
                                          QStringLiteral("День"), QStringLiteral("Дата"),
                                          QStringLiteral("Размер"), QStringLiteral("Название")},
                                         {30, 60, 90, 75, 60, 0}, page);
    // Several blocks can be selected at once, as the hints of the delete and active buttons
    // assume.
    blocks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(blocks, 1);
    c.LogBlockView = blocks;
    return page;
}

// Fourteen choices for the default block length, from one minute to a day.
QStringList BlockLengths() {
    QStringList lengths;
    for (const char* length :
         {"1 мин", "5 мин", "10 мин", "15 мин", "20 мин", "30 мин", "1 час", "2 часа", "3 часа",
          "4 часа", "6 часов", "8 часов", "12 часов", "24 часа"})
        lengths.append(QString::fromUtf8(length));
    return lengths;
}

} // namespace

// Builds the mode panel and returns its controls by value, while the widgets belong to their Qt
// parents with the panel under parent. The standard page writes straight into c and the block page
// into c.Blocks.
TModePanelControls CreateModePanel(QWidget* parent) {
    TModePanelControls c;
    const auto [panel, layout] = MakeSettingsPanel("StartStop_Set", parent);
    c.StartStop_Set = panel;
    layout->addWidget(MakeCheck(QStringLiteral("AutoRecord"),
                                QStringLiteral("Начинать запись при запуске программы"), false,
                                panel));

    auto* storage = new QFormLayout;
    layout->addLayout(storage);
    // The range is 0 to 99999 days, where 0 means no limit as the caption says.
    AddRow(storage, QStringLiteral("Время хранения записей в днях (0 - без ограничений)"),
           MakeSpin(QStringLiteral("DaysCount"), 0, 99999, 30, panel));
    layout->addWidget(
        MakeCheck(QStringLiteral("Check_DeleteRecordsOnNoSpace"),
                  QStringLiteral("При отсутсвии свободного места удалять наиболее старые записи"),
                  false, panel));

    auto* mode =
        new TRadioGroup(QStringLiteral("Режим записи"),
                        {QStringLiteral("Непрерывный"), QStringLiteral("Блоками")}, 2, panel);
    mode->setObjectName(QStringLiteral("Group_RecordMode"));
    // Continuous mode is chosen at the start, matching the stack, which shows its first added
    // page, the standard one.
    mode->SetItemIndex(0);
    layout->addWidget(mode);

    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The 6 given with the list points, counted from 0, at "1 час".
    QComboBox* length = MakeSPCombo(QStringLiteral("LengthBox"), BlockLengths(), 6, panel);
    length->setMaxVisibleItems(length->count()); // all shown without scrolling
    AddRow(form, QStringLiteral("Размер блока по умолчанию"), length);

    // The mode chooses the page; the pages have no tabs of their own.
    auto* pages = new QStackedWidget(panel);
    pages->setObjectName(QStringLiteral("PageControl_RecordMode"));
    // The order of adding must follow the radio items: index 0 (continuous) gives the standard
    // page and index 1 (blocks) gives the block page.
    pages->addWidget(CreateStandardPage(c, pages));
    pages->addWidget(CreateAdvancedPage(c.Blocks, pages));
    layout->addWidget(pages, 1);
    QObject::connect(mode, &TRadioGroup::ItemIndexChanged, pages,
                     [pages](int index) { pages->setCurrentIndex(index == 1 ? 1 : 0); });
    return c;
}

} // namespace av::ui
