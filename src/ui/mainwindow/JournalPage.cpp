/*
 * Builds the journal page from top to bottom: a day bar, a player bar with its time panels, the
 * position bar, and tabs with the day's records and events. Each control made is stored in the
 * TJournalPageControls returned, so the controllers reach them through its fields. The widgets are
 * parented to the page or its tabs; the struct holds only pointers.
 */
#include "ui/mainwindow/JournalPage.h"

#include "ui/mainwindow/ControlFactory.h"
#include "ui/widgets/SPGauge.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

namespace av::ui {

namespace {

// The date label takes the stretch between the back and forward buttons, so it stays centred while
// the buttons keep their natural width; its text stays empty until it is set elsewhere.
QLayout* CreateDayBar(TJournalPageControls& c, QWidget* page) {
    auto* bar = new QHBoxLayout;
    c.Button_PrevDay =
        MakeButton(QStringLiteral("Button_PrevDay"), QStringLiteral("<< Назад"), page);
    bar->addWidget(c.Button_PrevDay);
    QLabel* date = MakeLabel(QStringLiteral("Label_JournalDate"), QString(), page);
    date->setAlignment(Qt::AlignCenter);
    date->setCursor(Qt::PointingHandCursor); // a click opens the calendar
    QFont font = date->font();
    font.setBold(true);
    date->setFont(font);
    bar->addWidget(date, 1);
    c.Label_JournalDate = date;
    c.Button_SelectDate =
        MakeButton(QStringLiteral("Button_SelectDate"), QStringLiteral("Дата"), page);
    c.Button_SelectDate->setToolTip(QStringLiteral("Выбрать дату"));
    bar->addWidget(c.Button_SelectDate);
    c.Button_NextDay =
        MakeButton(QStringLiteral("Button_NextDay"), QStringLiteral("Вперед >>"), page);
    bar->addWidget(c.Button_NextDay);
    return bar;
}

QToolButton* MakePlayerButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint,
                              QWidget* page) {
    QToolButton* button = MakeToolButton(name, QString(), hint, page);
    button->setIcon(page->style()->standardIcon(icon));
    return button;
}

QLayout* CreatePlayerBar(TJournalPageControls& c, QWidget* page) {
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    // Each row holds the struct field to fill, the object name, the standard icon and the tooltip.
    // The loop writes each new button through the field pointer, so the bar's order is the order
    // of the rows.
    const std::tuple<QToolButton**, const char*, QStyle::StandardPixmap, const char*> buttons[] = {
        {&c.Button_Play, "Button_Play", QStyle::SP_MediaPlay,
         "Воспроизвести выбранную запись\n[ Enter ]"},
        {&c.Button_Stop, "Button_Stop", QStyle::SP_MediaStop,
         "Остановить воспроизведение\n[ Space ]"},
        {&c.Button_FindAndPlay, "Button_FindAndPlay", QStyle::SP_FileDialogContentsView,
         "Воспроизвести запись по времени\n[ F3 ]"},
        {&c.Button_DeleteRecord, "Button_DeleteRecord", QStyle::SP_TrashIcon,
         "Удалить файл\nКлавиша [ Del ]"},
        {&c.Button_Export, "Button_Export", QStyle::SP_DialogSaveButton,
         "Выгрузить отрезок времени в один файл"},
    };
    for (const auto& [field, name, icon, hint] : buttons) {
        *field = MakePlayerButton(QString::fromLatin1(name), icon, QString::fromUtf8(hint), page);
        bar->addWidget(*field);
    }
    c.Button_Stop->setEnabled(false); // until a record plays

    // A null hint marks the date panel, which stretches to take the bar's spare width; every other
    // panel keeps at least 70 pixels and carries its tooltip.
    const std::tuple<QLabel**, const char*, const char*> panels[] = {
        {&c.Panel_PlayInfo_Date, "Panel_PlayInfo_Date", nullptr},
        {&c.Panel_PlayInfo_TimeReal, "Panel_PlayInfo_TimeReal", "Реальное время"},
        {&c.Panel_PlayInfo_TimeRelative, "Panel_PlayInfo_TimeRelative", "Время с начала блока"},
        {&c.Panel_PlayInfo_TimeEstimated, "Panel_PlayInfo_TimeEstimated",
         "Время до окончания блока"},
        {&c.Panel_PlayInfo_Duration, "Panel_PlayInfo_Duration", "Длительность блока"},
    };
    for (const auto& [field, name, hint] : panels) {
        QLabel* panel = MakePanel(QString::fromLatin1(name), page);
        if (hint) {
            panel->setToolTip(QString::fromUtf8(hint));
            panel->setMinimumWidth(70);
            bar->addWidget(panel);
        } else {
            bar->addWidget(panel, 1);
        }
        *field = panel;
    }
    return bar;
}

} // namespace

TJournalPageControls CreateJournalPage(QWidget* parent) {
    TJournalPageControls c;
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("SheetLog"));
    c.SheetLog = page;
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(CreateDayBar(c, page));
    layout->addLayout(CreatePlayerBar(c, page));

    // The position bar: it draws its own outline, grid and marker.
    auto* gauge = new TSPGauge(page);
    gauge->setObjectName(QStringLiteral("PlayGauge"));
    // A fixed height keeps the bar from growing when the page is stretched.
    gauge->setFixedHeight(17);
    gauge->SetUpdateInterval(100);
    gauge->SetShowGrid(true);
    gauge->SetShowNewPos(true);
    gauge->SetShowInvertedText(true);
    gauge->SetAutoUpdate(true);
    gauge->SetColorText(Qt::black);
    QFont font = gauge->font();
    font.setPointSize(8);
    font.setBold(true);
    gauge->SetFont(font);
    layout->addWidget(gauge);
    c.PlayGauge = gauge;

    auto* tabs = new QTabWidget(page);
    tabs->setObjectName(QStringLiteral("PageControl_Journal"));
    // The last column, width 0, stretches over the rest of the view.
    c.FileView =
        MakeReportView(QStringLiteral("FileView"),
                       {QStringLiteral("Начало"), QStringLiteral("Конец"), QStringLiteral("Длина"),
                        QStringLiteral("Название"), QStringLiteral("Формат")},
                       {75, 75, 75, 100, 0}, tabs);
    // Extended selection lets several records be picked at once with Shift and Ctrl.
    c.FileView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabs->addTab(MakeListSheet(QStringLiteral("Sheet_JFiles"), c.FileView, tabs),
                 QStringLiteral("Записи"));
    c.HistLogView = MakeEventView(QStringLiteral("HistLogView"), tabs);
    tabs->addTab(MakeListSheet(QStringLiteral("Sheet_JText"), c.HistLogView, tabs),
                 QStringLiteral("События"));
    // Stretch 1 gives the tabs all the height the bars above do not use.
    layout->addWidget(tabs, 1);
    return c;
}

} // namespace av::ui
