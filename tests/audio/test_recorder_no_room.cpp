// The recorder when a drive runs out of room: the record is stored, recording waits, asks the
// drives every 5 s and starts again by itself as soon as both have room.
#include "SyntheticRecorderFixture.h"

#include "audio/wave/WaveFileStream.h"
#include "support/SmallDisk.h"

using namespace av;

namespace {

// Start of the Info event written when recording resumes after a wait for room; the test below
// expects it followed by the length of the pause in seconds.
const QString ResumedPrefix = QStringLiteral("Место на диске появилось, запись возобновлена");

class RecorderNoRoom : public avtest::TSyntheticRecorderTest {
protected:
    void AddHooks(TRecorderHooks& hooks) override {
        // Both hooks answer from Room, so the test decides when there is room; the flag passed to
        // CheckRecordSpace is ignored.
        hooks.CheckRecordSpace = [this](bool) { return Room; };
        // Only these quiet checks during a wait count in Asked, so it shows how often the wait
        // asks.
        hooks.HasRoomToRecord = [this] {
            ++Asked;
            return Room;
        };
    }

    bool Room = true;
    int Asked = 0; // quiet checks while waiting for room
};

} // namespace

// Timeline: the stop comes at 2 s. Asked is 0 four seconds later and 1 two seconds after that, so
// the first question is 5 s after the stop. After 60 s there have been questions at 5, 10 … 60 s,
// which makes 12. The 13th, at 65 s, finds room, and 65 is the pause the Info event reports.
TEST_F(RecorderNoRoom, AStopForRoomAsksEveryFiveSecondsAndResumesWhenThereIsRoom) {
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    Run(2000);
    Room = false;
    Recorder->StopForNoRoom();
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_TRUE(Recorder->IsWaitingForRoom());
    ASSERT_EQ(Finished.size(), 1u) << "the record so far is stored";

    Run(4000);
    EXPECT_EQ(Asked, 0) << "the first question comes 5 s after the stop";
    Run(2000);
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(Recorder->IsRecording());
    Run(54000);
    EXPECT_EQ(Asked, 12) << "once every 5 s for a minute";

    Room = true;
    Run(5000);
    EXPECT_EQ(Asked, 13);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_FALSE(Recorder->IsResuming());
    const QStringList info = EventTexts(TEventKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0], ResumedPrefix + QStringLiteral(" после перерыва 65 сек."));
    EXPECT_TRUE(EventTexts(TEventKind::Error).isEmpty()) << "the space check reports the stop";
}

// Room that returns soon after the stop (retention freed some, a file was deleted) is seen at
// the next question, not a minute later.
TEST_F(RecorderNoRoom, RoomBackAfterThreeSecondsResumesWithinSix) {
    // With viaStop false, Room is false from the start, so the start itself is refused and waits.
    // Either way room returns 3 s into the wait and is seen by the question at 5 s.
    for (const bool viaStop : {true, false}) {
        SCOPED_TRACE(viaStop ? "stopped for room" : "a start refused for room");
        Room = viaStop;
        Recorder->StartRecording(false);
        if (viaStop) {
            ASSERT_TRUE(Recorder->IsRecording());
            Run(1000);
            Room = false;
            Recorder->StopForNoRoom();
        }
        ASSERT_TRUE(Recorder->IsWaitingForRoom());
        Run(3000);
        EXPECT_FALSE(Recorder->IsRecording());
        Room = true;
        Run(3000);
        EXPECT_TRUE(Recorder->IsRecording()) << "6 s after the stop";
        EXPECT_FALSE(Recorder->IsResuming());
        Recorder->StopRecording(false);
    }
    // Each of the two passes resumes once, so there are exactly two Info events.
    EXPECT_EQ(EventTexts(TEventKind::Info).size(), 2) << "one resumption each";
}

// Asked is shared by both passes and stays 0 through each 61 s run, so the operator's stop must
// end the wait and not just the record.
TEST_F(RecorderNoRoom, ARefusedStartWaitsForRoomUntilTheOperatorStops) {
    Room = false;
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic start" : "the operator's start");
        Recorder->StartRecording(automatic);
        EXPECT_FALSE(Recorder->IsRecording());
        EXPECT_TRUE(Recorder->IsWaitingForRoom());
        EXPECT_TRUE(TempWavs().isEmpty()) << "no empty WAV is left behind";
        Recorder->StopRecording(false);
        EXPECT_FALSE(Recorder->IsResuming());
        Run(61000);
        EXPECT_EQ(Asked, 0);
    }
}

// The clock starts near 10:00:30, so the 120 s run reaches about 10:02:31, past the listed stop.
// Room that returns after that must not restart recording.
TEST_F(RecorderNoRoom, AListedStopTimeEndsTheWait) {
    StopTimes.Add(EncodeTime(10, 2, 0));
    Recorder->ComputeNextStop();
    Recorder->StartRecording(false);
    Run(1000);
    Room = false;
    Recorder->StopForNoRoom();
    Run(120000); // past 10:02:00, where the schedule would have stopped the record anyway
    EXPECT_FALSE(Recorder->IsResuming());
    Room = true;
    Run(61000);
    EXPECT_FALSE(Recorder->IsRecording());
}

// 44100 Hz 16-bit stereo is 176400 bytes a second, so the 256 KB drive (262144 bytes) fills after
// about 1.49 s of sound.
TEST_F(RecorderNoRoom, AFullDiskStopsTheRecordAtTheLastWholeFrameAndRecordingResumes) {
    Options.SetInMonoBox_ItemIndex(1); // stereo: 4 bytes a frame
    QDir().mkpath(Settings->RecordTempFolder());
    const avtest::TSmallDisk drive(Settings->RecordTempFolder(), 256);
    AVTEST_NEED_SMALL_DISK(drive);
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    Run(5000); // 256 KB holds about 1.5 s of 44100 Hz 16-bit stereo
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_TRUE(Recorder->IsWaitingForRoom());
    ASSERT_EQ(Finished.size(), 1u);

    const TCurrentRecord& stored = *Finished[0];
    qint64 data = 0;
    {
        TWaveFileStream wav(stored.WavFile, TWaveFileMode::OpenRead);
        wav.BeginRead();
        data = wav.GetDataSize();
    }
    // More than a second of sound was kept before the drive filled.
    EXPECT_GT(data, 176400);
    EXPECT_EQ(data % 4, 0) << "the sound ends on a whole frame";
    // The 46 bytes are the WAV header, so the file holds the header and the sound data and nothing
    // more.
    EXPECT_EQ(QFileInfo(stored.WavFile).size(), 46 + data) << "nothing follows the sound";
    EXPECT_NEAR(DaysToSeconds(stored.Stop - stored.Start), static_cast<double>(data) / 176400,
                0.001)
        << "the record ends where its sound ends";
    const QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("No space left on device")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(stored.WavFile)) << errors[0].toStdString();

    // The WAV is moved off the drive: at the next question recording starts again.
    QFile::remove(stored.WavFile);
    // Polls in 100 ms steps for up to 70 s and stops as soon as recording runs again, so no later
    // sound is produced.
    for (int ms = 0; ms < 70000 && !Recorder->IsRecording(); ms += 100)
        Run(100);
    EXPECT_TRUE(Recorder->IsRecording());
    // The resumed record is still open, so it has not been added to Finished yet.
    EXPECT_EQ(Finished.size(), 1u);
    EXPECT_EQ(EventTexts(TEventKind::Info).size(), 1);
    Recorder->StopRecording(false);
}
