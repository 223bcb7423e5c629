// The silence detector, the no-signal panel and the per-chunk monitor, on the test clock.
#include "audio/monitor/SignalMonitor.h"

#include "language/Lang.h"
#include "options/Options.h"
#include "support/TestSupport.h"
#include "time/Clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace av;

namespace {

using TState = TSilenceDetector::TState;

const TDateTime Noon = EncodeDateTime(2024, 3, 10, 12, 0, 0);

// Outputs and events in the order they happened.
class TRecorder final : public TSignalOutputs {
public:
    void SignalLossOutput() override { Calls << QStringLiteral("loss output"); }
    void SignalReturnOutput() override { Calls << QStringLiteral("return output"); }

    TEventWriter Writer() {
        return [this](TEventKind kind, const QString& text, bool showDialog) {
            if (Throw)
                throw std::runtime_error("event log not writable");
            Calls << EventKindName(kind) + QStringLiteral(": ") + text +
                         (showDialog ? QStringLiteral(" (dialog)") : QString());
        };
    }

    QStringList Calls;
    bool Throw = false;
};

QString Found(const QString& duration) {
    return QStringLiteral("SignalIn: Cигнал найден! Время отсутсвия сигнала: ") + duration +
           QStringLiteral(".");
}

const QString Lost = QStringLiteral("SignalOut: Отсутствие сигнала!");

// The detector fed once per 100 ms chunk on the test clock and a steady clock of its own.
class Detector : public ::testing::Test {
protected:
    // Feeds a chunk of the given level at the clocks' time, then advances both by 100 ms.
    void Chunk(double level) {
        Detect.Check(level, Settings, Clock().Now(), SteadyMs);
        Advance(100);
    }
    void Advance(qint64 ms) {
        TestClock->AdvanceMs(ms);
        SteadyMs += ms;
    }
    void Chunks(int count, double level) {
        for (int i = 0; i < count; ++i)
            Chunk(level);
    }

    avtest::TLocaleGuard Locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    TScopedTestClock TestClock{Noon};
    qint64 SteadyMs = 7000;
    TRecorder Record;
    TSilenceDetector Detect{Record, Record.Writer()};
    TSilenceSettings Settings{true, -20.0, 1};
};

} // namespace

TEST_F(Detector, ALevelEqualToTheThresholdStartsNoSilenceButEndsNoLoss) {
    Chunk(-20.0);
    EXPECT_EQ(Detect.State(), TState::Watching);
    Chunk(-20.000001);
    EXPECT_EQ(Detect.State(), TState::SilenceUnderWay);
    Chunk(-20.0); // at the threshold: the silence is over
    EXPECT_EQ(Detect.State(), TState::Watching);
    EXPECT_EQ(Detect.SilenceStart(), 0.0);

    Chunks(13, -50.0);
    ASSERT_EQ(Detect.State(), TState::Lost);
    Chunks(5, -20.0); // at the threshold: still lost, nothing reported
    EXPECT_EQ(Detect.State(), TState::Lost);
    EXPECT_EQ(Record.Calls, QStringList({QStringLiteral("loss output"), Lost}));
    Chunk(-19.999999);
    EXPECT_EQ(Detect.State(), TState::Watching);
    EXPECT_EQ(Record.Calls.size(), 4);
}

TEST_F(Detector, TheLossComesOnlyStrictlyAfterTheSilenceTime) {
    struct TCase {
        int Seconds;
        int QuietChunksBeforeLoss; // chunks after the first silent one that pass without a loss
    };
    // 100 ms chunks: with 1 s the chunk exactly 1.0 s after the first silent one is not yet
    // enough; with 0 s the second silent chunk reports.
    for (const TCase& c : {TCase{0, 0}, TCase{1, 10}, TCase{3, 30}}) {
        SCOPED_TRACE(c.Seconds);
        TRecorder record;
        TSilenceDetector detector(record, record.Writer());
        const TSilenceSettings settings{true, -20.0, c.Seconds};
        TestClock->Set(Noon);
        detector.Check(-60, settings, Clock().Now(), SteadyMs);
        for (int i = 0; i < c.QuietChunksBeforeLoss; ++i) {
            Advance(100);
            detector.Check(-60, settings, Clock().Now(), SteadyMs);
        }
        EXPECT_EQ(detector.State(), TState::SilenceUnderWay);
        EXPECT_TRUE(record.Calls.isEmpty());
        Advance(100);
        detector.Check(-60, settings, Clock().Now(), SteadyMs);
        EXPECT_EQ(detector.State(), TState::Lost);
        EXPECT_EQ(detector.SilenceStart(), Noon);
        EXPECT_EQ(record.Calls, QStringList({QStringLiteral("loss output"), Lost}));
    }
}

