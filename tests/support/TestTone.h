#pragma once

#include <QProcess>
#include <QString>

#include <memory>

namespace avtest {

// The test server's null sink, whose monitor is the source the recorder listens to.
inline constexpr const char* TestSink = "aircheck";
// The description of that source, as the device list shows it.
inline constexpr const char* TestSourceName = "Test_Input";

// Fails the test unless scripts/test.sh's private PulseAudio server is reachable.
void ExpectTestServer();

// Starts playing a sine tone (48 kHz stereo, half scale) into the test sink; the WAV is made
// with sox in folder the first time. The process ends when the tone is over.
std::unique_ptr<QProcess> PlayTone(const QString& folder, double seconds, int frequency);

// Records the test sink's monitor as mono 16-bit at 48000 Hz with parec while it lives.
class TMonitorRecorder {
public:
    // True once recording has begun (the first bytes of the monitor have arrived).
    bool Start();
    // Ends recording; everything recorded.
    QByteArray Stop();

private:
    QProcess FProcess;
};

} // namespace avtest
