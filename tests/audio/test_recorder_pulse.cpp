// The recorder against the real PulseAudio test server that scripts/test.sh starts.
#include "RecorderParts.h"

#include "audio/monitor/SignalMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace av;

namespace {

// Both signal outputs are overridden with empty bodies, so a loss or return of signal sets off
// nothing here; the test learns what the monitor found from the event log instead.
class TNoOutputs : public TSignalOutputs {
public:
    void SignalReturnOutput() override {}
    void SignalLossOutput() override {}
};

// Samples of a mono or stereo 8/16-bit WAV written by the recorder (first channel).
QList<double> Samples(const QString& path, int* rate, int* bits, int* channels) {
    // The header fields are read at fixed offsets (channels at 22, rate at 24, bits at 34), and
    // samples start at byte 46. Only the first channel of each frame is kept: for stereo 16 bit a
    // frame is 4 bytes and bytes 2–3 are skipped.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    *channels = u16(22);
    *rate = static_cast<int>(qFromLittleEndian<quint32>(data.constData() + 24));
    *bits = u16(34);
    QList<double> out;
    const int frame = *channels * *bits / 8;
    // The bound drops a trailing partial frame rather than reading past the data.
    for (qsizetype at = 46; at + frame <= data.size(); at += frame) {
        // 8-bit WAV samples are unsigned around 128, so byte 192 gives (192 - 128) / 128 = 0.5,
        // and 16-bit 16384 gives 0.5 too.
        if (*bits == 8)
            out.append((static_cast<unsigned char>(data[at]) - 128) / 128.0);
        else
            out.append(qFromLittleEndian<qint16>(data.constData() + at) / 32768.0);
    }
    return out;
}

class RecorderPulseTest : public ::testing::Test, protected avtest::TRecorderParts {
protected:
    RecorderPulseTest() : TRecorderParts(TMsgButton::No) {}

    void SetUp() override {
        avtest::ExpectTestServer();
        if (HasFatalFailure())
            return;
        MakeRecorder(nullptr, [this](TRecorderHooks& hooks) {
            // Each captured chunk goes to the monitor with the capture's current bit depth, so its
            // silence detection sees the same sound the file gets.
            hooks.Chunk = [this](QBuffer& chunk) {
                Monitor.OnCaptureData(QByteArrayView(chunk.data()),
                                      Recorder->Capture().BitsPerSample());
            };
        });
        ASSERT_TRUE(SelectTestSource()) << "the test server's source is missing";
    }

