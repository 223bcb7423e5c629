// The capture device against the PulseAudio server that scripts/test.sh starts: a null sink
// "aircheck" (Test_Output) whose monitor is the default source "aircheck_in" (Test_Input). A
// tone played into the sink must come back in exact chunks.
#include "audio/capture/DSCapture.h"
#include "audio/capture/PulseCaptureBackend.h"
#include "audio/pulse/PulseConnection.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <pulse/def.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>

using namespace av;

namespace {

using avtest::PumpUntil;

// The first channel of captured PCM as values from -1 to 1.
std::vector<double> FirstChannel(const QByteArray& pcm, int bits, int channels) {
    std::vector<double> samples;
    // Bytes per frame, one sample per channel: 2 for 16-bit mono, 2 for 8-bit stereo and 4 for
    // 16-bit stereo. The loop steps one whole frame at a time, so a trailing partial frame is
    // dropped.
    const int frameBytes = bits / 8 * channels;
    for (qsizetype at = 0; at + frameBytes <= pcm.size(); at += frameBytes) {
        const auto* p = reinterpret_cast<const unsigned char*>(pcm.constData() + at);
        // 8-bit PCM is unsigned with its zero at 128, so the byte 0x80 gives 0.0. 16-bit PCM is
        // signed little-endian and is divided by 32768, so 0x8000 gives -1.0.
        if (bits == 8)
            samples.push_back((static_cast<int>(p[0]) - 128) / 128.0);
        else
            samples.push_back(static_cast<qint16>(p[0] | (p[1] << 8)) / 32768.0);
    }
    return samples;
}

// Every test needs the server; without it the test fails and says how to get one.
class PulseCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp skips the test body, so no test runs against a missing
        // server.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            << "PULSE_SERVER is not set: run the tests through scripts/test.sh, which starts the "
               "PulseAudio test server";
        Capture = std::make_unique<TDSCapture>();
        // No sources usually means the connection failed, so the backend's own error text is
        // shown.
        ASSERT_GT(Capture->DeviceCount(), 0)
            << "the PulseAudio test server at " << qgetenv("PULSE_SERVER").toStdString()
            << " cannot be reached: " << Capture->Backend().ErrorText().toStdString();
    }

    std::unique_ptr<TDSCapture> Capture;
};

} // namespace

TEST_F(PulseCapture, ListsTheServersSourcesDefaultFirst) {
    const QList<TDSDevice>& devices = Capture->Devices();
    // The default source must come first, at index 0.
    EXPECT_EQ(Capture->GetDeviceName(0), QStringLiteral("Test_Input"));
    EXPECT_EQ(devices[0].Guid, QStringLiteral("aircheck_in"));
    const auto named = [&devices](const QString& name) {
        // Counting by name shows that each source appears exactly once, not duplicated.
        return std::count_if(devices.cbegin(), devices.cend(),
                             [&name](const TDSDevice& d) { return d.Name == name; });
    };
    EXPECT_EQ(named(QStringLiteral("Test_Input")), 1);
    EXPECT_EQ(named(QStringLiteral("Monitor of Test_Output")), 1) << "monitors are offered too";
    // One past the last index gives an empty name rather than failing.
    EXPECT_EQ(Capture->GetDeviceName(Capture->DeviceCount()), QString());
}

