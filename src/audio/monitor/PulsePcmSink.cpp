#include "audio/monitor/PulsePcmSink.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace av {

namespace {

// Holds the loop's lock for a scope.
class TLoopLock {
public:
    explicit TLoopLock(pa_threaded_mainloop* loop) : FLoop(loop) {
        pa_threaded_mainloop_lock(FLoop);
    }
    ~TLoopLock() { pa_threaded_mainloop_unlock(FLoop); }
    TLoopLock(const TLoopLock&) = delete;
    TLoopLock& operator=(const TLoopLock&) = delete;

private:
    pa_threaded_mainloop* FLoop;
};

struct TTimeout {
    pa_threaded_mainloop* Loop;
    bool Fired = false;
};

void WakeWaiter(void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void OnContextState(pa_context*, void* loop) {
    WakeWaiter(loop);
}

void OnStreamState(pa_stream*, void* loop) {
    WakeWaiter(loop);
}

void OnStreamWrite(pa_stream*, size_t, void* loop) {
    WakeWaiter(loop);
}

void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    auto* timeout = static_cast<TTimeout*>(data);
    timeout->Fired = true;
    pa_threaded_mainloop_signal(timeout->Loop, 0);
}

struct TDrainResult {
    pa_threaded_mainloop* Loop;
    bool Done = false;
    bool Success = false;
};

void OnDrained(pa_stream*, int success, void* data) {
    auto* result = static_cast<TDrainResult*>(data);
    result->Done = true;
    result->Success = success != 0;
    pa_threaded_mainloop_signal(result->Loop, 0);
}

} // namespace

TPulsePcmSink::TPulsePcmSink() : FLoop(pa_threaded_mainloop_new()) {
    if (FLoop != nullptr && pa_threaded_mainloop_start(FLoop) < 0) {
        pa_threaded_mainloop_free(FLoop);
        FLoop = nullptr;
    }
}

TPulsePcmSink::~TPulsePcmSink() {
    if (FLoop == nullptr)
        return;
    {
        TLoopLock lock(FLoop);
        CloseStream();
        Disconnect();
    }
    pa_threaded_mainloop_stop(FLoop);
    pa_threaded_mainloop_free(FLoop);
}

void TPulsePcmSink::Fail(int error) {
    FLastError.store(error != 0 ? error : PA_ERR_UNKNOWN);
    FSilenced = true;
}

bool TPulsePcmSink::WaitUntil(const std::function<bool()>& done) {
    TTimeout timeout{FLoop};
    pa_time_event* timer = nullptr;
    if (FContext != nullptr)
        timer = pa_context_rttime_new(FContext, pa_rtclock_now() + pa_usec_t{TimeoutMs} * 1000,
                                      OnTimeout, &timeout);
    while (!done() && !timeout.Fired && !FInterrupted.load())
        pa_threaded_mainloop_wait(FLoop);
    if (timer != nullptr)
        pa_threaded_mainloop_get_api(FLoop)->time_free(timer);
    return done();
}

bool TPulsePcmSink::EnsureStream() {
    if (FLoop == nullptr) {
        Fail(PA_ERR_INTERNAL);
        return false;
    }
    if (FContext != nullptr && pa_context_get_state(FContext) != PA_CONTEXT_READY)
        Disconnect(); // the server went away since the last alarm
    if (FContext == nullptr) {
        FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Auravox");
        if (FContext == nullptr) {
            Fail(PA_ERR_INTERNAL);
            return false;
        }
        pa_context_set_state_callback(FContext, OnContextState, FLoop);
        if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            Fail(pa_context_errno(FContext));
            Disconnect();
            return false;
        }
        const bool ready = WaitUntil([this] {
                               return !PA_CONTEXT_IS_GOOD(pa_context_get_state(FContext)) ||
                                      pa_context_get_state(FContext) == PA_CONTEXT_READY;
                           }) &&
                           pa_context_get_state(FContext) == PA_CONTEXT_READY;
        if (!ready) {
            Fail(FInterrupted.load() ? PA_ERR_KILLED : pa_context_errno(FContext));
            Disconnect();
            return false;
        }
    }
    if (FStream != nullptr)
        return true;
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, Rate, 1};
    FStream = pa_stream_new(FContext, "Alarm", &sampleFormat, nullptr);
    if (FStream == nullptr) {
        Fail(pa_context_errno(FContext));
        return false;
    }
    pa_stream_set_state_callback(FStream, OnStreamState, FLoop);
    pa_stream_set_write_callback(FStream, OnStreamWrite, FLoop);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(Rate * BufferMs / 1000 * 2);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(FStream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        Fail(pa_context_errno(FContext));
        CloseStream();
        return false;
    }
    const bool ready = WaitUntil([this] {
                           return !PA_STREAM_IS_GOOD(pa_stream_get_state(FStream)) ||
                                  pa_stream_get_state(FStream) == PA_STREAM_READY;
                       }) &&
                       pa_stream_get_state(FStream) == PA_STREAM_READY;
    if (!ready) {
        Fail(FInterrupted.load() ? PA_ERR_KILLED : pa_context_errno(FContext));
        CloseStream();
        return false;
    }
    return true;
}

