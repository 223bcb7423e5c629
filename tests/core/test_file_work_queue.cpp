/*
 * Tests the file work queue. Jobs posted from the test thread run in order on one worker thread. A
 * result can be handed back to a context object's thread through the event loop. Flush waits only
 * up to a bound, a queue destroyed while a job hangs drops the rest, and a job's exception goes to
 * the failure callback. A gate object holds a job the way a frozen disk would hold a write. Later
 * tests route the event log's file writes through the queue and read only the end of a large day
 * file.
 */
#include "eventlog/EventLog.h"
#include "jobs/FileWorkQueue.h"
#include "settings/CommonSettings.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace av;

namespace {

class FileWorkQueueTest : public ::testing::Test {
protected:
    // Qt allows only one application object per process, so one is made only if none exists;
    // queued results to the context thread are delivered through its event loop.
    void SetUp() override {
        if (!QCoreApplication::instance())
            App = std::make_unique<QCoreApplication>(Argc, Argv);
    }

    int Argc = 1;
    // The application keeps a reference to argc and argv, so both are members that live as long as
    // App.
    char Name[8] = "files";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QCoreApplication> App;
};

// Holds the worker in a job until opened, as a frozen disk would.
struct TGate {
    std::mutex Lock;
    std::condition_variable Opened;
    bool Open = false;
    void Wait() {
        std::unique_lock lock(Lock);
        // The predicate covers spurious wakeups and a Release that happens before Wait.
        Opened.wait(lock, [this] { return Open; });
    }
    void Release() {
        {
            // Open is set under the lock, so a waiter cannot test it and then miss the
            // notification.
            const std::lock_guard lock(Lock);
            Open = true;
        }
        Opened.notify_all();
    }
};

} // namespace

TEST_F(FileWorkQueueTest, JobsRunOneByOneInPostedOrderOffTheCallingThread) {
    TFileWorkQueue queue;
    std::vector<int> order;
    std::vector<QThread*> threads;
    for (int i = 0; i < 500; ++i)
        queue.Post([&order, &threads, i] {
            order.push_back(i);
            threads.push_back(QThread::currentThread());
        });
    ASSERT_TRUE(queue.Flush(std::chrono::seconds(10)));
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    for (QThread* thread : threads) {
        EXPECT_NE(thread, QThread::currentThread());
        // Each job running on the same thread shows a single worker, which is what keeps the
        // posted order.
        EXPECT_EQ(thread, threads.front()) << "one worker keeps the order";
    }
    EXPECT_EQ(queue.Pending(), 0);
}

TEST_F(FileWorkQueueTest, AResultComesBackOnTheContextsThread) {
    TFileWorkQueue queue;
    QObject context;
    QThread* ranOn = nullptr;
    QThread* doneOn = nullptr;
    int got = 0;
    // The job runs on the worker, and its return value goes to the callback on the context's
    // thread; that callback runs only while events are pumped, hence PumpUntil.
    queue.Post<int>(
        [&ranOn] {
            ranOn = QThread::currentThread();
            return 42;
        },
        &context,
        [&](int value) {
            doneOn = QThread::currentThread();
            got = value;
        });
    ASSERT_TRUE(avtest::PumpUntil([&] { return got != 0; }, 10000));
    EXPECT_EQ(got, 42);
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_EQ(doneOn, QThread::currentThread());
}

TEST_F(FileWorkQueueTest, FlushGivesUpAfterItsBoundWhileAJobHangsAndPostNeverWaits) {
    auto gate = std::make_shared<TGate>();
    bool later = false;
    {
        TFileWorkQueue queue;
        queue.Post([gate] { gate->Wait(); });
        queue.Post([&later] { later = true; });
        // The first job blocks, so Flush returns false after 200 ms with both jobs still counted
        // as pending, the running one included.
        EXPECT_FALSE(queue.Flush(std::chrono::milliseconds(200)));
        EXPECT_EQ(queue.Pending(), 2);
        for (int i = 0; i < 100; ++i)
            queue.Post([] {});
        // Posting never waits for the worker: 100 more jobs are queued at once, giving 102.
        EXPECT_EQ(queue.Pending(), 102);
        gate->Release();
        EXPECT_TRUE(queue.Flush(std::chrono::seconds(10)));
        EXPECT_TRUE(later);
    }
}