TEST_F(PulseCapture, CapturesAPlayedToneInExactChunks) {
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    const QString paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    ASSERT_FALSE(sox.isEmpty()) << "sox is needed to make the test tone";
    ASSERT_FALSE(paplay.isEmpty()) << "paplay (pulseaudio-utils) is needed to play the test tone";
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    constexpr double ToneSeconds = 0.8;
    constexpr double Amplitude = 0.5;

    const struct {
        int Rate, Bits, Channels, Frequency;
    } cases[] = {{44100, 16, 1, 1000}, {48000, 8, 2, 440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Rate << " Hz, " << c.Bits << " bit, " << c.Channels << " channels");
        // The tone file is made in a single format, 48000 Hz 16-bit stereo, for both cases. Each
        // case captures it in its own format.
        ASSERT_EQ(QProcess::execute(sox, {"-n", "-r", "48000", "-c", "2", "-b", "16", tone, "synth",
                                          QString::number(ToneSeconds), "sine",
                                          QString::number(c.Frequency), "vol",
                                          QString::number(Amplitude)}),
                  0);

        Capture->SetDeviceIndex(0);
        Capture->SetSamplesPerSec(c.Rate);
        Capture->SetBitsPerSample(c.Bits);
        Capture->SetChannels(c.Channels);
        // 3000 ms in 30 buffers gives 100 ms chunks, which the size check below relies on.
        Capture->SetBufferMSec(3000); // the recorder's default ring
        Capture->SetBuffersCount(30);
        QList<QByteArray> chunks;
        QList<qint64> arrivals; // ms after Open
        QElapsedTimer sinceOpen;
        qint64 firstChunkMs = -1;
        // The handler takes the whole stream each delivery, so each chunk adds exactly one entry
        // to arrivals. This keeps arrivals indexable by chunk number.
        Capture->SetOnBufferFilled2([&](QBuffer& stream) {
            if (firstChunkMs < 0)
                firstChunkMs = sinceOpen.elapsed();
            chunks << stream.readAll();
            arrivals << sinceOpen.elapsed();
        });
        sinceOpen.start();
        ASSERT_TRUE(Capture->Open()) << Capture->LastError().toStdString();
        EXPECT_TRUE(Capture->LastError().isEmpty());
        // Waiting for the first chunk before playing ensures that the chunks counted in beforeTone
        // hold only the silence checked below.
        ASSERT_TRUE(PumpUntil([&] { return !chunks.isEmpty(); }, 3000)) << "no sound arrived";
        const auto beforeTone = chunks.size();

        QProcess player;
        // Taken before start, so the reported delay includes paplay's own start-up.
        const qint64 playedAt = sinceOpen.elapsed();
        player.start(paplay, {"-d", "aircheck", tone});
        ASSERT_TRUE(player.waitForStarted());
        const bool played = PumpUntil([&] { return player.state() == QProcess::NotRunning; }, 5000);
        // A few chunks more, so the tone's end has passed through the sink too.
        const auto afterTone = chunks.size() + 4;
        PumpUntil([&] { return chunks.size() >= afterTone; }, 3000);
        // Close comes before the fatal assertions, so a failed paplay does not leave the capture
        // open.
        Capture->Close();
        ASSERT_TRUE(played) << "paplay did not finish";
        ASSERT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();

        // A tenth of a second of PCM: 44100*16/8*1/10 = 8820 bytes, and 48000*8/8*2/10 = 9600
        // bytes.
        const int chunkBytes = c.Rate * c.Bits / 8 * c.Channels / 10;
        ASSERT_EQ(Capture->BufferSize(), chunkBytes);
        QByteArray pcm;
        for (const QByteArray& chunk : chunks) {
            // Every chunk, including the last, must be exactly one full chunk.
            ASSERT_EQ(chunk.size(), chunkBytes);
            pcm += chunk;
        }
        const std::vector<double> samples = FirstChannel(pcm, c.Bits, c.Channels);

        // Silence before the tone, then the tone at its level and pitch, with no sound lost or
        // repeated: its length in captured samples is the length played.
        double silentPeak = 0;
        // Each chunk holds Rate/10 frames. Two silent chunks at 44100 Hz means the first 8820
        // samples are checked.
        for (qsizetype i = 0; i < beforeTone * c.Rate / 10; ++i)
            silentPeak = std::max(silentPeak, std::abs(samples[static_cast<std::size_t>(i)]));
        EXPECT_LT(silentPeak, 0.02);
        // Above 0.25, half the tone's amplitude, a sample counts as part of the tone. The silence
        // limit of 0.02 lies well below this threshold.
        const auto loud = [](double v) { return std::abs(v) > Amplitude / 2; };
        const auto begin = std::find_if(samples.cbegin(), samples.cend(), loud);
        ASSERT_NE(begin, samples.cend()) << "the tone was not captured";
        // base() of the reverse iterator points one past the last loud sample, so end - begin is
        // the tone's length in samples.
        const auto end = std::find_if(samples.crbegin(), samples.crend(), loud).base();
        const double capturedSeconds = static_cast<double>(end - begin) / c.Rate;
        // A tolerance of 5 ms, which is 220 samples at 44100 Hz. Dropped or repeated chunks would
        // be off by 100 ms.
        EXPECT_NEAR(capturedSeconds, ToneSeconds, 0.005);
        double peak = 0;
        int crossings = 0;
        for (auto it = begin; it != end; ++it) {
            peak = std::max(peak, std::abs(*it));
            // Each sign change between neighbours is one crossing, with zero counted as positive.
            // A sine has two crossings per cycle, so 1000 Hz over 0.8 s gives about 1600
            // crossings.
            if (it != begin && (*(it - 1) < 0) != (*it < 0))
                ++crossings;
        }
        EXPECT_NEAR(peak, Amplitude, 0.03);
        // Crossings halved give cycles, and cycles divided by seconds give the frequency, within 2
        // %.
        EXPECT_NEAR(crossings / 2.0 / capturedSeconds, c.Frequency, c.Frequency * 0.02);

        // The sample index of the tone's start, divided by the frames per chunk, is its chunk
        // number, which also indexes arrivals.
        const qsizetype toneStartChunk = (begin - samples.cbegin()) / (c.Rate / 10);
        std::cout << "[          ] " << c.Rate << "/" << c.Bits << "/" << c.Channels
                  << ": first chunk " << firstChunkMs << " ms after Open; tone of "
                  << capturedSeconds << " s, peak " << peak << ", "
                  << crossings / 2.0 / capturedSeconds << " Hz; its first chunk arrived "
                  << arrivals[toneStartChunk] - playedAt << " ms after paplay started\n";
    }
}

