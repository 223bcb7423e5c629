#pragma once

#include "audio/capture/DSResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace av {

class TCaptureRing;

// One capture device as enumerated.
struct TDSDevice {
    QString Name; // the description the sound service gives, shown to the operator
    QString Guid; // the service's identifier of the device; a copy, kept for Open

    bool operator==(const TDSDevice&) const = default;
};

// The PCM format record (the fields of the 18-byte wave-format record that matter here).
struct TCaptureFormat {
    int FormatTag = 1; // PCM
    int Channels = 2;
    int SamplesPerSec = 44100;
    int AvgBytesPerSec = 176400;
    int BlockAlign = 4;
    int BitsPerSample = 16;

    // The formats every backend captures: 8 or 16 bit PCM, 1 or 2 channels, 16000..96000 Hz.
    bool IsOffered() const {
        return FormatTag == 1 && (Channels == 1 || Channels == 2) &&
               (BitsPerSample == 8 || BitsPerSample == 16) && SamplesPerSec >= 16000 &&
               SamplesPerSec <= 96000 && BlockAlign == Channels * (BitsPerSample / 8) &&
               AvgBytesPerSec == SamplesPerSec * BlockAlign;
    }
    // The byte value of silence: unsigned 8-bit samples rest at 128.
    unsigned char SilenceByte() const { return BitsPerSample == 8 ? 0x80 : 0x00; }
};

// The platform's sound-capture service as the capture device needs it: a list of devices, a
// connection to one (the capture object), and a record stream in one format that fills the
// device's ring (the capture buffer). Called on one thread (the main thread); the stream may
// write into the ring from any thread of the backend's own. Failures come back as the nearest
// result code; ErrorText then says in the service's own words what went wrong.
class TCaptureBackend {
public:
    virtual ~TCaptureBackend() = default;

    // The devices in the service's order, its default device first. Empty when the service
    // cannot be reached (ErrorText says why).
    virtual QList<TDSDevice> EnumerateDevices() = 0;
    // Connects to the device (empty id: the service's default device). Replaces a previous
    // connection.
    virtual TDSResult OpenDevice(const QString& id) = 0;
    // Creates a stopped record stream in the format that will write into the ring; replaces a
    // previous stream. The ring must stay alive until CloseStream.
    virtual TDSResult OpenStream(const TCaptureFormat& format,
                                 const std::shared_ptr<TCaptureRing>& ring) = 0;
    // Starts the stream: from now on captured bytes go into the ring.
    virtual TDSResult Start() = 0;
    // Stops and releases the stream; afterwards nothing touches the ring. Cannot fail.
    virtual void CloseStream() = 0;
    // Releases the connection (and a stream, if any).
    virtual void CloseDevice() = 0;
    // Whether the open stream still runs: OK, or the nearest code once the stream or the
    // connection has failed since the stream was opened (the server went away, the device was
    // unplugged); ErrorText then says why. OK when no stream is open.
    virtual TDSResult CheckStream() = 0;
    // The service's own text of the last failure (for example "PulseAudio: Connection
    // refused"); empty after a call that succeeded.
    virtual QString ErrorText() const = 0;

    // Told when the device list may have changed: the service came up or went away, a device
    // was added or removed, another one became the default. Called on a thread of the
    // backend's own, so it must not block; the receiver lists the devices again on its own
    // thread. An empty handler stops the watching; a new one replaces the old.
    virtual void SetOnDevicesChanged(std::function<void()> handler) = 0;
};

// The backend of the running system: PulseAudio (or PipeWire's pulse server).
std::unique_ptr<TCaptureBackend> MakeSystemCaptureBackend();

} // namespace av
