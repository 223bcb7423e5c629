/*
 * Runs one PulseAudio client connection on its own threaded main loop, which starts in the
 * constructor and stops in the destructor. Each Connect or BeginConnect replaces the context with
 * a new one. Callers issue requests with the loop's lock held and block in WaitUntil or WaitFor.
 * Callbacks on the loop thread only set a flag and call Signal, which wakes the waiting caller so
 * it can check its condition again. Error codes are mapped to DS result codes by the stage at
 * which they happened.
 */
#include "audio/pulse/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace av {

namespace {

constexpr pa_usec_t UsecPerMs = 1000;

// Lives on the waiting caller's stack; OnTimeout writes Expired on the loop thread while the
// caller is blocked in the wait.
struct TTimeout {
    const TPulseConnection* Connection;
    bool Expired = false;
};

void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* timeout = static_cast<TTimeout*>(userdata);
    timeout->Expired = true;
    timeout->Connection->Signal();
}

void OnContextState(pa_context*, void* userdata) {
    static_cast<const TPulseConnection*>(userdata)->Signal();
}

} // namespace

// If the loop cannot be made or started, FLoop stays null: Connect returns PA_ERR_INTERNAL and the
// destructor does nothing.
TPulseConnection::TPulseConnection(const char* threadName) : FLoop(pa_threaded_mainloop_new()) {
    if (FLoop == nullptr)
        return;
    if (threadName != nullptr)
        pa_threaded_mainloop_set_name(FLoop, threadName);
    if (pa_threaded_mainloop_start(FLoop) < 0) {
        pa_threaded_mainloop_free(FLoop);
        FLoop = nullptr;
    }
}

TPulseConnection::~TPulseConnection() {
    if (FLoop == nullptr)
        return;
    {
        TLock lock(*this);
        ReleaseContext();
    }
    // Stopping joins the loop thread; it must not hold the lock meanwhile.
    pa_threaded_mainloop_stop(FLoop);
    pa_threaded_mainloop_free(FLoop);
}

TPulseConnection::TLock::TLock(const TPulseConnection& connection) : FLoop(connection.Loop()) {
    pa_threaded_mainloop_lock(FLoop);
}

TPulseConnection::TLock::~TLock() {
    pa_threaded_mainloop_unlock(FLoop);
}

int TPulseConnection::Connect() {
    if (FLoop == nullptr)
        return PA_ERR_INTERNAL;
    TLock lock(*this);
    int error = BeginConnect("Auravox", OnContextState, this);
    if (error == 0)
        error = WaitUntil([this] { return pa_context_get_state(FContext) == PA_CONTEXT_READY; });
    // After a failed or timed-out attempt no context is left, so Context() is null and Ready() is
    // false.
    if (error != 0)
        ReleaseContext();
    return error;
}

int TPulseConnection::BeginConnect(const char* clientName, void (*onState)(pa_context*, void*),
                                   void* userdata) {
    ReleaseContext();
    FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), clientName);
    if (FContext == nullptr)
        return PA_ERR_INTERNAL;
    pa_context_set_state_callback(FContext, onState, userdata);
    // Never spawns a server: the one the environment names is up or it is not.
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const int error = LastError();
        ReleaseContext();
        return error;
    }
    return 0;
}

void TPulseConnection::ReleaseContext() {
    if (FContext == nullptr)
        return;
    // The callbacks are cleared before disconnecting so that no late state change reaches a
    // userdata that may already be gone.
    pa_context_set_state_callback(FContext, nullptr, nullptr);
    pa_context_set_subscribe_callback(FContext, nullptr, nullptr);
    pa_context_disconnect(FContext);
    pa_context_unref(FContext);
    FContext = nullptr;
}

bool TPulseConnection::Ready() const {
    return FContext != nullptr && pa_context_get_state(FContext) == PA_CONTEXT_READY;
}

int TPulseConnection::WaitUntil(const std::function<bool()>& done) {
    TTimeout timeout{this};
    // The deadline is on the real-time clock: now plus 5000 × 1000 = 5,000,000 µs. If the timer
    // cannot be made, Expired is never set and only the other conditions end the wait.
    pa_time_event* timer = pa_context_rttime_new(
        FContext, pa_rtclock_now() + static_cast<pa_usec_t>(TimeoutMs) * UsecPerMs, OnTimeout,
        &timeout);
    int error = 0;
    // done() is checked first, so a result that has arrived wins over an interrupt, a failure or a
    // timeout noticed at the same moment.
    while (!done()) {
        if (FInterrupted.load()) {
            error = PA_ERR_KILLED;
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(FContext))) {
            error = LastError();
            break;
        }
        if (timeout.Expired) {
            error = PA_ERR_TIMEOUT;
            break;
        }
        // Releases the lock while blocked so that callbacks can run, and takes it again when
        // Signal wakes it.
        pa_threaded_mainloop_wait(FLoop);
    }
    // The timer is freed before returning because its userdata is this stack frame's TTimeout.
    if (timer != nullptr)
        pa_threaded_mainloop_get_api(FLoop)->time_free(timer);
    return error;
}

int TPulseConnection::WaitFor(pa_operation* operation) {
    if (operation == nullptr)
        return LastError();
    const int error = WaitUntil(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    // After a timeout or an interrupt the operation is cancelled so that its callback can no
    // longer write into the caller's data.
    if (error != 0)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return error;
}

void TPulseConnection::Signal() const {
    pa_threaded_mainloop_signal(FLoop, 0);
}

void TPulseConnection::Interrupt() {
    // The flag is set before signalling so the woken waiter sees it. Nothing clears it, so every
    // later wait also ends with PA_ERR_KILLED.
    FInterrupted.store(true);
    if (FLoop == nullptr)
        return;
    TLock lock(*this);
    Signal();
}

int TPulseConnection::LastError() const {
    const int error = FContext != nullptr ? pa_context_errno(FContext) : PA_ERR_INTERNAL;
    // The context's errno may be 0; PA_ERR_UNKNOWN stands in for it so that callers which take 0
    // as success still see a failure.
    return error != 0 ? error : PA_ERR_UNKNOWN;
}

TDSResult DSResultOfPulseError(int error, TPulseStage stage) {
    using namespace DSResult;
    switch (error) {
    case PA_OK:
        return OK;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_TIMEOUT:
    case PA_ERR_KILLED:
    case PA_ERR_NOENTITY:
    case PA_ERR_MODINITFAILED:
        return DSERR_NODRIVER;
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
    case PA_ERR_BUSY:
    case PA_ERR_EXIST:
        return DSERR_ALLOCATED;
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_TOOLARGE:
        return DSERR_BADFORMAT;
    case PA_ERR_INVALID:
        // At the Stream stage an invalid argument counts as a refused format; otherwise it stays
        // an invalid argument.
        return stage == TPulseStage::Stream ? DSERR_BADFORMAT : E_INVALIDARG;
    case PA_ERR_NOTIMPLEMENTED:
        return E_NOTIMPL;
    case PA_ERR_BADSTATE:
        return DSERR_INVALIDCALL;
    default:
        return E_FAIL;
    }
}

QString PulseErrorText(int error) {
    return QStringLiteral("PulseAudio: ") + QString::fromUtf8(pa_strerror(error));
}

} // namespace av
