/*
 * Helpers for stream requests that wait on a TPulseConnection. Each one issues its request with
 * the lock held and blocks in the connection's wait, while a stream callback records the server's
 * answer and calls Signal.
 */
#include "audio/pulse/PulseStreams.h"

#include "audio/pulse/PulseConnection.h"

#include <pulse/stream.h>

namespace av {

namespace {

// On the caller's stack; SignalStreamSuccess stores the server's success flag in it.
struct TStreamSuccess {
    TPulseConnection* Connection;
    bool Success = false;
};

void SignalStreamSuccess(pa_stream*, int success, void* result) {
    auto* outcome = static_cast<TStreamSuccess*>(result);
    outcome->Success = success != 0;
    outcome->Connection->Signal();
}

} // namespace

void SignalOnStreamState(pa_stream*, void* connection) {
    static_cast<TPulseConnection*>(connection)->Signal();
}

int WaitStreamReady(TPulseConnection& connection, pa_stream* stream) {
    const int error = connection.WaitUntil([stream] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        // Stops on READY or on a failed or terminated state; waiting for the stream to connect
        // keeps the wait going.
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    // The stream failed rather than became ready, so the context's error code is returned.
    if (error == 0 && pa_stream_get_state(stream) != PA_STREAM_READY)
        return connection.LastError();
    return error;
}

int UncorkStream(TPulseConnection& connection, pa_stream* stream) {
    TStreamSuccess result{&connection};
    // A cork value of 0 uncorks the stream.
    const int error = connection.WaitFor(pa_stream_cork(stream, 0, SignalStreamSuccess, &result));
    if (error == 0 && !result.Success)
        return connection.LastError();
    return error;
}

void ReleaseStream(pa_stream*& stream) {
    if (stream == nullptr)
        return;
    // Callbacks are cleared before disconnecting so none of them runs with userdata that is about
    // to go away.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

} // namespace av
