/*
 * Plays mono 16-bit samples on a PulseAudio playback stream, making every stream call under the
 * TPulseConnection lock. Write connects and opens the stream on first use. It then repeatedly
 * waits until the server accepts bytes and writes what fits. Drain waits for the queued sound to
 * end and closes the stream. A failure stores PulseAudio's code and silences writes until the next
 * Drain. Interrupt lets a blocked wait give up.
 */
#include "audio/monitor/PulsePcmSink.h"

#include "audio/pulse/PulseStreams.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

#include <algorithm>

namespace av {

namespace {

// Wakes the connection's waiter when the server wants data, so Write's wait rechecks the writable
// size.
void OnStreamWrite(pa_stream*, size_t, void* connection) {
    static_cast<TPulseConnection*>(connection)->Signal();
}

// Lives on Drain's stack; Drain cancels an unfinished drain before it goes out of scope, because
// OnDrained holds its address.
struct TDrainResult {
    TPulseConnection* Connection;
    bool Done = false;
    bool Success = false;
};

void OnDrained(pa_stream*, int success, void* data) {
    auto* result = static_cast<TDrainResult*>(data);
    result->Done = true;
    result->Success = success != 0;
    result->Connection->Signal();
}

} // namespace

TPulsePcmSink::TPulsePcmSink() = default;

TPulsePcmSink::~TPulsePcmSink() {
    if (FConnection.Loop() == nullptr)
        return;
    // The stream before the connection drops its context.
    TPulseConnection::TLock lock(FConnection);
    CloseStream();
}

void TPulsePcmSink::Fail(int error) {
    // A zero code still becomes nonzero, since LastError() 0 means no failure.
    FLastError.store(error != 0 ? error : PA_ERR_UNKNOWN);
    FSilenced = true;
}

bool TPulsePcmSink::EnsureConnected() {
    if (FConnection.Loop() == nullptr) {
        Fail(PA_ERR_INTERNAL);
        return false;
    }
    {
        TPulseConnection::TLock lock(FConnection);
        if (FConnection.Ready())
            return true;
        CloseStream(); // the server went away since the last alarm
    }
    if (const int error = FConnection.Connect(); error != 0) {
        Fail(error);
        return false;
    }
    return true;
}

bool TPulsePcmSink::EnsureStream() {
    if (FStream != nullptr)
        return true;
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, Rate, 1};
    FStream = pa_stream_new(FConnection.Context(), "Alarm", &sampleFormat, nullptr);
    if (FStream == nullptr) {
        Fail(FConnection.LastError());
        return false;
    }
    pa_stream_set_state_callback(FStream, SignalOnStreamState, &FConnection);
    pa_stream_set_write_callback(FStream, OnStreamWrite, &FConnection);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    // In bytes: 48000 * 100 / 1000 * 2 = 9600, that is 100 ms of 2-byte samples; -1 leaves the
    // other fields to the server.
    attr.tlength = static_cast<uint32_t>(Rate * BufferMs / 1000 * 2);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // 0 from WaitStreamReady means the stream became ready; any other code fails it.
    const int error = pa_stream_connect_playback(FStream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY,
                                                 nullptr, nullptr) < 0
                          ? FConnection.LastError()
                          : WaitStreamReady(FConnection, FStream);
    if (error != 0) {
        Fail(error);
        CloseStream();
        return false;
    }
    return true;
}

void TPulsePcmSink::Write(std::span<const qint16> samples) {
    // An interrupt or an earlier failure since the last Drain makes Write a no-op.
    if (samples.empty() || FConnection.Interrupted() || FSilenced)
        return;
    if (!EnsureConnected())
        return;
    TPulseConnection::TLock lock(FConnection);
    if (!EnsureStream())
        return;
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    const std::size_t total = samples.size_bytes();
    std::size_t offset = 0;
    while (offset < total) {
        std::size_t writable = 0;
        // The predicate holds once the stream leaves READY or some bytes are writable.
        const int error = FConnection.WaitUntil([this, &writable] {
            if (pa_stream_get_state(FStream) != PA_STREAM_READY)
                return true;
            writable = pa_stream_writable_size(FStream);
            return writable > 0;
        });
        // An interrupt stops quietly, recording no failure and leaving the stream for Drain.
        if (FConnection.Interrupted())
            break;
        if (error != 0 || pa_stream_get_state(FStream) != PA_STREAM_READY ||
            writable == static_cast<std::size_t>(-1)) {
            Fail(error != 0 ? error : FConnection.LastError());
            CloseStream();
            return;
        }
        std::size_t count = std::min(writable, total - offset);
        // Whole samples only: 9601 writable bytes with more to send writes 9600.
        count -= count % sizeof(qint16);
        if (pa_stream_write(FStream, bytes + offset, count, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            Fail(FConnection.LastError());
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
    if (FConnection.Loop() == nullptr)
        return;
    TPulseConnection::TLock lock(FConnection);
    if (FStream != nullptr && !FConnection.Interrupted()) {
        TDrainResult result{&FConnection};
        pa_operation* operation = pa_stream_drain(FStream, OnDrained, &result);
        if (operation == nullptr) {
            Fail(FConnection.LastError());
        } else {
            // Draining takes as long as the sound still buffered: wait in rounds of the
            // connection's timeout while the stream stays healthy.
            while (!result.Done && !FConnection.Interrupted() &&
                   pa_stream_get_state(FStream) == PA_STREAM_READY)
                FConnection.WaitUntil([&result] { return result.Done; });
            if (!result.Done)
                pa_operation_cancel(operation);
            pa_operation_unref(operation);
            // Only a successful drain counts FPending as played; an interrupted one is not a
            // failure.
            if (result.Success)
                FSamplesDrained += FPending;
            else if (!FConnection.Interrupted())
                Fail(FConnection.LastError());
        }
    }
    // Closed whether draining worked or not, so the next Write opens a fresh stream.
    CloseStream();
    FPending = 0;
    // The next alarm tries the server again.
    FSilenced = false;
}

void TPulsePcmSink::Interrupt() {
    FConnection.Interrupt();
}

void TPulsePcmSink::CloseStream() {
    ReleaseStream(FStream);
}

} // namespace av
