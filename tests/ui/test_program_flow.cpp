/*
 * These tests cover the main window's life cycle, driven by a test clock that only moves when told
 * and a prompter that answers every question with Yes and records what it was asked. They check
 * launch defaults and the start event, the status panels, the live event list's line limit, and
 * closing while records are still being compressed. They also check the run-marker file that
 * reports an earlier run which did not close in order, closing on SIGTERM, and tray mode. Event
 * checks read the day file chosen by the clock's current time, so moving the clock changes which
 * file DayFile returns.
 */
#include "MainWindowFixture.h"

#include "eventlog/EventLog.h"
#include "language/Lang.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "ui/mainwindow/TopBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>

using namespace av;

namespace {

// Answers every question with a fixed button and remembers what was asked.
class ProgramFlowTest : public TMainWindowTest {
protected:
    // The clock is fixed at 09:00:00, so the start event shows exactly that time.
    ProgramFlowTest() : Clock(EncodeDateTime(2026, 12, 13, 9, 0, 0)) {}

    // The base SetUp creates FWindow first; only then can its prompter be replaced. An empty
    // Prompter->Texts later proves no question was asked.
    void SetUp() override {
        TMainWindowTest::SetUp();
        auto prompter = std::make_unique<avtest::TScriptedPrompter>(TMsgButton::Yes);
        Prompter = prompter.get();
        FWindow->SetPrompter(std::move(prompter));
    }

    bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
        return avtest::PumpUntil(condition, ms);
    }

    void Launch() {
        // Launch returns before the window is ready, so the helper pumps events until the window
        // is visible and its event views are active.
        FWindow->Launch();
        ASSERT_TRUE(
            WaitFor([this] { return FWindow->isVisible() && FWindow->EventViewsActive(); }));
    }

    QTreeWidget* LogView() const { return Find<QTreeWidget>(QStringLiteral("LogView")); }

    // The events of today's day file.
    QList<TEventLine> DayFile() {
        // The file is looked up by Clock->Now(). After the clock is moved forward a day, this
        // reads the new day's file.
        return ReadEventLog(FWindow->EventLog().LogFileOf(Clock->Now())).Lines;
    }

    TScopedTestClock Clock;
    avtest::TScriptedPrompter* Prompter = nullptr;
};

} // namespace

TEST_F(ProgramFlowTest, FirstStartShowsDefaultsAndTheStartEvent) {
    Launch();
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("InBitBox"))->currentText(), QStringLiteral("16 bit"));
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("InFreqBox"))->currentText(),
              QStringLiteral("44100 Hz"));
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("InMonoBox"))->currentText(), QStringLiteral("Mono"));
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("LengthBox"))->currentText(), QStringLiteral("1 час"));
    EXPECT_EQ(FWindow->PageControl()->currentWidget()->objectName(), QStringLiteral("SheetRecord"));
    EXPECT_EQ(Find<QTreeWidget>(QStringLiteral("Tree"))->currentItem()->text(0),
              QStringLiteral("Настройки программы"));
    EXPECT_EQ(FWindow->TopBar()->StatusPanel()->text(), QStringLiteral("СТОП"));

    // The start event reaches the live list asynchronously, so the test waits for it. Column 1
    // holds the time and column 2 the text.
    ASSERT_TRUE(WaitFor([this] { return LogView()->topLevelItemCount() == 1; }));
    EXPECT_EQ(LogView()->topLevelItem(0)->text(2), QStringLiteral("Запущена программа."));
    EXPECT_EQ(LogView()->topLevelItem(0)->text(1), QStringLiteral("09:00:00"));
    const QList<TEventLine> file = DayFile();
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(file[0].Kind, TEventKind::ProgStart);
    EXPECT_TRUE(Prompter->Texts.isEmpty());
}

TEST_F(ProgramFlowTest, StatusRefreshShowsClockAndFinishing) {
    Launch();
    Clock->Set(EncodeDateTime(2026, 12, 13, 14, 5, 9));
    // FinishingCount is returned by reference, so the test can set it directly. Any nonzero count
    // makes the panel show the compression status word, and 0 clears it.
    FWindow->FinishingCount() = 2;
    FWindow->RefreshStatus();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("TimePanel"))->text(), QStringLiteral("14:05:09"));
    EXPECT_EQ(Find<QLabel>(QStringLiteral("DatePanel"))->text(), QStringLiteral("13.12.2026"));
    EXPECT_EQ(Find<QLabel>(QStringLiteral("StatusBar1_Panel1"))->text(), QStringLiteral("СЖАТИЕ"));
    FWindow->FinishingCount() = 0;
    FWindow->RefreshStatus();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("StatusBar1_Panel1"))->text(), QString());
}

