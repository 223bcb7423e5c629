/*
 * Runs background jobs on threads that delete themselves once finished, optionally counted in a
 * TRunningJobs so their owner can wait for them. A job's main-thread part runs through a blocking
 * queued call, and its exception is carried back to the worker thread. There it is caught along
 * with worker errors and handed to the main thread by a non-blocking queued call, or logged when
 * no report is given.
 */
#include "jobs/LoggerThread.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace av {

namespace {

// Hands the error to the main thread without waiting: the worker ends right after.
void Report(QObject* mainContext, const TErrorReport& report, const QString& message) {
    if (!report) {
        qWarning("Background job failed: %s", qUtf8Printable(message));
        return;
    }
    QMetaObject::invokeMethod(
        mainContext, [report, message] { report(message); }, Qt::QueuedConnection);
}

// Runs the main part on the main thread and waits; an error there is caught on that thread
// (it must not unwind through the event loop) and brought back.
void RunOnMainThread(QObject* mainContext, const std::function<void()>& part) {
    std::exception_ptr error;
    const auto guarded = [&part, &error] {
        try {
            part();
        } catch (...) {
            error = std::current_exception();
        }
    };
    // A blocking queued call into the caller's own thread would deadlock, so a caller already on
    // the context's thread runs the part directly.
    if (QThread::currentThread() == mainContext->thread())
        guarded();
    else
        QMetaObject::invokeMethod(mainContext, guarded, Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void StartSelfReleasingThread(std::function<void()> body, TRunningJobs* running) {
    // Counted before the thread exists, so WaitForAll cannot see zero between this call and the
    // thread starting.
    if (running)
        running->Enter();
    QThread* thread = QThread::create([body = std::move(body), running] {
        body();
        // Last: nothing of the owner is touched after this.
        if (running)
            running->Leave();
    });
    // The QThread object is freed only after its thread has finished, since nothing else keeps it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace

void TRunningJobs::WaitForAll() const {
    // Waits in slices of at most 20 ms and runs the pending queued calls, so a job blocked on its
    // main part can finish and Leave; without this the loop would never end. User input is held
    // back meanwhile.
    while (Count() > 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

void TLoggerThread::Start(TJobKind /*kind*/, QObject* mainContext, TWorkerPart worker,
                          TMainPart main, TErrorReport report, TRunningJobs* running) {
    StartSelfReleasingThread(
        [mainContext, worker = std::move(worker), main = std::move(main),
         report = std::move(report)] {
            try {
                // With no worker part the main part always runs; a worker that returns false skips
                // it.
                const bool runMain = worker ? worker() : true;
                if (runMain && main)
                    RunOnMainThread(mainContext, main);
            } catch (...) {
                Report(mainContext, report, ExceptionMessage(std::current_exception()));
            }
        },
        running);
}

void TSys_ExecuteInThread(int delayMs, QObject* mainContext, std::function<void()> callback,
                          bool synchronize, TErrorReport report, TRunningJobs* running) {
    StartSelfReleasingThread(
        [delayMs, mainContext, callback = std::move(callback), synchronize,
         report = std::move(report)] {
            // The delay is spent on the new thread, never on the main one.
            if (delayMs > 0)
                QThread::msleep(static_cast<unsigned long>(delayMs));
            try {
                if (synchronize)
                    RunOnMainThread(mainContext, callback);
                else
                    callback();
            } catch (...) {
                // A failure of the synchronized callback is carried back here by RunOnMainThread,
                // so both modes report the same way.
                Report(mainContext, report, ExceptionMessage(std::current_exception()));
            }
        },
        running);
}

} // namespace av
