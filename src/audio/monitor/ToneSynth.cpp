/*
 * Turns one tone command into 16-bit mono samples and hands them to a PCM sink. The sample count
 * comes from the duration alone, so pauses and unplayable frequencies still take their full time
 * as silence, keeping the pace of a tone sequence.
 */
#include "audio/monitor/ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace av {

std::vector<qint16> SynthesiseTone(const TCmd& tone, int sampleRate) {
    // At 44100 Hz a 100 ms tone gives 4410 samples.
    const auto count = static_cast<std::size_t>(
        std::llround(static_cast<double>(sampleRate) * tone.Duration / 1000.0));
    std::vector<qint16> samples(count, 0);
    if (tone.Frequency == TCmd::Pause || tone.Frequency < 20 || tone.Frequency >= sampleRate / 2)
        return samples;
    const double step = 2.0 * std::numbers::pi * tone.Frequency / sampleRate;
    // The fade covers ToneFadeMs at each end but at most half the tone; at 44100 Hz that is 88.2
    // samples.
    const double fade = std::min(static_cast<double>(sampleRate) * ToneFadeMs / 1000.0,
                                 static_cast<double>(count) / 2.0);
    for (std::size_t i = 0; i < count; ++i) {
        const auto edge = static_cast<double>(std::min(i, count - 1 - i));
        // Gain rises linearly from 0 at the first and last sample; zero fade (an empty tone)
        // leaves full gain.
        const double gain = fade > 0 ? std::min(1.0, edge / fade) : 1.0;
        samples[i] = static_cast<qint16>(
            std::lround(ToneAmplitude * gain * std::sin(step * static_cast<double>(i))));
    }
    return samples;
}

void TSynthToneOutput::Play(const TCmd& tone) {
    const std::vector<qint16> samples = SynthesiseTone(tone, FSink->SampleRate());
    // Write returns only once the samples are queued, which paces successive tones.
    FSink->Write(samples);
}

} // namespace av
