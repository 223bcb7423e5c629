// The schedule against late ticks, clock steps and failed starts: listed stops fire however late
// the tick, files follow the wall clock's grid in both hours of a repeated hour and never run
// past their length, and an automatic start that fails is tried again until it succeeds.
#include "SyntheticRecorderFixture.h"

#include "audio/wave/WaveFileStream.h"

#include <set>

using namespace av;

namespace {

class RecorderClock : public avtest::TSyntheticRecorderTest {
protected:
    void SetUp() override {
        Options.SetLengthBox_ItemIndex(0); // 1-minute files
        TSyntheticRecorderTest::SetUp();
    }

    // One tick that comes late: the clock moves on by ms at once.
    void LateTick(int ms) {
        Clock->AdvanceMs(ms);
        SteadyMs += ms;
        Backend->Produce(ms);
        Recorder->Capture().Poll();
        Recorder->RecTimerTick();
    }

    // The wall clock is stepped to the moment; the steady clock and the sound go on.
    void StepClockTo(TDateTime moment) {
        Clock->Set(moment);
        Run(100);
    }

    static double WavSeconds(const QString& path) {
        TWaveFileStream wav(path, TWaveFileMode::OpenRead);
        wav.BeginRead();
        return static_cast<double>(wav.GetDataSize()) / wav.Format().AvgBytesPerSec;
    }
};

} // namespace

TEST_F(RecorderClock, AStopPassedDuringALateTickStillStopsRecording) {
    StopTimes.Add(EncodeTime(10, 2, 0));
    Recorder->StartRecording(false);
    while (Clock->Now() < EncodeDateTime(2026, 3, 2, 10, 1, 59, 500))
        Run(100);
    ASSERT_TRUE(Recorder->IsRecording());
    LateTick(1700); // the process was frozen across 10:02:00
    EXPECT_FALSE(Recorder->IsRecording()) << "the listed stop was passed";
    EXPECT_EQ(Recorder->NextStart(), NoDateTime);
    Run(5000);
    EXPECT_FALSE(Recorder->IsRecording());
}

TEST_F(RecorderClock, SpringForwardFiresTheStopAndStartOfTheMissingHourAtTheChange) {
    Clock->Set(EncodeDateTime(2026, 3, 29, 1, 59, 0));
    StopTimes.Add(EncodeTime(2, 30, 0));
    Recorder->ComputeNextStop();
    Recorder->StartRecording(false);
    Run(59900);
    StepClockTo(EncodeDateTime(2026, 3, 29, 3, 0, 0)); // 02:00 is 03:00
    EXPECT_FALSE(Recorder->IsRecording()) << "02:30 passed in the missing hour";
    ASSERT_EQ(Finished.size(), 1u);
    EXPECT_NEAR(DaysToSeconds(Finished[0]->Stop - Finished[0]->Start), 60, 0.2);

    // With a start after the stop in the same hour, recording goes on from the change.
    StartTimes.Add(EncodeTime(2, 45, 0));
    Clock->Set(EncodeDateTime(2026, 3, 30, 1, 59, 0));
    Recorder->ComputeNextStop();
    Recorder->StartRecording(false);
    Run(59900);
    StepClockTo(EncodeDateTime(2026, 3, 30, 3, 0, 0));
    EXPECT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(TimeText(Recorder->CurrentRecord()->Start), QStringLiteral("03:00:00"));
}

TEST_F(RecorderClock, FallBackCutsEveryMinuteOfBothHoursAndNoStopIsBeforeItsStart) {
    Clock->Set(EncodeDateTime(2026, 10, 25, 2, 57, 30));
    Recorder->StartRecording(false);
    while (Clock->Now() < EncodeDateTime(2026, 10, 25, 2, 59, 59, 900))
        Run(100);
    StepClockTo(EncodeDateTime(2026, 10, 25, 2, 0, 0)); // 03:00 is 02:00 again
    Run(180000);
    Recorder->StopRecording(false);

    ASSERT_GE(Finished.size(), 6u);
    std::set<QString> names;
    for (size_t i = 0; i + 1 < Finished.size(); ++i) {
        const TCurrentRecord& record = *Finished[i];
        SCOPED_TRACE(record.WavFile.toStdString());
        EXPECT_GE(record.Stop, record.Start);
        const double seconds = WavSeconds(record.WavFile);
        EXPECT_LE(seconds, 61.0) << "no file runs an hour long";
        if (i > 0) {
            EXPECT_NEAR(seconds, 60.0, 0.15) << "whole minutes between grid points";
        }
        EXPECT_NEAR(DaysToSeconds(record.Stop - record.Start), seconds, 0.2);
        names.insert(record.WavFile);
    }
    EXPECT_EQ(names.size(), Finished.size() - 1) << "every file has a name of its own";
    EXPECT_EQ(TimeText(Finished[3]->Start), QStringLiteral("02:00:00"));
}

TEST_F(RecorderClock, AFailedAutomaticStartIsTriedAgainUntilItSucceeds) {
    // The recording folder cannot be made: a file sits where it belongs.
    const QString folder = Settings->RecordTempFolder();
    QDir().rmdir(folder);
    QDir().mkpath(QFileInfo(folder.chopped(1)).path());
    {
        QFile blocker(folder.chopped(1));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Recorder->StartRecording(true);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_TRUE(Recorder->IsResuming());
    Run(25000); // two more tries fail
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 1) << "one event per cause";

    QFile::remove(folder.chopped(1));
    Run(10000);
    EXPECT_TRUE(Recorder->IsRecording());
    EXPECT_FALSE(Recorder->IsResuming());
    EXPECT_EQ(Prompter.Texts.size(), 0) << "an automatic start asks nobody";
}

TEST_F(RecorderClock, BackToBackBlocksLoseNoSampleBetweenThem) {
    Options.SetGroup_RecordMode_ItemIndex(1);
    for (int minute : {1, 2}) {
        TLogBlock block;
        block.Name = QStringLiteral("Block %1").arg(minute);
        block.StartTime = EncodeTime(10, minute, 0);
        block.Duration = EncodeTime(0, 1, 0);
        Blocks.Add(block);
    }
    Recorder->ComputeNextStart();
    Run(150000); // 10:00:30 to 10:03:00
    ASSERT_EQ(Finished.size(), 2u);
    QByteArray joined;
    for (const auto& record : Finished) {
        QFile file(record->WavFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        joined += file.readAll().mid(46);
    }
    ASSERT_GT(joined.size(), 0);
    // The counting signal goes on from file to file without a gap or a repeat.
    const auto first = static_cast<unsigned char>(joined[0]);
    for (qsizetype i = 0; i < joined.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(joined[i]), static_cast<unsigned char>(first + i))
            << "at byte " << i;
}
