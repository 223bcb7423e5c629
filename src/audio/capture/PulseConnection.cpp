/*
 * Runs a PulseAudio context on a threaded mainloop and turns the server's asynchronous answers
 * into blocking waits. Connect builds the loop and the context, starts the loop thread and then,
 * under TLock, waits in WaitUntil for the context to become ready; every failure path goes through
 * Disconnect, which does nothing when nothing was built. WaitUntil and WaitFor sleep in
 * pa_threaded_mainloop_wait, and the context's state callback or a one-shot timer wakes them
 * through Signal. DSResultOfPulseError and PulseErrorText translate PulseAudio error codes for
 * callers.
 */
#include "audio/capture/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>

namespace av {

namespace {

constexpr pa_usec_t UsecPerMs = 1000;

// Lives on WaitUntil's stack; the timer that points at it is freed before WaitUntil returns.
struct TTimeout {
    const TPulseConnection* Connection;
    bool Expired = false;
};

// Runs on the loop thread with the lock held: it only marks the expiry and wakes the waiter, which
// checks Expired itself.
void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* timeout = static_cast<TTimeout*>(userdata);
    timeout->Expired = true;
    timeout->Connection->Signal();
}

// Any state change, ready or failed, wakes the waiter; WaitUntil then reads the state again.
void OnContextState(pa_context*, void* userdata) {
    static_cast<const TPulseConnection*>(userdata)->Signal();
}

} // namespace

TPulseConnection::~TPulseConnection() {
    Disconnect();
}

TPulseConnection::TLock::TLock(const TPulseConnection& connection) : FLoop(connection.Loop()) {
    pa_threaded_mainloop_lock(FLoop);
}

TPulseConnection::TLock::~TLock() {
    pa_threaded_mainloop_unlock(FLoop);
}

int TPulseConnection::Connect() {
    // A second Connect first tears down the earlier loop and context, so it always starts fresh.
    Disconnect();
    FLoop = pa_threaded_mainloop_new();
    if (FLoop == nullptr)
        return PA_ERR_INTERNAL;
    FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Auravox");
    if (FContext == nullptr) {
        Disconnect();
        return PA_ERR_INTERNAL;
    }
    pa_context_set_state_callback(FContext, OnContextState, this);
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // Read before Disconnect: Disconnect nulls FContext, after which LastError could only give
        // PA_ERR_INTERNAL.
        const int error = LastError();
        Disconnect();
        return error;
    }
    if (pa_threaded_mainloop_start(FLoop) < 0) {
        Disconnect();
        return PA_ERR_INTERNAL;
    }
    int error = 0;
    {
        // The loop thread already runs, so the context may only be touched under the lock; waiting
        // releases it meanwhile.
        TLock lock(*this);
        error = WaitUntil([this] { return pa_context_get_state(FContext) == PA_CONTEXT_READY; });
    }
    if (error != 0)
        Disconnect();
    return error;
}

void TPulseConnection::Disconnect() {
    if (FLoop == nullptr)
        return;
    if (FContext != nullptr) {
        {
            TLock lock(*this);
            // Cleared under the lock so that the loop thread cannot run OnContextState on a
            // context being torn down.
            pa_context_set_state_callback(FContext, nullptr, nullptr);
            pa_context_disconnect(FContext);
            pa_context_unref(FContext);
        }
        FContext = nullptr;
    }
    // Stopping joins the loop thread; it must not hold the lock meanwhile.
    pa_threaded_mainloop_stop(FLoop);
    pa_threaded_mainloop_free(FLoop);
    FLoop = nullptr;
}

int TPulseConnection::WaitUntil(const std::function<bool()>& done) {
    TTimeout timeout{this};
    // The deadline is now plus 5000 ms × 1000 = 5,000,000 µs. Without a timer, only done() or a
    // failing context ends the wait.
    pa_time_event* timer = pa_context_rttime_new(
        FContext, pa_rtclock_now() + static_cast<pa_usec_t>(TimeoutMs) * UsecPerMs, OnTimeout,
        &timeout);
    int error = 0;
    while (!done()) {
        // done() is checked before failure and timeout, so a condition met together with the
        // deadline still counts as success.
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(FContext))) {
            error = LastError();
            break;
        }
        if (timeout.Expired) {
            error = PA_ERR_TIMEOUT;
            break;
        }
        pa_threaded_mainloop_wait(FLoop);
    }
    if (timer != nullptr)
        pa_threaded_mainloop_get_api(FLoop)->time_free(timer);
    return error;
}

int TPulseConnection::WaitFor(pa_operation* operation) {
    if (operation == nullptr)
        return LastError();
    const int error = WaitUntil(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    if (error != 0)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return error;
}

void TPulseConnection::Signal() const {
    pa_threaded_mainloop_signal(FLoop, 0);
}

int TPulseConnection::LastError() const {
    const int error = FContext != nullptr ? pa_context_errno(FContext) : PA_ERR_INTERNAL;
    // A failure whose errno is 0 still gives PA_ERR_UNKNOWN, so callers can take 0 as success.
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
        // The same code means different things by stage: while creating a stream it gives
        // DSERR_BADFORMAT, while connecting E_INVALIDARG. Codes not listed give E_FAIL.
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