void TPulsePcmSink::Write(std::span<const qint16> samples) {
    if (samples.empty() || FInterrupted.load() || FSilenced)
        return;
    TLoopLock lock(FLoop);
    if (!EnsureStream())
        return;
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    const std::size_t total = samples.size_bytes();
    std::size_t offset = 0;
    while (offset < total && !FInterrupted.load()) {
        std::size_t writable = 0;
        const bool ok = WaitUntil([this, &writable] {
            if (pa_stream_get_state(FStream) != PA_STREAM_READY)
                return true;
            writable = pa_stream_writable_size(FStream);
            return writable > 0;
        });
        if (FInterrupted.load())
            break;
        if (!ok || pa_stream_get_state(FStream) != PA_STREAM_READY ||
            writable == static_cast<std::size_t>(-1)) {
            Fail(ok ? pa_context_errno(FContext) : PA_ERR_TIMEOUT);
            CloseStream();
            return;
        }
        std::size_t count = std::min(writable, total - offset);
        count -= count % sizeof(qint16);
        if (pa_stream_write(FStream, bytes + offset, count, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            Fail(pa_context_errno(FContext));
            CloseStream();
            return;
        }
        offset += count;
        const auto written = static_cast<qint64>(count / sizeof(qint16));
        FSamplesWritten += written;
        FPending += written;
    }
}

void TPulsePcmSink::Drain() {
    if (FLoop == nullptr)
        return;
    TLoopLock lock(FLoop);
    if (FStream != nullptr && !FInterrupted.load()) {
        TDrainResult result{FLoop};
        pa_operation* operation = pa_stream_drain(FStream, OnDrained, &result);
        if (operation == nullptr) {
            Fail(pa_context_errno(FContext));
        } else {
            // Draining takes as long as the sound still buffered: wait in rounds of TimeoutMs
            // while the stream stays healthy.
            while (!result.Done && !FInterrupted.load() &&
                   pa_stream_get_state(FStream) == PA_STREAM_READY)
                WaitUntil([&result] { return result.Done; });
            if (!result.Done)
                pa_operation_cancel(operation);
            pa_operation_unref(operation);
            if (result.Success)
                FSamplesDrained += FPending;
            else if (!FInterrupted.load())
                Fail(pa_context_errno(FContext));
        }
    }
    CloseStream();
    FPending = 0;
    // The next alarm tries the server again.
    FSilenced = false;
}

void TPulsePcmSink::Interrupt() {
    FInterrupted.store(true);
    if (FLoop == nullptr)
        return;
    TLoopLock lock(FLoop);
    pa_threaded_mainloop_signal(FLoop, 0);
}

void TPulsePcmSink::CloseStream() {
    if (FStream == nullptr)
        return;
    pa_stream_set_state_callback(FStream, nullptr, nullptr);
    pa_stream_set_write_callback(FStream, nullptr, nullptr);
    pa_stream_disconnect(FStream);
    pa_stream_unref(FStream);
    FStream = nullptr;
}

void TPulsePcmSink::Disconnect() {
    CloseStream();
    if (FContext == nullptr)
        return;
    pa_context_set_state_callback(FContext, nullptr, nullptr);
    pa_context_disconnect(FContext);
    pa_context_unref(FContext);
    FContext = nullptr;
}

} // namespace av
