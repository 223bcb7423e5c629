#pragma once

#include "audio/monitor/ToneSynth.h"

#include <atomic>
#include <functional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace av {

// Plays mono 16-bit sound on the default output of the PulseAudio server named by the
// environment (PULSE_SERVER, else the user's server), never spawning one. It connects on the
// first Write, keeps the stream until Drain, and after a failure stays silent until the next
// Drain, so one alarm costs at most one connection attempt.
class TPulsePcmSink final : public TPcmSink {
public:
    static constexpr int Rate = 48000;
    // How long one call may wait for the server before it counts as unreachable.
    static constexpr int TimeoutMs = 5000;
    // Sound queued ahead of what is heard.
    static constexpr int BufferMs = 100;

    TPulsePcmSink();
    ~TPulsePcmSink() override;
    TPulsePcmSink(const TPulsePcmSink&) = delete;
    TPulsePcmSink& operator=(const TPulsePcmSink&) = delete;

    int SampleRate() const override { return Rate; }
    void Write(std::span<const qint16> samples) override;
    void Drain() override;
    void Interrupt() override;

    // PulseAudio's code of the latest failure; 0 while none happened.
    int LastError() const { return FLastError.load(); }
    // Samples handed to the server, and samples confirmed played by a successful drain.
    qint64 SamplesWritten() const { return FSamplesWritten.load(); }
    qint64 SamplesDrained() const { return FSamplesDrained.load(); }

private:
    // With the loop's lock held: connects and opens the stream as needed; false on failure.
    bool EnsureStream();
    // With the loop's lock held: waits until done() holds, a failure, an interrupt or TimeoutMs.
    bool WaitUntil(const std::function<bool()>& done);
    void Fail(int error);
    void CloseStream();
    void Disconnect();

    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr; // connected lazily; nullptr while not connected
    pa_stream* FStream = nullptr;   // open between the first Write and Drain
    std::atomic<bool> FInterrupted{false};
    std::atomic<int> FLastError{0};
    std::atomic<qint64> FSamplesWritten{0};
    std::atomic<qint64> FSamplesDrained{0};
    qint64 FPending = 0;    // samples written since the last drain
    bool FSilenced = false; // a failure since the last drain: write nothing until the next
};

} // namespace av