TEST_F(ProgramFlowTest, LiveListKeepsLogCountLines) {
    Launch();
    // A limit of 3 with the start event plus five infos gives six events. The list keeps the three
    // newest, newest first, while the file keeps all six.
    Options().SetLogCount_Value(3);
    for (int i = 0; i < 5; ++i)
        FWindow->WriteEvent(TEventKind::Info, QStringLiteral("info %1").arg(i), false);
    ASSERT_TRUE(WaitFor([this] {
        const QTreeWidgetItem* top = LogView()->topLevelItem(0);
        return top && top->text(2) == QStringLiteral("info 4");
    }));
    EXPECT_EQ(LogView()->topLevelItemCount(), 3);
    EXPECT_EQ(DayFile().size(), 6) << "the file keeps every event";
}

TEST_F(ProgramFlowTest, ClosingWaitsForFinishingAndWritesTheRunningTime) {
    Launch();
    QSignalSpy closed(FWindow.get(), &TAuravox::Closed);
    // ((24 + 2) * 60 + 3) * 60 + 4 = 93784 s, which is 26 h 3 min 4 s. That is reported as "1 day
    // 02:03:04", and it moves the clock from 09:00:00 to 11:03:04 on the next day.
    Clock->AdvanceSeconds(((24 + 2) * 60 + 3) * 60 + 4);
    FWindow->FinishingCount() = 1;
    // close() does not return while a record is finishing. This timer runs inside that wait,
    // checks that the window is hidden but not yet closed, and then lets closing finish.
    QTimer::singleShot(300, [&] {
        EXPECT_TRUE(FWindow->isHidden()) << "the window hides while records are finished";
        EXPECT_EQ(closed.count(), 0);
        FWindow->FinishingCount() = 0;
    });
    FWindow->close();
    // By the time close() has returned, Closed must have fired exactly once.
    ASSERT_EQ(closed.count(), 1);
    // A day later: the stop event is the first of the new day's file.
    const QList<TEventLine> file = DayFile();
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(file[0].Kind, TEventKind::ProgStop);
    EXPECT_EQ(file[0].Text, LangFormat(QStringLiteral("ProgramStop"),
                                       {QStringLiteral("1"), QStringLiteral("02:03:04")}));
    EXPECT_EQ(file[0].Text,
              QStringLiteral("Закрыта программа. Время работы программы: 1 дн. 02:03:04"));
    EXPECT_FALSE(FWindow->EventViewsActive());
    EXPECT_TRUE(Prompter->Texts.isEmpty());
}

TEST_F(ProgramFlowTest, ARunThatDidNotEndInOrderIsReportedAtTheNextStart) {
    // The marker file holds the start time of a running program. Finding one at launch means the
    // previous run did not close in order.
    const QString marker = FWindow->Settings().IniFolder + QStringLiteral("Auravox.run");
    QDir().mkpath(FWindow->Settings().IniFolder);
    {
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12.12.2026 08:00:00\r\n");
    }
    Launch();
    const QList<TEventLine> file = DayFile();
    // The error about the previous run is written right after this run's start event.
    ASSERT_GE(file.size(), 2);
    EXPECT_EQ(file[0].Kind, TEventKind::ProgStart);
    EXPECT_EQ(file[1].Kind, TEventKind::Error);
    EXPECT_EQ(file[1].Text, QStringLiteral("Предыдущий запуск программы (начат 12.12.2026 "
                                           "08:00:00) не был завершён штатно."));
    // While it runs the marker holds this run's start; closing in order takes it away.
    QFile running(marker);
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    // Launch overwrites the marker with this run's start, written in the short date and long time
    // formats. An orderly close removes it.
    EXPECT_EQ(QString::fromUtf8(running.readAll()).trimmed(),
              ShortDateText(Clock->Now()) + u' ' + LongTimeText(Clock->Now()));
    running.close();
    FWindow->close();
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(ProgramFlowTest, TerminationSignalRunsTheClosingOrder) {
    Launch();
    QSignalSpy closed(FWindow.get(), &TAuravox::Closed);
    ::raise(SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return closed.count() == 1; }));
    EXPECT_EQ(DayFile().last().Kind, TEventKind::ProgStop);
    EXPECT_TRUE(Prompter->Texts.isEmpty()) << Prompter->Texts.join(u"|").toStdString();
}

namespace {

TEST_F(ProgramFlowTest, TrayModeStillShowsTheWindowAndWithoutATrayKeepsTheTaskbarButton) {
    QDir().mkpath(FWindow->Settings().IniFolder);
    QFile settings(FWindow->Settings().SettingsFile);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // ProgIcon_ItemIndex 1 is written before launch, so the window starts in tray mode.
    settings.write("[Auravox]\r\nProgIcon_ItemIndex=1\r\n");
    settings.close();
    Launch();
    EXPECT_EQ(Options().ProgIcon_ItemIndex(), 1);
    EXPECT_TRUE(FWindow->isVisible()) << "only the taskbar button is hidden in tray mode";
    // A window without a taskbar button and without a tray icon could never be reached.
    EXPECT_EQ(FWindow->windowFlags().testFlag(Qt::Tool), QSystemTrayIcon::isSystemTrayAvailable());
}

} // namespace
