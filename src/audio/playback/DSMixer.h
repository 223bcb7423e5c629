#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

namespace av {

class TDSMixerChannel;
class TOutputDeviceList;
class TPulseConnection;

// The output device: a connection to the PulseAudio server for the chosen sink, opened when a
// channel first needs it, and the channels that play on it. Used on the main thread only.
class TDSMixer {
public:
    // Length of each channel's output buffer in milliseconds.
    static constexpr int DefaultBufferMs = 4000;

    explicit TDSMixer(const TOutputDeviceList& devices);
    ~TDSMixer();
    TDSMixer(const TDSMixer&) = delete;
    TDSMixer& operator=(const TDSMixer&) = delete;

    int BufferMs() const { return FBufferMs; }
    // An index into the device list; one outside it means the server's default sink.
    int DeviceIndex() const { return FDeviceIndex; }
    void SetDeviceIndex(int index) { FDeviceIndex = index; }
    // The sink to play on: its name, empty for the server's default.
    QByteArray SinkName() const;

    // The connection, made first when there is none or the server dropped it. Raises
    // EDirectXError with PulseAudio's text when the server cannot be reached or the chosen
    // sink is gone.
    TPulseConnection& EnsureDevice();
    // Every channel stops and lets go of its output stream; then the connection closes. The
    // next EnsureDevice connects again.
    void Release();

    void AddChannel(TDSMixerChannel* channel);
    void RemoveChannel(TDSMixerChannel* channel);

private:
    const TOutputDeviceList& FDevices;
    int FBufferMs = DefaultBufferMs;
    int FDeviceIndex = 0;
    std::unique_ptr<TPulseConnection> FConnection; // null until first needed
    QList<TDSMixerChannel*> FChannels;             // not owned; they unregister themselves
};

} // namespace av