TEST_F(Detector, TheReportedDurationCountsFromTheFirstSilentChunk) {
    Chunks(3, -10.0);
    const TDateTime firstSilent = Clock().Now();
    Chunks(425, -45.0); // 42.5 s of silence, lost after 1.1 s
    EXPECT_EQ(Detect.SilenceStart(), firstSilent);
    Chunk(-3.0);
    EXPECT_EQ(Record.Calls,
              QStringList({QStringLiteral("loss output"), Lost, QStringLiteral("return output"),
                           Found(QStringLiteral("00:00:42"))}));
    EXPECT_EQ(Detect.State(), TState::Watching);
    EXPECT_EQ(Detect.SilenceStart(), 0.0);
}

TEST_F(Detector, ALongSilenceReportsTheTimeOfDayPartOnly) {
    Chunk(-60);
    Chunks(12, -60);
    ASSERT_EQ(Detect.State(), TState::Lost);
    Advance(25 * 3600 * 1000 - 1300);
    Chunk(0);
    EXPECT_EQ(Record.Calls.last(), Found(QStringLiteral("01:00:00")));
}

TEST(SilenceDurationText, ShowsHoursMinutesSecondsOfTheDayPart) {
    const avtest::TLocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct TCase {
        double Seconds;
        const char* Text;
    };
    for (const TCase& c : {TCase{1.1, "00:00:01"}, TCase{42.5, "00:00:42"}, TCase{3661, "01:01:01"},
                           TCase{25 * 3600.0, "01:00:00"}, TCase{48 * 3600.0 + 5, "00:00:05"}}) {
        SCOPED_TRACE(c.Seconds);
        EXPECT_EQ(SilenceDurationText(c.Seconds / SecondsPerDay), QString::fromUtf8(c.Text));
    }
}

TEST_F(Detector, SwitchedOffItForgetsALossSilently) {
    Chunks(13, -60);
    ASSERT_EQ(Detect.State(), TState::Lost);
    Settings.Enabled = false;
    Chunk(-60);
    EXPECT_EQ(Detect.State(), TState::Watching);
    Settings.Enabled = true;
    Chunk(0);
    Chunk(-60);
    EXPECT_EQ(Detect.State(), TState::SilenceUnderWay);
    // No return output and no SignalIn event for the forgotten loss.
    EXPECT_EQ(Record.Calls, QStringList({QStringLiteral("loss output"), Lost}));
}

TEST_F(Detector, FrozenBetweenRecordsTheOldLossEndsWithTheNextRecord) {
    Chunks(13, -60); // first silent chunk at 12:00:00
    ASSERT_EQ(Detect.State(), TState::Lost);
    // The record stops: no chunks for an hour, nothing changes or is reported.
    Advance(3600 * 1000 - 1300);
    EXPECT_EQ(Detect.State(), TState::Lost);
    EXPECT_EQ(Record.Calls.size(), 2);
    // The next record's first loud chunk ends the loss, counted from the old silence start.
    Chunk(-1);
    EXPECT_EQ(Record.Calls.last(), Found(QStringLiteral("01:00:00")));
}

