#pragma once

#include "audio/monitor/PresetSounds.h"

namespace av {

// Where the beeper's tones sound. Play and Finish run on the beeper's sound thread only.
class TToneOutput {
public:
    virtual ~TToneOutput() = default;
    // Sounds one tone, or waits for a pause (frequency TCmd::Pause), and returns about when it is
    // over. A tone the platform refuses is simply not heard.
    virtual void Play(const TCmd& tone) = 0;
    // The queue ran empty: sound still buffered may finish playing.
    virtual void Finish() {}
    // From another thread, when the beeper is destroyed: end the tone under way soon; later
    // calls may return at once.
    virtual void Interrupt() {}
};

} // namespace av