    // Runs the event loop: the capture hands its chunks to this thread.
    static void Wait(int ms) {
        QElapsedTimer timer;
        timer.start();
        // Events are handled in slices of at most 10 ms until the time has passed, so queued
        // chunks are delivered to this thread.
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    TNoOutputs Outputs;
    TSignalMonitor Monitor{Options, Outputs, EventWriterOf(Events)};
};

} // namespace

TEST_F(RecorderPulseTest, RecordsAPlayedToneInTheChosenFormat) {
    const struct {
        int RateIndex, BitIndex, MonoIndex, Rate, Bits, Channels;
    } cases[] = {{1, 0, 0, 22050, 8, 1}, {4, 1, 1, 48000, 16, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rate);
        // Only this case's record may be in Finished, so the check on index 0 reads the right
        // file.
        Finished.clear();
        Options.SetInFreqBox_ItemIndex(c.RateIndex);
        Options.SetInBitBox_ItemIndex(c.BitIndex);
        Options.SetInMonoBox_ItemIndex(c.MonoIndex);
        Recorder->StartRecording(false);
        ASSERT_TRUE(Recorder->IsRecording());
        std::unique_ptr<QProcess> player = avtest::PlayTone(Root.Path(), 2, 1000);
        while (player->state() != QProcess::NotRunning)
            Wait(20);
        // The extra half second lets the tail of the tone reach the recorder before it stops.
        Wait(500);
        Recorder->StopRecording(false);
        ASSERT_EQ(Finished.size(), 1u);
        int rate = 0, bits = 0, channels = 0;
        const QList<double> samples = Samples(Finished[0]->WavFile, &rate, &bits, &channels);
        EXPECT_EQ(rate, c.Rate);
        EXPECT_EQ(bits, c.Bits);
        EXPECT_EQ(channels, c.Channels);
        double peak = 0;
        int crossings = 0;
        qsizetype first = -1, last = -1;
        for (qsizetype i = 1; i < samples.size(); ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            // A rise counts as a crossing only if it lands below 0.5 in magnitude.
            if (samples[i - 1] < 0 && samples[i] >= 0 && std::fabs(samples[i]) < 0.5) {
                ++crossings;
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        // The played tone must come out near half of full scale, within 0.03.
        EXPECT_NEAR(peak, 0.5, 0.03);
        ASSERT_GT(crossings, 100);
        const double frequency =
            (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
        EXPECT_NEAR(frequency, 1000, 5);
    }
}

TEST_F(RecorderPulseTest, ContinuousCutKeepsASteadySineWhole) {
    Options.SetInFreqBox_ItemIndex(4); // 48000 Hz, 16 bit, mono
    Recorder->StartRecording(false);
    std::unique_ptr<QProcess> player = avtest::PlayTone(Root.Path(), 3, 1000);
    Wait(1500);
    // The cut closes the first record and opens a second, so stopping leaves two files.
    Recorder->StartRecording(true); // an automatic cut in continuous mode
    while (player->state() != QProcess::NotRunning)
        Wait(20);
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 2u);
    int rate = 0, bits = 0, channels = 0;
    const QList<double> a = Samples(Finished[0]->WavFile, &rate, &bits, &channels);
    const QList<double> b = Samples(Finished[1]->WavFile, &rate, &bits, &channels);
    ASSERT_GT(a.size(), 2);
    ASSERT_GT(b.size(), 2);
    // If both edge samples were zero, the prediction below would hold trivially even across lost
    // sound.
    ASSERT_GT(std::fabs(a.last()) + std::fabs(b.first()), 0.0) << "the tone must span the cut";
    // A sine obeys x[n+1] = 2 cos(w) x[n] - x[n-1]: one sample lost or repeated breaks it.
    const double k = 2 * std::cos(2 * M_PI * 1000 / rate);
    // At 48000 Hz, w = 2π/48 and k ≈ 1.9829. The first sample after the cut must follow from the
    // last two before it.
    const double predicted = k * a[a.size() - 1] - a[a.size() - 2];
    EXPECT_NEAR(b.first(), predicted, 0.002) << "a gap or an overlap at the cut";
    // The second sample is checked against b[0] and a.last(), which also catches a repeated
    // sample.
    const double next = k * b[0] - a.last();
    EXPECT_NEAR(b[1], next, 0.002);
}

TEST_F(RecorderPulseTest, SilenceAndReturnOfTheSignalAreReported) {
    // A level below -40 dB lasting 1 s counts as a loss, so 2.5 s of silence should raise it once.
    Options.SetNoSignal_Checked(true);
    Options.SetNoSignalDB_Value(-40);
    Options.SetNoSignalSec_Value(1);
    Recorder->StartRecording(false);
    Wait(2500); // the null sink is silent
    std::unique_ptr<QProcess> player = avtest::PlayTone(Root.Path(), 1.5, 440);
    while (player->state() != QProcess::NotRunning)
        Wait(20);
    Wait(300);
    Recorder->StopRecording(false);
    QStringList lost, found;
    // The log is found by the record's stop moment.
    for (const TEventLine& e : ReadEventLog(Events.LogFileOf(Finished[0]->Stop)).Lines) {
        if (e.Kind == TEventKind::SignalOut)
            lost.append(e.Text);
        if (e.Kind == TEventKind::SignalIn)
            found.append(e.Text);
    }
    EXPECT_EQ(lost, QStringList({QStringLiteral("Отсутствие сигнала!")}));
    ASSERT_EQ(found.size(), 1);
    // The prefix fixes the absence at under ten seconds, since only one digit follows it.
    EXPECT_TRUE(
        found[0].startsWith(QStringLiteral("Cигнал найден! Время отсутсвия сигнала: 00:00:0")))
        << found[0].toStdString();
}
