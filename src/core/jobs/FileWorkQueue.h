#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace av {

// File work the main thread must never wait for (a frozen or hung disk would stop its event
// loop, and the service watchdog would kill the recorder mid-record): one worker thread runs
// the posted jobs one by one in the order they were posted, so writes to one file stay in order.
// Post is callable from any thread and never waits for a disk.
class TFileWorkQueue {
public:
    using TJob = std::function<void()>;
    // Told the message of a job that failed; called on the worker thread.
    using TFailure = std::function<void(const QString& message)>;

    explicit TFileWorkQueue(TFailure failure = {});
    // Flushes for at most DefaultCloseBound; a job still stuck then is left to its thread, which
    // ends on its own once the disk answers (jobs not begun are dropped).
    ~TFileWorkQueue();
    TFileWorkQueue(const TFileWorkQueue&) = delete;
    TFileWorkQueue& operator=(const TFileWorkQueue&) = delete;

    void Post(TJob job);
    // Runs work on the worker, then done with its result on context's thread (unless context is
    // gone by then).
    template <class TResult>
    void Post(std::function<TResult()> work, QObject* context, std::function<void(TResult)> done) {
        QPointer<QObject> target(context);
        Post([work = std::move(work), target, done = std::move(done)] {
            TResult result = work();
            if (!target)
                return;
            QMetaObject::invokeMethod(
                target.data(),
                [target, done, result = std::move(result)] {
                    if (target)
                        done(result);
                },
                Qt::QueuedConnection);
        });
    }

    // Waits until every job posted before has run, at most bound; false when time ran out (a
    // disk that does not answer).
    bool Flush(std::chrono::milliseconds bound);
    // Jobs posted and not yet ended.
    int Pending() const;

    static constexpr std::chrono::milliseconds DefaultCloseBound{5000};

private:
    struct TState;
    std::shared_ptr<TState> FState;
};

} // namespace av
