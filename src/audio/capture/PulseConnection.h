#pragma once

#include "audio/capture/DSResult.h"

#include <QString>

#include <functional>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace av {

// A connection to the PulseAudio server with its own event-loop thread (pa_threaded_mainloop).
// Our calls run under the loop's lock (TLock); the server's callbacks run on the loop thread
// with the lock held and wake a waiting caller with Signal.
class TPulseConnection {
public:
    // How long a call may wait for the server before it counts as unreachable.
    static constexpr int TimeoutMs = 5000;

    TPulseConnection() = default;
    ~TPulseConnection();
    TPulseConnection(const TPulseConnection&) = delete;
    TPulseConnection& operator=(const TPulseConnection&) = delete;

    // Connects to the server named by the environment (PULSE_SERVER, else the user's server);
    // never spawns one. Returns 0 or PulseAudio's error code.
    int Connect();
    void Disconnect();

    pa_threaded_mainloop* Loop() const { return FLoop; }
    pa_context* Context() const { return FContext; }

    // Holds the loop's lock for a scope.
    class TLock {
    public:
        explicit TLock(const TPulseConnection& connection);
        ~TLock();
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        pa_threaded_mainloop* FLoop;
    };

    // With the lock held: waits until done() holds, the connection fails, or TimeoutMs passed.
    // Returns 0, the context's error code, or PA_ERR_TIMEOUT.
    int WaitUntil(const std::function<bool()>& done);
    // With the lock held: waits for an operation whose callback calls Signal, then releases it.
    // A null operation (the call was refused) gives the context's error code.
    int WaitFor(pa_operation* operation);
    // From a callback on the loop thread: wakes the waiting caller.
    void Signal() const;
    // The context's last error code (never 0 after a failure).
    int LastError() const;

private:
    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
};

// Which call failed: the same PulseAudio error means different things while connecting and
// while creating a stream.
enum class TPulseStage { Connect, Stream };

// The result code nearest to a PulseAudio error: no server reachable gives DSERR_NODRIVER,
// busy or access denied DSERR_ALLOCATED, a refused format DSERR_BADFORMAT.
TDSResult DSResultOfPulseError(int error, TPulseStage stage);

// PulseAudio's own text of an error, for the operator: "PulseAudio: " + pa_strerror.
QString PulseErrorText(int error);

} // namespace av
