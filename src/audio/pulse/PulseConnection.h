#pragma once

#include "audio/capture/DSResult.h"

#include <QString>

#include <atomic>
#include <functional>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace av {

// A connection to the PulseAudio server with its own event-loop thread (pa_threaded_mainloop).
// The thread runs from construction to destruction; contexts come and go on it, so a caller can
// connect again after the server went away. Our calls run under the loop's lock (TLock); the
// server's callbacks run on the loop thread with the lock held and wake a waiting caller with
// Signal.
class TPulseConnection {
public:
    // How long a call may wait for the server before it counts as unreachable.
    static constexpr int TimeoutMs = 5000;

    // threadName names the loop thread (for debuggers); null keeps the library's name.
    explicit TPulseConnection(const char* threadName = nullptr);
    ~TPulseConnection();
    TPulseConnection(const TPulseConnection&) = delete;
    TPulseConnection& operator=(const TPulseConnection&) = delete;

    // Connects to the server named by the environment (PULSE_SERVER, else the user's server)
    // and waits until the connection is ready; never spawns a server. Drops a connection made
    // before. Returns 0 or PulseAudio's error code.
    int Connect();
    // With the lock held: starts connecting without waiting; onState hears every state change
    // on the loop thread. Drops a connection made before. Returns 0 or PulseAudio's error code;
    // after a failure no context is left.
    int BeginConnect(const char* clientName, void (*onState)(pa_context*, void*), void* userdata);
    // With the lock held: drops the context; none of its callbacks runs after this.
    void ReleaseContext();

    pa_threaded_mainloop* Loop() const { return FLoop; }
    // Null before the first connection and after a failed one.
    pa_context* Context() const { return FContext; }
    // With the lock held: the context is there and ready.
    bool Ready() const;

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

    // With the lock held: waits until done() holds, the connection fails, TimeoutMs passed or
    // the connection was interrupted. Returns 0, the context's error code, PA_ERR_TIMEOUT or
    // PA_ERR_KILLED.
    int WaitUntil(const std::function<bool()>& done);
    // With the lock held: waits for an operation whose callback calls Signal, then releases it.
    // A null operation (the call was refused) gives the context's error code.
    int WaitFor(pa_operation* operation);
    // From a callback on the loop thread: wakes the waiting caller.
    void Signal() const;
    // From any thread, without the lock: ends the current wait and every later one with
    // PA_ERR_KILLED, for a caller that gives up (an alarm that is stopped).
    void Interrupt();
    bool Interrupted() const { return FInterrupted.load(); }
    // The context's last error code (never 0 after a failure).
    int LastError() const;

private:
    pa_threaded_mainloop* FLoop = nullptr; // null only when the thread could not be made
    pa_context* FContext = nullptr;
    std::atomic<bool> FInterrupted{false};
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
