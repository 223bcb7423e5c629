#pragma once

#include "audio/capture/CaptureBackend.h"
#include "audio/playback/PlaybackOutput.h"

#include <QList>

#include <memory>
#include <mutex>

namespace av {

// A sound service without sound hardware, for tests: its streams play as the installed clock
// (a TTestClock) advances, at the format's rate, and keep every byte they were given and how
// many of them were heard, so that a test can check what was played and when. A stream that
// runs dry waits for more, as a PulseAudio stream does. Its time is the test's, so the player
// starts no timers on it (RealTime is false): the test runs the ticks.
class TSyntheticPlaybackBackend final : public TPlaybackBackend {
public:
    // One stream as the sink saw it.
    struct TStream {
        QByteArray Sink; // as asked for; empty: the default sink
        TWaveFormatRecord Format;
        qint64 BufferBytes = 0;
        int Volume = 0;       // the last volume set, hundredths of a decibel
        QByteArray Written;   // every byte queued
        qint64 Played = 0;    // bytes of Written heard so far
        bool Started = false; // uncorked
        bool Open = true;     // not yet closed by the player

        QByteArray PlayedBytes() const { return Written.left(Played); }
    };

    explicit TSyntheticPlaybackBackend(QList<TDSDevice> devices = DefaultDevices());
    ~TSyntheticPlaybackBackend() override;

    // Two sinks, the default first.
    static QList<TDSDevice> DefaultDevices();

    // The service goes away, as a dying server does: open streams fail from their next call
    // and connecting fails, with code and text, until SetUp.
    void SetDown(TDSResult code, const QString& text);
    void SetUp();

    // Every stream opened so far, oldest first, and those still open.
    QList<TStream> Streams() const;
    int OpenStreams() const;
    // Connections made so far.
    int Connections() const;

    void Enumerate(TOutputDeviceList& list) override;
    bool Connected() const override;
    void Connect(const QByteArray& sinkName) override;
    void Disconnect() override;
    std::unique_ptr<TPlaybackOutput> MakeOutput() override;
    bool RealTime() const override { return false; }

    struct TShared; // the sink's state, shared with the streams

private:
    QList<TDSDevice> FDevices;
    std::shared_ptr<TShared> FShared;
};

} // namespace av
