#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

namespace av {

// The five kinds of background job.
enum class TJobKind {
    Startup = 0,    // main thread: RunStartupJob
    Finish = 1,     // worker: FinishRecord; main thread: RefreshJournal
    Retention = 2,  // worker: DeleteExpiredRecords; main thread: RefreshJournal when deleted
    SpaceCheck = 3, // worker: the two space checks; main thread: StopRecording when one fails
    // Kept for the job table's numbering: event lines reach the main thread by a queued call
    // instead of a thread a line, so no job of this kind is started.
    EventLine = 4,
};

// Shows an unexpected error of a job (its message) to the operator; runs on the main thread.
using TErrorReport = std::function<void(const QString& message)>;

// A short-lived worker thread that runs one job and releases itself. The worker part runs on
// the thread; when it returns true, the main part is handed to the main thread and the worker
// waits for it. An error in either part goes to the error report and ends the job.
// Counts the job threads that still use their owner, so that the owner can wait for them
// before it goes away: a job left running would reach a destroyed object.
class TRunningJobs {
public:
    void Enter() { FCount.fetch_add(1); }
    void Leave() { FCount.fetch_sub(1); }
    int Count() const { return FCount.load(); }
    // Lets the main thread's events run (a job may be waiting for its main-thread part) until
    // no job runs. Main thread only.
    void WaitForAll() const;

private:
    std::atomic<int> FCount{0};
};

class TLoggerThread {
public:
    using TWorkerPart = std::function<bool()>;
    using TMainPart = std::function<void()>;

    // mainContext is an object of the main thread that the main part runs with.
    // running, when given, counts the thread from before it starts until it has ended.
    static void Start(TJobKind kind, QObject* mainContext, TWorkerPart worker, TMainPart main,
                      TErrorReport report, TRunningJobs* running = nullptr);
};

// A one-shot thread that waits delayMs, then runs the callback: handed to the main thread
// (the thread waits until it has run) when synchronize is set, otherwise on itself.
void TSys_ExecuteInThread(int delayMs, QObject* mainContext, std::function<void()> callback,
                          bool synchronize, TErrorReport report = {},
                          TRunningJobs* running = nullptr);

} // namespace av
