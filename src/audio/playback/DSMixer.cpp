#include "audio/playback/DSMixer.h"

#include "audio/playback/DSMixerChannel.h"
#include "audio/playback/OutputDeviceList.h"
#include "audio/playback/PlaybackOutput.h"

namespace av {

TDSMixer::TDSMixer(const TOutputDeviceList& devices, TPlaybackBackend& backend)
    : FDevices(devices), FBackend(backend) {}

TDSMixer::~TDSMixer() {
    Release();
}

QByteArray TDSMixer::SinkName() const {
    return FDevices.Id(FDeviceIndex).toUtf8();
}

TPlaybackBackend& TDSMixer::EnsureDevice() {
    if (FConnected && FBackend.Connected())
        return FBackend;
    if (FConnected) {
        // The service went away: streams on the old connection are dead; the decoders stay
        // where they are, since a channel asking for the device is about to play.
        for (TDSMixerChannel* channel : FChannels)
            channel->DropStream();
        FBackend.Disconnect();
        FConnected = false;
    }
    FBackend.Connect(SinkName());
    FConnected = true;
    return FBackend;
}

void TDSMixer::Release() {
    for (TDSMixerChannel* channel : FChannels)
        channel->ReleaseBuffer();
    FBackend.Disconnect();
    FConnected = false;
}

bool TDSMixer::RealTime() const {
    return FBackend.RealTime();
}

void TDSMixer::AddChannel(TDSMixerChannel* channel) {
    if (!FChannels.contains(channel))
        FChannels.append(channel);
}

void TDSMixer::RemoveChannel(TDSMixerChannel* channel) {
    FChannels.removeAll(channel);
}

} // namespace av
