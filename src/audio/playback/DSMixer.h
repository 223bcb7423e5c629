#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

namespace av {

class TDSMixerChannel;
class TOutputDeviceList;
class TPlaybackBackend;

// The output device: a connection to the sound service for the chosen sink, opened when a
// channel first needs it, and the channels that play on it. Used on the main thread only.
class TDSMixer {
public:
    // Length of each channel's output buffer in milliseconds.
    static constexpr int DefaultBufferMs = 4000;

    TDSMixer(const TOutputDeviceList& devices, TPlaybackBackend& backend);
    ~TDSMixer();
    TDSMixer(const TDSMixer&) = delete;
    TDSMixer& operator=(const TDSMixer&) = delete;

    int BufferMs() const { return FBufferMs; }
    // An index into the device list; one outside it means the service's default sink.
    int DeviceIndex() const { return FDeviceIndex; }
    void SetDeviceIndex(int index) { FDeviceIndex = index; }
    // The sink to play on: its name, empty for the service's default.
    QByteArray SinkName() const;

    // The backend, connected first when there is no connection or the service dropped it.
    // Raises EDirectXError with the service's text when it cannot be reached or the chosen
    // sink is gone.
    TPlaybackBackend& EnsureDevice();
    // Every channel stops and lets go of its output stream; then the connection closes. The
    // next EnsureDevice connects again.
    void Release();
    // Whether the backend's time runs by itself (see TPlaybackBackend::RealTime).
    bool RealTime() const;

    void AddChannel(TDSMixerChannel* channel);
    void RemoveChannel(TDSMixerChannel* channel);

private:
    const TOutputDeviceList& FDevices;
    TPlaybackBackend& FBackend;
    int FBufferMs = DefaultBufferMs;
    int FDeviceIndex = 0;
    bool FConnected = false;           // a connection was made and not released since
    QList<TDSMixerChannel*> FChannels; // not owned; they unregister themselves
};

} // namespace av
