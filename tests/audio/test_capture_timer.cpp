// The threaded timer: where ticks run, how enabling and the interval steer them, and that it
// stops cleanly while a tick waits for the main thread.
#include "audio/capture/ThreadedTimer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

using namespace av;

namespace {

// Runs the main thread's event loop until done() holds; false when it never did.
using avtest::PumpUntil;

// Lets the timer thread run for a while without the main thread taking any event.
void SleepWithoutEvents(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace

TEST(ThreadedTimer, DefaultsAndIntervalZeroNeverTicks) {
    TThreadedTimer timer(false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_FALSE(timer.Synchronized());

    std::atomic<int> ticks{0};
    timer.SetOnTimer([&](TThreadedTimer&) { ++ticks; });
    timer.SetInterval(0);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    SleepWithoutEvents(30);
    EXPECT_EQ(ticks.load(), 0) << "an interval of 0 must not tick";

    // Setting an interval re-enables with the remembered state: the ticks begin.
    timer.SetInterval(1);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(PumpUntil([&] { return ticks.load() >= 3; }));
}

TEST(ThreadedTimer, UnsynchronizedTicksRunOnTheNamedTimerThread) {
    TThreadedTimer timer(false);
    std::atomic<int> ticks{0};
    std::atomic<bool> onMainThread{false};
    QString threadName;
    timer.SetOnTimer([&](TThreadedTimer& t) {
        EXPECT_EQ(&t, &timer);
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onMainThread = true;
        if (ticks.load() == 0)
            threadName = QThread::currentThread()->objectName();
        ++ticks;
    });
    timer.SetInterval(1);
    timer.SetEnabled(true);
    // No events are processed: unsynchronized ticks must not need the main thread.
    QDeadlineTimer deadline(5000);
    while (ticks.load() < 5 && !deadline.hasExpired())
        SleepWithoutEvents(2);
    timer.SetEnabled(false);
    EXPECT_GE(ticks.load(), 5);
    EXPECT_FALSE(onMainThread.load());
    EXPECT_EQ(threadName, QStringLiteral("TTimerThread"));

    // Disabled: a tick already sleeping still arrives but does nothing. (A tick that was inside
    // the handler at that moment is let finish first.)
    SleepWithoutEvents(10);
    const int stopped = ticks.load();
    SleepWithoutEvents(30);
    EXPECT_EQ(ticks.load(), stopped);
}

TEST(ThreadedTimer, SynchronizedTicksRunOnTheMainThreadAndWaitForIt) {
    TThreadedTimer timer(true);
    int ticks = 0;
    bool offMainThread = false;
    timer.SetOnTimer([&](TThreadedTimer&) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
        ++ticks;
    });
    timer.SetInterval(1);
    timer.SetEnabled(true);
    // The main thread takes no event: the timer thread has handed over one tick and waits.
    SleepWithoutEvents(30);
    EXPECT_EQ(ticks, 0);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 5; }));
    EXPECT_FALSE(offMainThread);
}

TEST(ThreadedTimer, TickQueuedBeforeDisablingDoesNothing) {
    TThreadedTimer timer(true);
    int ticks = 0;
    timer.SetOnTimer([&](TThreadedTimer&) { ++ticks; });
    timer.SetInterval(1);
    timer.SetEnabled(true);
    SleepWithoutEvents(30); // a tick now waits for the main thread
    timer.SetEnabled(false);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        SleepWithoutEvents(2);
    }
    EXPECT_EQ(ticks, 0);

    // Enabled again, it goes on ticking.
    timer.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }));
}

TEST(ThreadedTimer, DestroyedWhileATickWaitsForTheMainThread) {
    int ticks = 0;
    {
        TThreadedTimer timer(true);
        timer.SetOnTimer([&](TThreadedTimer&) { ++ticks; });
        timer.SetInterval(1);
        timer.SetEnabled(true);
        SleepWithoutEvents(30); // the timer thread blocks in its hand-over
    }                           // must return, not dead-lock
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(ticks, 0);

    // A timer that never ran, and one with a long sleep under way, end at once as well.
    { TThreadedTimer idle(true); }
    {
        TThreadedTimer sleeping(false);
        sleeping.SetInterval(60000);
        sleeping.SetEnabled(true);
    }
}

TEST(ThreadedTimer, ExceptionInTickIsReportedAndTheTimerGoesOn) {
    for (const bool synchronized : {true, false}) {
        SCOPED_TRACE(synchronized ? "synchronized" : "unsynchronized");
        TThreadedTimer timer(synchronized);
        std::atomic<int> ticks{0};
        QStringList reports;
        bool reportOffMainThread = false;
        timer.SetOnTimer([&](TThreadedTimer&) {
            if (++ticks == 1)
                throw std::runtime_error("chunk handler failed");
        });
        timer.SetOnException([&](const QString& message) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                reportOffMainThread = true;
            reports << message;
        });
        timer.SetInterval(1);
        timer.SetEnabled(true);
        ASSERT_TRUE(PumpUntil([&] { return ticks.load() >= 3 && !reports.isEmpty(); }));
        timer.SetEnabled(false);
        EXPECT_EQ(reports, QStringList{QStringLiteral("chunk handler failed")});
        EXPECT_FALSE(reportOffMainThread);
    }
}