TEST_F(FileWorkQueueTest, AQueueLeftWithAStuckJobDropsTheRestAndDoesNotHang) {
    auto gate = std::make_shared<TGate>();
    // Shared pointers keep the gate and the flag alive for a worker that may outlive the queue.
    auto ranAfter = std::make_shared<std::atomic<bool>>(false);
    {
        TFileWorkQueue queue;
        queue.Post([gate] { gate->Wait(); });
        queue.Post([ranAfter] { ranAfter->store(true); });
    } // gives up after its bound
    // The queue is gone before the gate opens: the blocked job then finishes, but the job queued
    // behind it never runs.
    gate->Release();
    // 200 ms gives a worker that had kept the dropped job time to run it.
    QThread::msleep(200);
    EXPECT_FALSE(ranAfter->load()) << "jobs not begun are dropped with the queue";
}

TEST_F(FileWorkQueueTest, AFailedJobIsToldAndTheNextStillRuns) {
    QStringList failures;
    std::mutex lock;
    // The callback may run on the worker, so the list is guarded by the mutex, which the test also
    // takes before reading.
    TFileWorkQueue queue([&](const QString& message) {
        const std::lock_guard hold(lock);
        failures.append(message);
    });
    bool next = false;
    // The exception's message reaches the callback and does not stop the worker.
    queue.Post([] { throw EInOutError(QStringLiteral("disk gone")); });
    queue.Post([&next] { next = true; });
    ASSERT_TRUE(queue.Flush(std::chrono::seconds(10)));
    EXPECT_TRUE(next);
    const std::lock_guard hold(lock);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("disk gone")));
}

// --- The event log on the queue ---

TEST_F(FileWorkQueueTest, EventsReachTheListsAtOnceAndTheFileInOrderAfterAHeldDisk) {
    avtest::TTempFolder root;
    avtest::TLocaleGuard locale(QLocale(QLocale::Russian, QLocale::Russia));
    TScopedTestClock clock(EncodeDateTime(2026, 12, 13, 10, 0, 0));
    const auto settings = avtest::MakeSettings(root);
    int shown = 0;
    TEventLog log(*settings, [&shown](TEventList list, const TEventLine&) {
        if (list == TEventList::Live)
            ++shown;
    });
    TFileWorkQueue queue;
    // From here on, WriteEvent tells the lists at once and queues the file write behind any
    // earlier jobs.
    log.SetFileQueue(&queue);
    auto gate = std::make_shared<TGate>();
    queue.Post([gate] { gate->Wait(); }); // the disk holds every write behind it
    for (int i = 0; i < 50; ++i)
        log.WriteEvent(TEventKind::Info, QStringLiteral("event %1").arg(i), false);
    EXPECT_EQ(shown, 50) << "the lists do not wait for the disk";
    // Nothing is on disk yet, because every write waits behind the gate.
    EXPECT_FALSE(QFile::exists(log.LogFileOf(clock->Now())));
    // The log's Flush waits on its queue and gives up within the bound while the gate is shut.
    EXPECT_FALSE(log.Flush(std::chrono::milliseconds(100)));
    gate->Release();
    ASSERT_TRUE(log.Flush(std::chrono::seconds(10)));
    const QList<TEventLine> lines = ReadEventLog(log.LogFileOf(clock->Now())).Lines;
    ASSERT_EQ(lines.size(), 50);
    // The file keeps the order in which events were written, even though every write was held
    // back.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lines[i].Text, QStringLiteral("event %1").arg(i));
}

// --- Reading the end of a day file ---

namespace {

class EventTailTest : public ::testing::Test {
protected:
    // Log gets an empty sink, so these tests look only at the file.
    EventTailTest()
        : Locale(QLocale(QLocale::Russian, QLocale::Russia)),
          Clock(EncodeDateTime(2026, 12, 13, 0, 0, 0)), Settings(avtest::MakeSettings(Root)),
          Log(*Settings, {}) {}

