// A whole day of schedule, run tick by tick with the test clock and the synthetic capture.
#include "SyntheticRecorderFixture.h"

#include "support/Blocks.h"
#include "time/LocaleFormat.h"

using namespace av;

namespace {

class SimulatedDayTest : public avtest::TSyntheticRecorderTest {
protected:
    SimulatedDayTest() : TSyntheticRecorderTest(EncodeDateTime(2026, 3, 2, 0, 7, 31)) {
        Prompter.Fallback = TMsgButton::No;
        // A second of sound a minute: the watchdog keeps the real clock, under which a minute
        // of ticks passes in far less than its 5 seconds.
        TickedSteadyClock = false;
    }

    void PrepareBackend(TSyntheticCaptureBackend& backend) override {
        backend.SetSignal(TSyntheticCaptureBackend::TSignal::Sine);
        Options.SetInFreqBox_ItemIndex(0); // 16000 Hz, 8 bit, mono: a small day on disk
        Options.SetInBitBox_ItemIndex(0);
    }

    void AddHooks(TRecorderHooks& hooks) override {
        hooks.Finish = [this](std::unique_ptr<TCurrentRecord> record) {
            Files.append(FormatDateTime(QStringLiteral("dd hh:nn:ss"), record->Start) +
                         QStringLiteral(" - ") +
                         FormatDateTime(QStringLiteral("dd hh:nn:ss"), record->Stop) +
                         (record->Description.isEmpty() ? QString() : u' ' + record->Description));
        };
    }

    // Runs the 100 ms ticks until the moment; one second of sound arrives every minute.
    void RunUntil(TDateTime end) {
        for (int tick = 0; Clock->Now() < end; ++tick) {
            Clock->AdvanceMs(100);
            if (tick % 600 == 0)
                Backend->Produce(1000);
            Recorder->Capture().Poll();
            Recorder->RecTimerTick();
        }
    }

    QStringList Files;
};

} // namespace

TEST_F(SimulatedDayTest, ContinuousQuarterHoursWithAStopAndAStartTime) {
    Options.SetLengthBox_ItemIndex(3); // 15 minutes, aligned
    StopTimes.Add(EncodeTime(12, 0, 0));
    StartTimes.Add(EncodeTime(13, 0, 0));
    Recorder->StartRecording(false); // 00:07:31
    RunUntil(EncodeDateTime(2026, 3, 3, 0, 20, 0));

    QStringList expected;
    // Started by hand at 00:07:31.0; the first second of sound, delivered at 00:07:31.1, was
    // captured from 00:07:30.1: the record starts with its first frame.
    expected << QStringLiteral("02 00:07:30 - 02 00:15:00");
    // Quarter hours up to the listed stop at noon, then nothing until the start at 13:00.
    for (int q = 1; q < 48; ++q)
        expected << QStringLiteral("02 %1:%2:00 - 02 %3:%4:00")
                        .arg(q / 4, 2, 10, QLatin1Char('0'))
                        .arg(q % 4 * 15, 2, 10, QLatin1Char('0'))
                        .arg((q + 1) / 4, 2, 10, QLatin1Char('0'))
                        .arg((q + 1) % 4 * 15, 2, 10, QLatin1Char('0'));
    for (int q = 52; q < 96; ++q) {
        const int next = q + 1;
        expected << QStringLiteral("02 %1:%2:00 - %3 %4:%5:00")
                        .arg(q / 4, 2, 10, QLatin1Char('0'))
                        .arg(q % 4 * 15, 2, 10, QLatin1Char('0'))
                        .arg(next == 96 ? QStringLiteral("03") : QStringLiteral("02"))
                        .arg(next / 4 % 24, 2, 10, QLatin1Char('0'))
                        .arg(next % 4 * 15, 2, 10, QLatin1Char('0'));
    }
    expected << QStringLiteral("03 00:00:00 - 03 00:15:00");
    EXPECT_EQ(Files, expected);
    EXPECT_TRUE(Recorder->IsRecording());
}

TEST_F(SimulatedDayTest, BlocksThatOverlapAndOneOverMidnight) {
    Options.SetGroup_RecordMode_ItemIndex(1);
    const auto block = [this](const char* name, int hour, int minute, int hours, int minutes) {
        Blocks.Add(avtest::Block({.Name = name,
                                  .Start = EncodeTime(hour, minute, 0),
                                  .Duration = EncodeTime(hours, minutes, 0)}));
    };
    block("Утро", 9, 0, 1, 0);
    block("Новости", 9, 30, 1, 0); // starts inside the morning block
    block("Ночь", 23, 30, 1, 0);   // runs over midnight
    Blocks.Sort();
    Recorder->ComputeNextStart();
    Recorder->ComputeNextStop();
    RunUntil(EncodeDateTime(2026, 3, 3, 9, 10, 0));
    EXPECT_EQ(Files, QStringList({
                         QStringLiteral("02 09:00:00 - 02 09:30:00 Утро"),
                         QStringLiteral("02 09:30:00 - 02 10:30:00 Новости"),
                         QStringLiteral("02 23:30:00 - 03 00:30:00 Ночь"),
                     }));
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(Recorder->CurrentRecord()->Description, QStringLiteral("Утро"));
}
