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

namespace av::ui {

namespace {

QLayout* CreateDayBar(QWidget* page) {
    auto* bar = new QHBoxLayout;
    bar->addWidget(MakeButton(QStringLiteral("Button_PrevDay"), QStringLiteral("<< Назад"), page));
    QLabel* date = MakeLabel(QStringLiteral("Label_JournalDate"), QString(), page);
    date->setAlignment(Qt::AlignCenter);
    date->setCursor(Qt::PointingHandCursor); // a click opens the calendar
    QFont font = date->font();
    font.setBold(true);
    date->setFont(font);
    bar->addWidget(date, 1);
    QPushButton* select =
        MakeButton(QStringLiteral("Button_SelectDate"), QStringLiteral("Дата"), page);
    select->setToolTip(QStringLiteral("Выбрать дату"));
    bar->addWidget(select);
    bar->addWidget(MakeButton(QStringLiteral("Button_NextDay"), QStringLiteral("Вперед >>"), page));
    return bar;
}

QToolButton* MakePlayerButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint,
                              QWidget* page) {
    QToolButton* button = MakeToolButton(name, QString(), hint, page);
    button->setIcon(page->style()->standardIcon(icon));
    return button;
}

QLayout* CreatePlayerBar(QWidget* page) {
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    bar->addWidget(MakePlayerButton(QStringLiteral("Button_Play"), QStyle::SP_MediaPlay,
                                    QStringLiteral("Воспроизвести выбранную запись\n[ Enter ]"),
                                    page));
    QToolButton* stop =
        MakePlayerButton(QStringLiteral("Button_Stop"), QStyle::SP_MediaStop,
                         QStringLiteral("Остановить воспроизведение\n[ Space ]"), page);
    stop->setEnabled(false); // until a record plays
    bar->addWidget(stop);
    bar->addWidget(
        MakePlayerButton(QStringLiteral("Button_FindAndPlay"), QStyle::SP_FileDialogContentsView,
                         QStringLiteral("Воспроизвести запись по времени\n[ F3 ]"), page));
    bar->addWidget(MakePlayerButton(QStringLiteral("Button_DeleteRecord"), QStyle::SP_TrashIcon,
                                    QStringLiteral("Удалить файл\nКлавиша [ Del ]"), page));
    bar->addWidget(MakePlayerButton(QStringLiteral("Button_Export"), QStyle::SP_DialogSaveButton,
                                    QStringLiteral("Выгрузить отрезок времени в один файл"),
                                    page));

    const std::pair<const char*, const char*> panels[] = {
        {"Panel_PlayInfo_Date", nullptr},
        {"Panel_PlayInfo_TimeReal", "Реальное время"},
        {"Panel_PlayInfo_TimeRelative", "Время с начала блока"},
        {"Panel_PlayInfo_TimeEstimated", "Время до окончания блока"},
        {"Panel_PlayInfo_Duration", "Длительность блока"},
    };
    for (const auto& [name, hint] : panels) {
        QLabel* panel = MakePanel(QString::fromLatin1(name), page);
        if (hint) {
            panel->setToolTip(QString::fromUtf8(hint));
            panel->setMinimumWidth(70);
            bar->addWidget(panel);
        } else {
            bar->addWidget(panel, 1);
        }
    }
    return bar;
}

QWidget* CreateListSheet(const QString& name, QWidget* view, QWidget* parent) {
    auto* sheet = new QWidget(parent);
    sheet->setObjectName(name);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(sheet);
    layout->addWidget(view);
    return sheet;
}

} // namespace

QWidget* CreateJournalPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("SheetLog"));
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(CreateDayBar(page));
    layout->addLayout(CreatePlayerBar(page));

    // The position bar: it draws its own outline, grid and marker.
    auto* gauge = new TSPGauge(page);
    gauge->setObjectName(QStringLiteral("PlayGauge"));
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

    auto* tabs = new QTabWidget(page);
    tabs->setObjectName(QStringLiteral("PageControl_Journal"));
    QTreeWidget* files =
        MakeReportView(QStringLiteral("FileView"),
                       {QStringLiteral("Начало"), QStringLiteral("Конец"), QStringLiteral("Длина"),
                        QStringLiteral("Название"), QStringLiteral("Формат")},
                       {75, 75, 75, 100, 0}, tabs);
    files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabs->addTab(CreateListSheet(QStringLiteral("Sheet_JFiles"), files, tabs),
                 QStringLiteral("Записи"));
    QTreeWidget* events = MakeReportView(
        QStringLiteral("HistLogView"),
        {QString(), QStringLiteral("Время"), QStringLiteral("Сообщение")}, {18, 60, 0}, tabs);
    tabs->addTab(CreateListSheet(QStringLiteral("Sheet_JText"), events, tabs),
                 QStringLiteral("События"));
    layout->addWidget(tabs, 1);
    return page;
}

} // namespace av::ui