    // count events one second apart, texts "e<i>" (long ones when padded).
    QString WriteDay(int count, int pad = 0) {
        for (int i = 0; i < count; ++i) {
            Log.WriteEvent(TEventKind::Info, QStringLiteral("e%1").arg(i) + QString(pad, u'x'),
                           false);
            // One-second steps give each event its own time, which the tail must reproduce.
            Clock->AdvanceSeconds(1);
        }
        // At most 3000 seconds pass after midnight, so the clock is still on the day that was
        // written to.
        return Log.LogFileOf(Clock->Now());
    }

    avtest::TTempFolder Root;
    avtest::TLocaleGuard Locale;
    TScopedTestClock Clock;
    std::unique_ptr<TSettings> Settings;
    TEventLog Log;
};

} // namespace

TEST_F(EventTailTest, AShortFileReadsWholeAndUntrimmed) {
    const QString path = WriteDay(30);
    // 30 events do not exceed the limit, so the whole file comes back and Trimmed stays false.
    const TEventLogContents tail = ReadEventLogTail(path, EventTailLimit);
    const TEventLogContents whole = ReadEventLog(path);
    ASSERT_EQ(tail.Lines.size(), 30);
    EXPECT_FALSE(tail.Trimmed);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(tail.Lines[i].Text, whole.Lines[i].Text);
        EXPECT_EQ(tail.Lines[i].Time, whole.Lines[i].Time);
        EXPECT_EQ(tail.Lines[i].Kind, TEventKind::Info);
    }
    // Asking for exactly the number of events also gives no trimming.
    EXPECT_EQ(ReadEventLogTail(path, 30).Lines.size(), 30);
    EXPECT_FALSE(ReadEventLogTail(path, 30).Trimmed);
}

TEST_F(EventTailTest, TheLastEventsOfALongFileAcrossManyPiecesKeepTheirOwnTimesAndTexts) {
    // About 400 bytes an event: 3000 events span many pieces of the read.
    const QString path = WriteDay(3000, 350);
    const TEventLogContents whole = ReadEventLog(path);
    ASSERT_EQ(whole.Lines.size(), 3000);
    for (const int last : {1, 7, 999, 2999}) {
        SCOPED_TRACE(last);
        const TEventLogContents tail = ReadEventLogTail(path, last);
        ASSERT_EQ(tail.Lines.size(), last);
        EXPECT_TRUE(tail.Trimmed);
        for (int i = 0; i < last; ++i) {
            // The tail must equal the last events of the whole read, in file order.
            const TEventLine& expected = whole.Lines[3000 - last + i];
            ASSERT_EQ(tail.Lines[i].Text, expected.Text);
            ASSERT_EQ(tail.Lines[i].Time, expected.Time);
        }
    }
    // Trimmed tells whether earlier events were left out, so asking for all 3000 gives false.
    EXPECT_FALSE(ReadEventLogTail(path, 3000).Trimmed);
    // A missing file gives no lines.
    EXPECT_TRUE(ReadEventLogTail(QStringLiteral("/nonexistent/x.log"), 10).Lines.isEmpty());
}

TEST_F(EventTailTest, OneEndlessLineIsCutAtTheByteBound) {
    const QString path = Root.Path() + QStringLiteral("huge.log");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray block(1024 * 1024, 'x');
    file.write("MessTime=10:00:00\r\nMessType=Info\r\nMessText=");
    // The first event's text is one 40 MiB line. The tail stops at its byte bound inside it, so
    // only the last event is parsed and Trimmed is set.
    for (int i = 0; i < 40; ++i)
        file.write(block);
    file.write("\r\nMessTime=10:00:01\r\nMessType=Error\r\nMessText=last\r\n");
    file.close();
    const TEventLogContents tail = ReadEventLogTail(path, EventTailLimit);
    EXPECT_TRUE(tail.Trimmed);
    ASSERT_EQ(tail.Lines.size(), 1);
    EXPECT_EQ(tail.Lines[0].Kind, TEventKind::Error);
    EXPECT_EQ(tail.Lines[0].Text, QStringLiteral("last"));
}
