// The recorder when the sound of a running record stops arriving (the sound server died, the
// device went away): the record is stored, the loss is written once per cause, and the record
// starts again when the sound returns.
#include "SyntheticRecorderFixture.h"

using namespace av;
using TStep = TSyntheticCaptureBackend::TStep;

namespace {

const QString LostPrefix = QStringLiteral("Нет звука с устройства записи ");

class RecorderCaptureLoss : public avtest::TSyntheticRecorderTest {};

} // namespace

TEST_F(RecorderCaptureLoss, SilenceStoresTheRecordReportsOnceAndResumesWhenSoundReturns) {
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    Run(3000);
    const qint64 recorded = Backend->Produced();

    Run(5000, false); // the device goes quiet; the watchdog fires at 5 s
    Run(200, false);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_TRUE(Recorder->IsResuming());
    ASSERT_EQ(Finished.size(), 1u);
    ExpectCounting(WavData(Finished[0]->WavFile), recorded);
    QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(LostPrefix + QStringLiteral("5 сек., запись прервана: ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("(no sound for 5 s)")))
        << errors[0].toStdString();
    // The loss is written before the end of the block it explains.
    const QList<TEventLine> events = DayEvents();
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events[events.size() - 2].Kind, TEventKind::Error);
    EXPECT_EQ(events.last().Kind, TEventKind::BlockStop);

    // The device stays quiet for a minute: the tries find the same cause and write nothing.
    Run(60000, false);
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 1);
    EXPECT_EQ(EventTexts(TEventKind::BlockStart).size(), 1);
    EXPECT_EQ(Finished.size(), 1u);
    EXPECT_EQ(TempWavs().size(), 1) << TempWavs().join(u' ').toStdString();
    EXPECT_TRUE(Recorder->IsResuming());

    // The sound returns: within one interval of tries the record runs again.
    Run(11000);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_FALSE(Recorder->IsResuming());
    const QStringList starts = EventTexts(TEventKind::BlockStart);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_TRUE(starts[1].startsWith(QStringLiteral("Начало нового блока.")))
        << starts[1].toStdString();
    Run(2000);
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 2u);
    const QByteArray resumed = WavData(Finished[1]->WavFile);
    EXPECT_GE(resumed.size(), Recorder->Capture().BufferSize() * 20);
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 1);
}

TEST_F(RecorderCaptureLoss, AFailedStreamIsReportedPerCauseUntilTheDeviceReturns) {
    Recorder->StartRecording(false);
    Run(2000);
    const qint64 recorded = Backend->Produced();
    Backend->FailStream(DSResult::DSERR_NODRIVER, QStringLiteral("Synthetic: server died"));
    Backend->FailAlways(TStep::OpenDevice, DSResult::DSERR_NODRIVER,
                        QStringLiteral("Synthetic: connection refused"));
    Run(300);
    EXPECT_FALSE(Recorder->IsRecording());
    ASSERT_EQ(Finished.size(), 1u);
    ExpectCounting(WavData(Finished[0]->WavFile), recorded);
    QStringList errors = EventTexts(TEventKind::Error);
    // The loss, then the first try's different cause.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], LostPrefix + QStringLiteral("0 сек., запись прервана: The sound server "
                                                     "(PulseAudio) or the device is not "
                                                     "available (Synthetic: server died)"));
    EXPECT_TRUE(errors[1].endsWith(QStringLiteral("(Synthetic: connection refused)")))
        << errors[1].toStdString();

    Run(60000); // the device stays gone: tries every 10 s, nothing new to say
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 2);

    Backend->FailAlways(TStep::OpenDevice, DSResult::DSERR_ALLOCATED,
                        QStringLiteral("Synthetic: device busy"));
    Run(30000); // a new cause is written once
    errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[2].startsWith(LostPrefix)) << errors[2].toStdString();
    EXPECT_TRUE(errors[2].endsWith(QStringLiteral("(Synthetic: device busy)")))
        << errors[2].toStdString();
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_EQ(Finished.size(), 1u);

    Backend->ClearFailures();
    Run(11000);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(EventTexts(TEventKind::BlockStart).size(), 2);
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 3);

    // Recovered: a new loss is news again. The server is back at once this time, so the
    // first try, at the next tick, resumes the record.
    Backend->FailStream(DSResult::DSERR_NODRIVER, QStringLiteral("Synthetic: server died"));
    Run(300);
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 4);
    ASSERT_EQ(Finished.size(), 2u);
    EXPECT_GT(WavData(Finished[1]->WavFile).size(), 0);
    EXPECT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(EventTexts(TEventKind::BlockStart).size(), 3);
}

TEST_F(RecorderCaptureLoss, TheOperatorsStopEndsResuming) {
    Recorder->StartRecording(false);
    Run(1000);
    Run(5500, false);
    ASSERT_TRUE(Recorder->IsResuming());
    Recorder->StopRecording(false);
    EXPECT_FALSE(Recorder->IsResuming());
    EXPECT_FALSE(Recorder->Capture().Active());
    Run(30000);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_EQ(Finished.size(), 1u);
    EXPECT_EQ(EventTexts(TEventKind::BlockStart).size(), 1);
}

TEST_F(RecorderCaptureLoss, AListedStopTimeEndsResuming) {
    StopTimes.Add(EncodeTime(10, 1, 0));
    Recorder->ComputeNextStop();
    Recorder->StartRecording(false);
    Run(1000);
    Run(6000, false); // lost at about 10:00:37
    ASSERT_TRUE(Recorder->IsResuming());
    Run(25000, false); // past 10:01:00
    EXPECT_FALSE(Recorder->IsResuming());
    EXPECT_FALSE(Recorder->Capture().Active());
    Run(20000);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_EQ(EventTexts(TEventKind::BlockStart).size(), 1);
}

TEST_F(RecorderCaptureLoss, ABlockIsResumedOnlyWithinItselfAndKeptUntilRecordedToItsEnd) {
    Options.SetGroup_RecordMode_ItemIndex(1);
    TLogBlock block;
    block.Name = QStringLiteral("Утро");
    block.StartTime = EncodeTime(10, 0, 0);
    block.Duration = EncodeTime(0, 2, 0);
    block.AutoDelete = true;
    Blocks.Add(block);
    Recorder->ComputeNextStart();
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    Run(1000);
    Run(6000, false);
    ASSERT_TRUE(Recorder->IsResuming());
    EXPECT_TRUE(Removed.isEmpty()) << "a block lost halfway is not done with";
    Run(2000);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(Recorder->CurrentRecord()->Description, QStringLiteral("Утро"));
    EXPECT_EQ(TimeText(Recorder->CurrentRecord()->Stop), QStringLiteral("10:02:00"));

    // Lost again, and the sound stays away past the block's end: resuming ends with it.
    Run(6000, false);
    ASSERT_TRUE(Recorder->IsResuming());
    Run(80000, false); // to about 10:02:05
    EXPECT_FALSE(Recorder->IsResuming());
    EXPECT_FALSE(Recorder->Capture().Active());
    Run(15000);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_EQ(Finished.size(), 2u);
    EXPECT_TRUE(Removed.isEmpty());
}
