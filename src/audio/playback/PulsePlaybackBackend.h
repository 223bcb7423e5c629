#pragma once

#include "audio/playback/PlaybackOutput.h"

#include <memory>

namespace av {

class TPulseConnection;

// The PulseAudio server's sinks: one connection with its own loop thread, made when a channel
// first plays, and a TPulseOutputStream for each stream.
class TPulsePlaybackBackend final : public TPlaybackBackend {
public:
    TPulsePlaybackBackend();
    ~TPulsePlaybackBackend() override;

    void Enumerate(TOutputDeviceList& list) override;
    bool Connected() const override;
    void Connect(const QByteArray& sinkName) override;
    void Disconnect() override;
    std::unique_ptr<TPlaybackOutput> MakeOutput() override;

private:
    std::unique_ptr<TPulseConnection> FConnection; // null until first needed
};

} // namespace av