TEST_F(Detector, AWallClockStepDuringASilenceChangesNeitherTheLossNorItsLength) {
    // NTP or daylight saving sets the wall clock an hour back or forward while the silence
    // lasts: the loss still comes at the first chunk more than 3 s after the first silent chunk
    // on the steady clock, and the return reports the length the silence really had.
    struct TCase {
        const char* Name;
        int StepBeforeChunk; // the wall clock jumps just before this chunk
        int StepSeconds;
    };
    for (const TCase& c : {TCase{"back", 5, -3600}, TCase{"forward", 5, 3600},
                           TCase{"back at the second chunk", 1, -3600},
                           TCase{"forward just before the loss", 30, 3600}}) {
        SCOPED_TRACE(c.Name);
        TRecorder record;
        TSilenceDetector detector(record, record.Writer());
        const TSilenceSettings settings{true, -20.0, 3};
        TestClock->Set(Noon);
        const qint64 firstSilentMs = SteadyMs;
        int chunks = 0;
        while (detector.State() != TState::Lost && chunks < 100) {
            if (chunks == c.StepBeforeChunk)
                TestClock->AdvanceSeconds(c.StepSeconds);
            detector.Check(-60, settings, Clock().Now(), SteadyMs);
            ++chunks;
            Advance(100);
        }
        EXPECT_EQ(chunks, 32); // the chunk 3.1 s after the first silent one
        EXPECT_EQ(record.Calls, QStringList({QStringLiteral("loss output"), Lost}));
        // The operator reads when the silence began as the wall clock showed it then.
        EXPECT_EQ(detector.SilenceStart(),
                  c.StepBeforeChunk == 0 ? Noon + c.StepSeconds / SecondsPerDay : Noon);
        EXPECT_EQ(detector.SilenceStartMs(), firstSilentMs);
        Advance(firstSilentMs + 42000 - SteadyMs);
        detector.Check(-3, settings, Clock().Now(), SteadyMs);
        EXPECT_EQ(record.Calls.last(), Found(QStringLiteral("00:00:42")));
    }
}

TEST_F(Detector, TheOutputRunsBeforeTheEventIsWritten) {
    Record.Throw = true;
    Chunks(11, -60);
    EXPECT_THROW(Chunk(-60), std::runtime_error);
    // The loss counts as reported: it is not reported again.
    EXPECT_EQ(Detect.State(), TState::Lost);
    Record.Throw = false;
    Chunks(3, -60);
    EXPECT_EQ(Record.Calls, QStringList({QStringLiteral("loss output")}));
}

// ---- The no-signal panel ----------------------------------------------------------------------

TEST(SignalPanel, RaisesTheAlarmAtOnceAndAgainOnlyAfterMoreThanFiveSeconds) {
    TScopedTestClock clock(Noon);
    TSignalPanel panel;
    struct TTick {
        int OffsetMs;
        bool Beep;
    };
    // Ticks about once a second; 5.000 s after an alarm is not yet "more than 5 s".
    for (const TTick& t : {TTick{0, true}, TTick{1000, false}, TTick{4000, false},
                           TTick{5000, false}, TTick{5001, true}, TTick{6000, false},
                           TTick{10001, false}, TTick{10002, true}, TTick{16000, true}}) {
        SCOPED_TRACE(t.OffsetMs);
        clock->Set(Noon + t.OffsetMs / MsPerDay);
        const TSignalPanelView view = panel.Tick(true, true, true, Clock().Now(), t.OffsetMs);
        EXPECT_EQ(view.Beep, t.Beep);
        EXPECT_TRUE(view.Alarm);
        EXPECT_EQ(view.Caption, QStringLiteral("НЕТ СИГНАЛА"));
        if (t.Beep) {
            EXPECT_EQ(panel.LastNoSignalBeep(), Clock().Now());
        }
    }
}