TEST_F(PulseCapture, FailuresGiveTheCodeAndPulseAudiosOwnText) {
    // DeviceCount is one past the last index, so no device is chosen.
    Capture->SetDeviceIndex(Capture->DeviceCount());
    EXPECT_FALSE(Capture->Open());
    EXPECT_EQ(Capture->LastError(),
              QStringLiteral("The sound server (PulseAudio) or the device is not available"));

    Capture->SetDeviceIndex(0);
    // Rate and channels are never set in this test. The message shows the values the capture
    // starts with: 44100 Hz and 2 channels.
    Capture->SetBitsPerSample(12);
    EXPECT_FALSE(Capture->Open());
    // PulseAudio's texts follow the user's language; the English ones are in the comments.
    EXPECT_EQ(Capture->LastError(),
              QStringLiteral("The sound server (PulseAudio) does not take this sound format (") +
                  PulseErrorText(PA_ERR_NOTSUPPORTED) + // "PulseAudio: Not supported"
                  QStringLiteral(" (44100 Hz, 12 bit, 2 channels))"));

    TPulseCaptureBackend backend;
    // A backend used directly, without a capture, reports an unknown source name as
    // DSERR_NODRIVER.
    EXPECT_EQ(backend.OpenDevice(QStringLiteral("no_such_source")), DSResult::DSERR_NODRIVER);
    EXPECT_EQ(backend.ErrorText(), PulseErrorText(PA_ERR_NOENTITY) + // "... No such entity"
                                       QStringLiteral(" (source no_such_source)"));
}

TEST_F(PulseCapture, UnreachableServerMeansNoDriver) {
    const QByteArray server = qgetenv("PULSE_SERVER");
    QTemporaryDir dir;
    // The socket path names a file that does not exist, in an empty temporary directory, so the
    // connection is refused.
    qputenv("PULSE_SERVER", "unix:" + dir.filePath(QStringLiteral("none")).toUtf8());
    TDSCapture capture;
    // The variable is restored right after construction, so later tests see the real server. Open
    // below still fails, because the failed connection made in the constructor is what counts.
    qputenv("PULSE_SERVER", server);
    EXPECT_EQ(capture.DeviceCount(), 0);
    EXPECT_FALSE(capture.Open());
    EXPECT_EQ(capture.LastError(),
              QStringLiteral("The sound server (PulseAudio) or the device is not available (") +
                  PulseErrorText(PA_ERR_CONNECTIONREFUSED) + // "PulseAudio: Connection refused"
                  QStringLiteral(")"));
}

// The server is asked to hold what the recorder's ring can take, so that a recorder that does
// not run for a while (a stopped process, a paused machine) loses nothing of the first 15 s.
TEST_F(PulseCapture, TheServerHoldsFifteenSecondsForARecorderThatDoesNotRun) {
    Capture->SetSamplesPerSec(48000);
    Capture->SetChannels(2);
    Capture->SetBitsPerSample(16);
    Capture->SetBufferMSec(30000); // the recorder's ring
    Capture->SetBuffersCount(300);
    ASSERT_TRUE(Capture->Open()) << Capture->LastError().toStdString();
    // A reference dynamic_cast throws std::bad_cast if the backend is not the PulseAudio one.
    const auto& backend = dynamic_cast<const TPulseCaptureBackend&>(Capture->Backend());
    const quint32 held = backend.HeldBytes();
    // 48000 Hz * 2 channels * 2 bytes = 192000 bytes per second.
    std::cout << "granted maxlength: " << held << " bytes, " << held / 192000.0 << " s\n";
    // 15 s is 2,880,000 bytes.
    EXPECT_GE(held, 15u * 192000u);
    // What the server holds must fit in three quarters of the capture's main buffer.
    EXPECT_LE(held, static_cast<quint32>(Capture->MainBufferSize()) / 4 * 3)
        << "the ring takes all the server holds";
    Capture->Close();
    // After Close the backend reports nothing held.
    EXPECT_EQ(backend.HeldBytes(), 0u);
}
