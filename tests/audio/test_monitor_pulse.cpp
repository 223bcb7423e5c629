// The beeper on the PulseAudio server that scripts/test.sh starts (null sink "aircheck", the
// default output): tones must be played through to the end, and be heard on the sink's monitor.
#include "audio/monitor/Beeper.h"
#include "audio/monitor/PulsePcmSink.h"
#include "audio/monitor/ToneSynth.h"
#include "support/TestTone.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pulse/error.h>

#include <condition_variable>
#include <mutex>

using namespace av;

namespace {

// Passes everything to a PulseAudio sink and tells the test when the queue's drain is over.
class TObservedSink final : public TPcmSink {
public:
    explicit TObservedSink(TPulsePcmSink& target) : FTarget(target) {}
    int SampleRate() const override { return FTarget.SampleRate(); }
    void Write(std::span<const qint16> samples) override { FTarget.Write(samples); }
    void Drain() override {
        FTarget.Drain();
        const std::lock_guard lock(FLock);
        ++FDrains;
        FChanged.notify_all();
    }
    void Interrupt() override { FTarget.Interrupt(); }

    bool WaitDrained(int count) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, std::chrono::seconds(30), [&] { return FDrains >= count; });
    }

private:
    TPulsePcmSink& FTarget;
    std::mutex FLock;
    std::condition_variable FChanged;
    int FDrains = 0;
};

int PeakOf(const QByteArray& pcm) {
    int peak = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        const auto sample = static_cast<qint16>(static_cast<quint8>(pcm[i]) |
                                                (static_cast<quint8>(pcm[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

class PulseBeeper : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            << "PULSE_SERVER is not set: run the tests through scripts/test.sh, which starts the "
               "PulseAudio test server";
    }
};

} // namespace

TEST_F(PulseBeeper, PlaysTheEmergencySoundToTheEndOnTheDefaultOutput) {
    avtest::TMonitorRecorder monitor;
    ASSERT_TRUE(monitor.Start()) << "parec cannot record the sink aircheck's monitor";
    TPulsePcmSink sink;
    auto observed = std::make_unique<TObservedSink>(sink);
    TObservedSink& drains = *observed;
    {
        TbtBeeper beeper(std::make_unique<TSynthToneOutput>(std::move(observed)));
        beeper.SetDefaultSound(psEmergency);
        beeper.Beep();
        ASSERT_TRUE(drains.WaitDrained(1));
        EXPECT_EQ(sink.LastError(), 0) << "PulseAudio at " << qgetenv("PULSE_SERVER").toStdString()
                                       << ": " << pa_strerror(sink.LastError());
        // 1.6 s at 48000 Hz, all of it played.
        EXPECT_EQ(sink.SamplesWritten(), 76800);
        EXPECT_EQ(sink.SamplesDrained(), 76800);
        // A second alarm connects again and plays as well.
        beeper.PlayPreset(psOK);
        ASSERT_TRUE(drains.WaitDrained(2));
        EXPECT_EQ(sink.LastError(), 0);
        EXPECT_EQ(sink.SamplesDrained(), 76800 + 14400);
    }
    // What was played reached the sink: its monitor heard tones near their synthesised peak.
    EXPECT_GT(PeakOf(monitor.Stop()), ToneAmplitude / 2);
}

TEST_F(PulseBeeper, AnUnreachableServerLeavesTheToneUnheardWithoutHanging) {
    const QByteArray server = qgetenv("PULSE_SERVER");
    QTemporaryDir dir;
    qputenv("PULSE_SERVER", "unix:" + dir.filePath(QStringLiteral("none")).toUtf8());
    {
        TPulsePcmSink sink;
        const std::vector<qint16> tone = SynthesiseTone({440, 100}, sink.SampleRate());
        sink.Write(tone);
        sink.Write(tone); // silent until the next drain: one attempt per alarm
        sink.Drain();
        EXPECT_NE(sink.LastError(), 0);
        EXPECT_EQ(sink.SamplesWritten(), 0);
        EXPECT_EQ(sink.SamplesDrained(), 0);
    }
    qputenv("PULSE_SERVER", server);
}
