#pragma once

#include "audio/monitor/ToneOutput.h"

#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

namespace av {

// Takes mono signed 16-bit sound at its sample rate. Called from one thread at a time.
class TPcmSink {
public:
    virtual ~TPcmSink() = default;
    virtual int SampleRate() const = 0;
    // Queues samples for playing; returns once they are queued, at most a short buffer ahead of
    // what is heard, so that the tones keep their pace.
    virtual void Write(std::span<const qint16> samples) = 0;
    // Returns when everything written has been played.
    virtual void Drain() = 0;
    // From another thread: end a Write or Drain under way soon.
    virtual void Interrupt() {}
};

// Peak of a synthesised tone: half of full scale, loud enough for an alarm without clipping.
inline constexpr qint16 ToneAmplitude = 16384;
// Length of the fade at each end of a tone, so that tones join without clicks.
inline constexpr int ToneFadeMs = 2;

// The samples of one tone at `sampleRate`: round(rate * duration / 1000) samples of a sine with
// short fades, or silence for a pause and for frequencies outside 20 Hz .. rate / 2.
std::vector<qint16> SynthesiseTone(const TCmd& tone, int sampleRate);

// Sounds tones by synthesising them into a sound sink (the sound server when the machine has no
// PC speaker device).
class TSynthToneOutput final : public TToneOutput {
public:
    explicit TSynthToneOutput(std::unique_ptr<TPcmSink> sink) : FSink(std::move(sink)) {}

    void Play(const TCmd& tone) override;
    void Finish() override { FSink->Drain(); }
    void Interrupt() override { FSink->Interrupt(); }

    TPcmSink& Sink() { return *FSink; }

private:
    std::unique_ptr<TPcmSink> FSink;
};

} // namespace av
