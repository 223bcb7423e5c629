#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace av {

class TThreadedTimer;

// The thread of a TThreadedTimer: it waits on a manual-reset wake event, sleeps the interval
// and runs a tick, for as long as the event stays set. It starts at the first enabling.
class TTimerThread final : public QThread {
public:
    explicit TTimerThread(TThreadedTimer& timer);

    void SetEvent();
    void ResetEvent();
    // Asks the loop to end; also cuts a running sleep short.
    void Terminate();
    bool Terminated() const;

protected:
    void run() override;

private:
    TThreadedTimer& FTimer;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FSignalled = false;  // the wake event
    bool FTerminated = false; // asked to end
};

// A timer whose ticks come from a thread of its own rather than from the event loop, so a busy
// event loop cannot make it lose ticks. Synchronized: each tick is handed to the main thread
// and the timer thread waits until it has run there; otherwise the tick runs on the timer
// thread. Create, configure and destroy it on the main thread; it must not be destroyed from
// its own OnTimer.
class TThreadedTimer {
public:
    using TNotify = std::function<void(TThreadedTimer& timer)>;
    // Receives the message of an exception raised by OnTimer (on the main thread).
    using TExceptionReport = std::function<void(const QString& message)>;

    explicit TThreadedTimer(bool synchronized);
    ~TThreadedTimer();
    TThreadedTimer(const TThreadedTimer&) = delete;
    TThreadedTimer& operator=(const TThreadedTimer&) = delete;

    bool Enabled() const { return FEnabled.load(); }
    void SetEnabled(bool value);
    // Milliseconds slept before each tick (1000 at creation); 0 stops the ticks.
    int Interval() const { return FInterval.load(); }
    void SetInterval(int value);
    bool Synchronized() const { return FSynchronized.load(); }
    void SetSynchronized(bool value) { FSynchronized.store(value); }

    // Set before the first enabling: the timer thread reads it without a lock.
    void SetOnTimer(TNotify handler) { FOnTimer = std::move(handler); }
    // Without a report, such exceptions are written as warnings.
    void SetOnException(TExceptionReport report) { FOnException = std::move(report); }

    // Calls OnTimer when enabled (a tick that was already under way when the timer was
    // disabled does nothing).
    void DoTimer();

private:
    friend class TTimerThread;
    // One tick, from the timer thread: on the main thread and waiting for it, or right here.
    void Tick();
    void RunGuarded();
    void Report(const QString& message);

    std::atomic<bool> FEnabled{false};
    std::atomic<int> FInterval{1000};
    std::atomic<bool> FSynchronized;
    std::atomic<bool> FDestroying{false}; // ticks still queued do nothing once set
    TNotify FOnTimer;
    TExceptionReport FOnException;
    std::unique_ptr<QObject> FMainContext; // lives on the main thread; ticks are queued to it
    std::unique_ptr<TTimerThread> FThread;
    bool FInTick = false; // main thread: a tick is running (guards against self-destruction)
};

} // namespace av
