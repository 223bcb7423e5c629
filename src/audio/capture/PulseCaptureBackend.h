#pragma once

#include "audio/capture/CaptureBackend.h"
#include "audio/pulse/PulseConnection.h"
#include "audio/pulse/PulseDeviceWatch.h"

#include <QByteArray>

#include <sys/time.h>

struct pa_stream;

namespace av {

// Capture through PulseAudio (or PipeWire's pulse server). Devices are the server's sources
// (monitors included: an air check often records what a sink plays), named by description and
// identified by source name, the server's default source first. The record stream's read
// callback copies into the ring on the server connection's thread and never waits.
class TPulseCaptureBackend final : public TCaptureBackend {
public:
    TPulseCaptureBackend() = default;
    ~TPulseCaptureBackend() override;

    QList<TDSDevice> EnumerateDevices() override;
    TDSResult OpenDevice(const QString& id) override;
    TDSResult OpenStream(const TCaptureFormat& format,
                         const std::shared_ptr<TCaptureRing>& ring) override;
    TDSResult Start() override;
    void CloseStream() override;
    void CloseDevice() override;
    TDSResult CheckStream() override;
    QString ErrorText() const override { return FErrorText; }
    // What the server granted to hold for the open stream while it is not read (its maxlength):
    // a stall of the recorder up to this long loses nothing. 0 when no stream is open.
    quint32 HeldBytes() const { return FHeldBytes; }
    // Starts a watch of the server's sources on a connection of its own (see
    // TPulseDeviceWatch), which also tries to reach a missing server every few seconds.
    void SetOnDevicesChanged(std::function<void()> handler) override;

private:
    // Records a failure: keeps PulseAudio's text and returns the nearest result code.
    TDSResult Fail(int error, TPulseStage stage, const QString& detail = QString());
    static void OnRead(pa_stream* stream, std::size_t bytes, void* userdata);
    // Stamps the ring from the server's newest timing answer and asks for the next one.
    void StampFromTiming(pa_stream* stream);

    std::unique_ptr<TPulseConnection> FConnection; // the capture object; null when released
    QByteArray FSourceName;                        // the source asked for; empty: the default
    pa_stream* FStream = nullptr;                  // the capture buffer; null when released
    std::shared_ptr<TCaptureRing> FRing; // written by OnRead; changed only under the loop lock
    unsigned char FSilence = 0;          // fills holes the server reports in the stream
    timeval FTimingSeen{};               // the timestamp of the last timing answer stamped
    quint64 FTimingAsked = 0;            // pa_rtclock_now when timing was last asked for
    quint32 FHeldBytes = 0;              // the granted maxlength of the open stream
    QString FErrorText;
    std::unique_ptr<TPulseDeviceWatch> FWatch; // while a handler is set
};

} // namespace av
