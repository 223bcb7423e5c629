#include "audio/capture/ThreadedTimer.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <chrono>
#include <exception>

namespace av {

TTimerThread::TTimerThread(TThreadedTimer& timer) : FTimer(timer) {
    // Qt names the native thread after the object, which is what debuggers show.
    setObjectName(QStringLiteral("TTimerThread"));
}

void TTimerThread::SetEvent() {
    {
        std::lock_guard lock(FLock);
        FSignalled = true;
    }
    FWake.notify_all();
}

void TTimerThread::ResetEvent() {
    std::lock_guard lock(FLock);
    FSignalled = false;
}

void TTimerThread::Terminate() {
    {
        std::lock_guard lock(FLock);
        FTerminated = true;
    }
    FWake.notify_all();
}

bool TTimerThread::Terminated() const {
    std::lock_guard lock(FLock);
    return FTerminated;
}

void TTimerThread::run() {
    for (;;) {
        {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return FSignalled || FTerminated; });
            if (FTerminated)
                return;
            const int interval = FTimer.Interval();
            if (interval > 0 && FWake.wait_for(lock, std::chrono::milliseconds(interval),
                                               [this] { return FTerminated; }))
                return;
        }
        FTimer.Tick();
    }
}

TThreadedTimer::TThreadedTimer(bool synchronized)
    : FSynchronized(synchronized), FMainContext(std::make_unique<QObject>()),
      FThread(std::make_unique<TTimerThread>(*this)) {
    // Ticks go to the application's main thread even if the timer was made elsewhere.
    if (QCoreApplication* app = QCoreApplication::instance())
        FMainContext->moveToThread(app->thread());
}

TThreadedTimer::~TThreadedTimer() {
    Q_ASSERT(!FInTick);
    FDestroying.store(true);
    FEnabled.store(false);
    if (!FThread->isRunning())
        return;
    FThread->Terminate();
    // A tick may be queued to the main thread with the timer thread waiting for it. When we are
    // that main thread, run the queued ticks (they do nothing now) so the thread can end.
    const bool onMainThread = QThread::currentThread() == FMainContext->thread();
    while (!FThread->wait(QDeadlineTimer(std::chrono::milliseconds(5)))) {
        if (onMainThread)
            QCoreApplication::sendPostedEvents(FMainContext.get(), QEvent::MetaCall);
    }
}

void TThreadedTimer::SetEnabled(bool value) {
    if (value == FEnabled.load())
        return;
    FEnabled.store(value);
    if (!value) {
        FThread->ResetEvent();
        return;
    }
    if (Interval() > 0) {
        if (!FThread->isRunning())
            FThread->start(QThread::NormalPriority);
        FThread->SetEvent();
    }
}

void TThreadedTimer::SetInterval(int value) {
    if (value == FInterval.load())
        return;
    const bool enabled = Enabled();
    SetEnabled(false);
    FInterval.store(value);
    SetEnabled(enabled);
}

void TThreadedTimer::DoTimer() {
    if (Enabled() && !FDestroying.load() && FOnTimer)
        FOnTimer(*this);
}

void TThreadedTimer::Tick() {
    if (FThread->Terminated())
        return;
    if (Synchronized())
        QMetaObject::invokeMethod(
            FMainContext.get(), [this] { RunGuarded(); }, Qt::BlockingQueuedConnection);
    else
        RunGuarded();
}

void TThreadedTimer::RunGuarded() {
    const bool onMainThread = QThread::currentThread() == FMainContext->thread();
    if (onMainThread)
        FInTick = true;
    try {
        DoTimer();
    } catch (...) {
        // An exception must not unwind through the event loop or end the timer thread.
        Report(ExceptionMessage(std::current_exception()));
    }
    if (onMainThread)
        FInTick = false;
}

void TThreadedTimer::Report(const QString& message) {
    if (!FOnException) {
        qWarning("Timer tick failed: %s", qUtf8Printable(message));
        return;
    }
    if (QThread::currentThread() == FMainContext->thread())
        FOnException(message);
    else
        QMetaObject::invokeMethod(
            FMainContext.get(), [this, message] { FOnException(message); }, Qt::QueuedConnection);
}

} // namespace av
