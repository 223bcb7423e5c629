#pragma once

#include "audio/monitor/ToneSynth.h"
#include "audio/pulse/PulseConnection.h"

#include <atomic>

struct pa_stream;

namespace av {

// Plays mono 16-bit sound on the default output of the PulseAudio server named by the
// environment (PULSE_SERVER, else the user's server), never spawning one. It connects on the
// first Write, keeps the stream until Drain, and after a failure stays silent until the next
// Drain, so one alarm costs at most one connection attempt.
class TPulsePcmSink final : public TPcmSink {
public:
    static constexpr int Rate = 48000;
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
    // Connects as needed (again after the server went away); false on failure.
    bool EnsureConnected();
    // With the loop's lock held: opens the stream as needed; false on failure.
    bool EnsureStream();
    void Fail(int error);
    void CloseStream();

    TPulseConnection FConnection;
    pa_stream* FStream = nullptr; // open between the first Write and Drain
    std::atomic<int> FLastError{0};
    std::atomic<qint64> FSamplesWritten{0};
    std::atomic<qint64> FSamplesDrained{0};
    qint64 FPending = 0;    // samples written since the last drain
    bool FSilenced = false; // a failure since the last drain: write nothing until the next
};

} // namespace av
