#include "jobs/LoggerThread.h"
#include "support/TestSupport.h"
#include "jobs/TimerSwitch.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace av;

TEST(TimerSwitch, FirstCheckArmsThenFiresAfterTheInterval) {
    TScopedTestClock clock(EncodeDateTime(2026, 1, 1, 12, 0, 0));
    TTimerSwitch retention(600000);
    EXPECT_FALSE(retention.Check()) << "the first call only arms";
    EXPECT_EQ(retention.Last(), clock->Now());
    clock->AdvanceSeconds(600);
    EXPECT_FALSE(retention.Check()) << "exactly the interval is not later";
    clock->AdvanceSeconds(1);
    EXPECT_TRUE(retention.Check());
    EXPECT_FALSE(retention.Check());

    // Asked once a second: fires every 601 s, the first tick after the interval.
    int fired = 0;
    for (int tick = 0; tick < 1202; ++tick) {
        clock->AdvanceSeconds(1);
        fired += retention.Check() ? 1 : 0;
    }
    EXPECT_EQ(fired, 2);
}

TEST(TimerSwitch, AClockSetBackOrAheadDoesNotMoveTheJob) {
    TScopedTestClock clock(EncodeDateTime(2026, 10, 25, 2, 55, 0));
    TTimerSwitch space(60000);
    space.Check();
    clock->AdvanceSeconds(30);
    clock->Set(clock->Now() - 1.0 / 24); // summer time ends: an hour back
    clock->AdvanceSeconds(31);
    EXPECT_TRUE(space.Check()) << "a minute has passed, whatever the wall clock says";
    clock->Set(clock->Now() + 1.0 / 24); // and a step ahead
    EXPECT_FALSE(space.Check()) << "a step ahead is no minute";
}

namespace {

// Jobs hand work to the main thread; the core tests have no application object otherwise.
class JobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance())
            App = std::make_unique<QCoreApplication>(Argc, Argv);
    }

    // Runs the main thread's event loop until the condition holds or 5 s pass.
    bool WaitFor(const std::function<bool()>& condition) {
        return avtest::PumpUntil(condition, 5000);
    }

    int Argc = 1;
    char Name[8] = "jobs";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QCoreApplication> App;
    QObject Main;
};

} // namespace

TEST_F(JobsTest, WorkerPartOnItsThreadMainPartOnTheMainThread) {
    std::atomic<QThread*> workerThread{nullptr};
    std::atomic<QThread*> mainPartThread{nullptr};
    std::atomic<bool> mainDone{false};
    std::atomic<bool> done{false};
    TLoggerThread::Start(
        TJobKind::Finish, &Main,
        [&] {
            workerThread = QThread::currentThread();
            return true;
        },
        [&] {
            mainPartThread = QThread::currentThread();
            mainDone = true;
        },
        {});
    // A second job whose worker part declines the main part.
    std::atomic<bool> skippedMainRan{false};
    TLoggerThread::Start(
        TJobKind::Retention, &Main, [] { return false; }, [&] { skippedMainRan = true; }, {});
    // A slow main part runs to its end.
    std::atomic<bool> slowDone{false};
    TLoggerThread::Start(
        TJobKind::SpaceCheck, &Main, [] { return true; },
        [&] {
            QThread::msleep(50);
            slowDone = true;
        },
        {});
    // A synchronized call: its thread waits until the main thread has run the callback.
    TRunningJobs running;
    std::atomic<int> threadsDuringCallback{-1};
    std::atomic<QThread*> callbackThread{nullptr};
    TSys_ExecuteInThread(
        20, &Main,
        [&] {
            threadsDuringCallback = running.Count();
            callbackThread = QThread::currentThread();
            done = true;
        },
        true, {}, &running);

    ASSERT_TRUE(WaitFor([&] { return done.load() && mainDone.load() && slowDone.load(); }));
    EXPECT_NE(workerThread.load(), QThread::currentThread());
    EXPECT_EQ(mainPartThread.load(), QThread::currentThread());
    EXPECT_FALSE(skippedMainRan.load());
    EXPECT_EQ(callbackThread.load(), QThread::currentThread());
    EXPECT_EQ(threadsDuringCallback.load(), 1) << "the thread waited for its callback";
    ASSERT_TRUE(WaitFor([&] { return running.Count() == 0; }));
}

TEST_F(JobsTest, ErrorsGoToTheReportAndOtherJobsGoOn) {
    QStringList reports;
    const TErrorReport report = [&](const QString& message) {
        EXPECT_EQ(QThread::currentThread(), Main.thread());
        reports.append(message);
    };
    std::atomic<int> finished{0};
    TLoggerThread::Start(
        TJobKind::Finish, &Main, []() -> bool { throw std::runtime_error("encoder crashed"); }, {},
        report);
    TLoggerThread::Start(
        TJobKind::Startup, &Main, {}, [] { throw std::runtime_error("startup failed"); }, report);
    TLoggerThread::Start(
        TJobKind::Finish, &Main, [&] { return true; }, [&] { ++finished; }, report);
    TSys_ExecuteInThread(
        0, &Main, [] { throw std::runtime_error("deferred failed"); }, false, report);

    ASSERT_TRUE(WaitFor([&] { return reports.size() == 3 && finished == 1; }));
    reports.sort();
    EXPECT_EQ(reports,
              QStringList({QStringLiteral("deferred failed"), QStringLiteral("encoder crashed"),
                           QStringLiteral("startup failed")}));
}

TEST_F(JobsTest, AnOwnerWaitsForItsJobsIncludingTheirMainParts) {
    // The owner goes away only after its jobs have ended, main-thread parts included: a job
    // still running would reach a destroyed object.
    TRunningJobs running;
    std::atomic<int> steps{0};
    TLoggerThread::Start(
        TJobKind::Retention, &Main,
        [&] {
            QThread::msleep(100);
            ++steps;
            return true;
        },
        [&] { ++steps; }, {}, &running);
    TSys_ExecuteInThread(
        50, &Main, [&] { ++steps; }, true, {}, &running);
    EXPECT_EQ(running.Count(), 2) << "counted from before the threads start";
    running.WaitForAll();
    EXPECT_EQ(steps.load(), 3);
    EXPECT_EQ(running.Count(), 0);
}
