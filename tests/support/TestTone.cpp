/*
 * Drives real audio through the PulseAudio server that the test script starts. sox makes a sine
 * WAV once for each folder, frequency and length, paplay plays it into the null sink, and parec
 * records that sink's monitor. Start waits until recorded bytes arrive, so callers know capture is
 * live before they play. Stop collects the rest and terminates parec.
 */
#include "support/TestTone.h"

#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace avtest {

void ExpectTestServer() {
    // ASSERT in a void function returns only from this function, so the caller continues unless it
    // checks for a fatal failure.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        << "PULSE_SERVER is not set: run the tests through scripts/test.sh, which starts a "
           "private PulseAudio server with a null sink";
}

std::unique_ptr<QProcess> PlayTone(const QString& folder, double seconds, int frequency) {
    // The name comes from frequency and length, e.g. tone440-2.5.wav, so a later call with the
    // same values reuses the file.
    const QString wav = folder + QStringLiteral("tone%1-%2.wav").arg(frequency).arg(seconds);
    if (!QFile::exists(wav)) {
        const int code = QProcess::execute(
            QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
             QStringLiteral("-c"), QStringLiteral("2"), wav, QStringLiteral("synth"),
             QString::number(seconds), QStringLiteral("sine"), QString::number(frequency),
             QStringLiteral("vol"), QStringLiteral("0.5")});
        EXPECT_EQ(code, 0) << "sox is needed to make the test tone (Debian package sox)";
    }
    auto player = std::make_unique<QProcess>();
    player->start(QStringLiteral("paplay"),
                  {QStringLiteral("-d"), QString::fromLatin1(TestSink), wav});
    EXPECT_TRUE(player->waitForStarted()) << "paplay is needed (Debian package pulseaudio-utils)";
    return player;
}

bool TMonitorRecorder::Start() {
    FProcess.start(
        QStringLiteral("parec"),
        {QStringLiteral("-d"), QString::fromLatin1(TestSink) + QStringLiteral(".monitor"),
         QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    if (!FProcess.waitForStarted(10000))
        return false;
    QDeadlineTimer deadline(10000);
    // Waits up to 10 s, in 100 ms steps, for the first bytes.
    while (FProcess.bytesAvailable() == 0 && !deadline.hasExpired())
        FProcess.waitForReadyRead(100);
    return FProcess.bytesAvailable() > 0;
}

QByteArray TMonitorRecorder::Stop() {
    FProcess.waitForReadyRead(200);
    QByteArray data = FProcess.readAll();
    // terminate sends SIGTERM, and output still in the pipe after the exit is read as well.
    FProcess.terminate();
    FProcess.waitForFinished(5000);
    return data + FProcess.readAll();
}

} // namespace avtest