TEST(SignalPanel, ClearsWhenNotRecordingOrTheSignalIsPresent) {
    TScopedTestClock clock(Noon);
    struct TCase {
        bool Recording;
        bool Missing;
    };
    for (const TCase& c : {TCase{false, true}, TCase{true, false}, TCase{false, false}}) {
        TSignalPanel panel;
        panel.Tick(true, true, true, Clock().Now(), 0);
        clock->AdvanceSeconds(1);
        const TSignalPanelView view = panel.Tick(c.Recording, c.Missing, true, Clock().Now(), 1000);
        EXPECT_FALSE(view.Alarm);
        EXPECT_TRUE(view.Caption.isEmpty());
        EXPECT_FALSE(view.Beep);
        EXPECT_EQ(panel.LastNoSignalBeep(), 0.0);
        // Once cleared, the next loss raises the alarm at its first tick.
        clock->AdvanceSeconds(1);
        EXPECT_TRUE(panel.Tick(true, true, true, Clock().Now(), 2000).Beep);
    }
}

TEST(SignalPanel, WithoutSoundItShowsTheAlarmButDoesNotBeep) {
    TScopedTestClock clock(Noon);
    TSignalPanel panel;
    const TSignalPanelView view = panel.Tick(true, true, false, Clock().Now(), 0);
    EXPECT_TRUE(view.Alarm);
    EXPECT_FALSE(view.Beep);
    EXPECT_EQ(panel.LastNoSignalBeep(), Noon);
}

TEST(SignalPanel, TheAlarmRepeatsOnTheSteadyClockWhateverTheWallClockDoes) {
    for (const int stepSeconds : {-3600, 3600}) {
        SCOPED_TRACE(stepSeconds);
        TScopedTestClock clock(Noon);
        TSignalPanel panel;
        QList<qint64> beeps;
        // Ticks once a second on both clocks; the wall clock jumps after the first alarm.
        for (qint64 steadyMs = 0; steadyMs <= 12000; steadyMs += 1000) {
            if (steadyMs == 1000)
                clock->AdvanceSeconds(stepSeconds);
            if (panel.Tick(true, true, true, Clock().Now(), steadyMs).Beep) {
                beeps.append(steadyMs);
                EXPECT_EQ(panel.LastNoSignalBeep(), Clock().Now());
            }
            clock->AdvanceSeconds(1);
        }
        EXPECT_EQ(beeps, QList<qint64>({0, 6000, 12000}));
    }
}

// ---- The per-chunk monitor ---------------------------------------------------------------------

namespace {

// 100 ms of 16-bit stereo at 8000 Hz with the given peak on both channels.
QByteArray StereoChunk(qint16 peak) {
    QByteArray bytes(800 * 4, '\0');
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 8) {
        bytes[i] = static_cast<char>(peak & 0xFF);
        bytes[i + 1] = static_cast<char>((peak >> 8) & 0xFF);
        bytes[i + 2] = bytes[i];
        bytes[i + 3] = bytes[i + 1];
    }
    return bytes;
}

class Monitor : public ::testing::Test {
protected:
    void SetUp() override {
        Options.SetNoSignal_Checked(true);
        Options.SetNoSignalDB_Value(-60);
        Options.SetNoSignalSec_Value(1);
        Watch.SetMonotonicClock([this] { return SteadyMs; });
    }
    bool Chunk(qint16 peak) {
        const bool measured = Watch.OnCaptureData(StereoChunk(peak), 16);
        Advance(100);
        return measured;
    }
    void Advance(qint64 ms) {
        TestClock->AdvanceMs(ms);
        SteadyMs += ms;
    }

    avtest::TLocaleGuard Locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    TScopedTestClock TestClock{Noon};
    qint64 SteadyMs = 0;
    TOptions Options;
    TRecorder Record;
    TSignalMonitor Watch{Options, Record, Record.Writer()};
};

} // namespace

TEST_F(Monitor, TheDetectorSeesTheMetersAveragedLevels) {
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Chunk(32767));
    EXPECT_GT(Watch.Meter().VolumeLeft(), -0.1);
    // Silence: the stored level sinks halfway each chunk, -45 then -68, so the silence starts
    // one chunk late (12:00:01.1) and is lost at the first chunk more than 1 s after that.
    const TDateTime firstSilentChunk = Clock().Now();
    Chunk(0);
    EXPECT_EQ(Watch.Detector().State(), TState::Watching);
    Chunk(0);
    EXPECT_NEAR(Watch.Detector().SilenceStart(), firstSilentChunk + 100 / MsPerDay, 1e-9);
    for (int i = 0; i < 10; ++i)
        Chunk(0);
    EXPECT_EQ(Watch.Detector().State(), TState::SilenceUnderWay);
    Chunk(0);
    EXPECT_EQ(Watch.Detector().State(), TState::Lost);
    EXPECT_NEAR(Watch.Meter().VolumeLeft(), -90.31, 0.05);
    // One loud chunk lifts the stored level to about -45, above -60: the signal is back.
    Chunk(32767);
    EXPECT_EQ(Record.Calls,
              QStringList({QStringLiteral("loss output"), Lost, QStringLiteral("return output"),
                           Found(QStringLiteral("00:00:01"))}));
}

TEST_F(Monitor, WithoutTheIndicatorMeterAndDetectorStandStill) {
    Chunk(0);
    Chunk(0);
    ASSERT_EQ(Watch.Detector().State(), TState::SilenceUnderWay);
    const double stored = Watch.Meter().VolumeLeft();
    Options.SetIndicate_Checked(false);
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(Chunk(0));
    EXPECT_EQ(Watch.Meter().VolumeLeft(), stored);
    EXPECT_EQ(Watch.Detector().State(), TState::SilenceUnderWay);
    EXPECT_TRUE(Record.Calls.isEmpty());
    // Shown again, the next silent chunk finds the old silence more than 1 s old.
    Options.SetIndicate_Checked(true);
    EXPECT_TRUE(Chunk(0));
    EXPECT_EQ(Watch.Detector().State(), TState::Lost);
}

TEST_F(Monitor, AFailingEventWriteIsSwallowed) {
    Record.Throw = true;
    bool measured = true;
    for (int i = 0; i < 14; ++i)
        EXPECT_NO_THROW(measured = Chunk(0));
    EXPECT_TRUE(measured);
    EXPECT_EQ(Watch.Detector().State(), TState::Lost);
    EXPECT_EQ(Record.Calls, QStringList({QStringLiteral("loss output")}));
}

TEST_F(Monitor, ThePanelRoutineReadsTheDetectorAndTheSoundOption) {
    Options.SetNoSignalSound_Checked(true);
    for (int i = 0; i < 14; ++i)
        Chunk(0);
    ASSERT_TRUE(Watch.Detector().SignalMissing());
    EXPECT_TRUE(Watch.ShowSignalState(true).Beep);
    Advance(1000);
    EXPECT_FALSE(Watch.ShowSignalState(true).Beep);
    EXPECT_TRUE(Watch.ShowSignalState(true).Alarm);
    // The record stopped: the panel clears though the loss stays open.
    EXPECT_FALSE(Watch.ShowSignalState(false).Alarm);
    EXPECT_TRUE(Watch.Detector().SignalMissing());
}

TEST_F(Monitor, AWallClockStepBackDuringASilenceNeitherDelaysTheLossNorSilencesTheAlarm) {
    Options.SetNoSignalSound_Checked(true);
    Chunk(0); // from no level the averaged level is silent at once: the silence starts
    ASSERT_EQ(Watch.Detector().State(), TState::SilenceUnderWay);
    TestClock->AdvanceSeconds(-3600);
    for (int i = 0; i < 10; ++i)
        Chunk(0);
    EXPECT_EQ(Watch.Detector().State(), TState::SilenceUnderWay);
    Chunk(0);
    EXPECT_EQ(Watch.Detector().State(), TState::Lost);
    EXPECT_EQ(Record.Calls, QStringList({QStringLiteral("loss output"), Lost}));
    // The panel's alarm, then the wall clock goes back once more: the alarm still repeats at the
    // first tick more than 5 s later.
    QList<qint64> beeps;
    for (int tick = 0; tick <= 6; ++tick) {
        if (tick == 1)
            TestClock->AdvanceSeconds(-3600);
        if (Watch.ShowSignalState(true).Beep)
            beeps.append(tick);
        Advance(1000);
    }
    EXPECT_EQ(beeps, QList<qint64>({0, 6}));
}
