#include "SyntheticRecorderFixture.h"

#include <QFile>

using namespace av;

namespace {

// A recorder over the synthetic capture backend, driven tick by tick with the test clock:
// every 100 ms the backend produces 100 ms of a counting pattern and the capture delivers it.
// Reported errors are kept for the test to look at.
class RecorderTest : public avtest::TSyntheticRecorderTest {
protected:
    void AddHooks(TRecorderHooks& hooks) override {
        hooks.ReportError = [this](const QString& message) { Errors.append(message); };
    }

    // The recorder made again over a backend that lists these devices.
    void Make(QList<TDSDevice> devices) {
        InitialDevices = std::move(devices);
        SetUpRecorder();
    }

    QStringList Errors;
};

} // namespace

TEST_F(RecorderTest, ContinuousCutsLoseNoSound) {
    Options.SetLengthBox_ItemIndex(0); // 1 minute, aligned to the minute
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(TimeText(Recorder->CurrentRecord()->Stop), QStringLiteral("10:01:00"));
    Run(150000);
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 4u);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();

    const char* const ends[] = {"10:01:00", "10:02:00", "10:03:00", "10:03:00"};
    QByteArray all;
    for (std::size_t i = 0; i < Finished.size(); ++i) {
        const TCurrentRecord& record = *Finished[i];
        if (i + 1 < Finished.size()) {
            EXPECT_EQ(TimeText(record.Stop), QString::fromLatin1(ends[i])) << i;
        }
        const QByteArray data = WavData(record.WavFile);
        if (!all.isEmpty() && !data.isEmpty()) {
            EXPECT_EQ(static_cast<unsigned char>(data.front()),
                      static_cast<unsigned char>(all.back() + 1))
                << "a gap or an overlap at cut " << i;
        }
        all += data;
    }
    // Every byte produced while recording is in exactly one file, in order.
    EXPECT_EQ(all.size(), Backend->Produced());
    for (qsizetype i = 0; i < all.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(all[i]), static_cast<unsigned char>(i)) << i;

    const QStringList starts = EventTexts(TEventKind::BlockStart);
    const QStringList stops = EventTexts(TEventKind::BlockStop);
    EXPECT_EQ(starts.size(), 4);
    EXPECT_EQ(stops.size(), 4);
    EXPECT_TRUE(
        starts[0].startsWith(QStringLiteral("Начало нового блока. 02.03.2026 10:00:30 - 10:01:00")))
        << starts[0].toStdString();
    // Each cut writes the stop of the old block before the start of the new one.
    const QList<TEventLine> events = DayEvents();
    for (qsizetype i = 1; i + 2 < events.size(); ++i) {
        if (events[i].Kind == TEventKind::BlockStop) {
            EXPECT_EQ(events[i + 1].Kind, TEventKind::BlockStart) << i;
        }
    }
}

TEST_F(RecorderTest, ListedStopTimeEndsRecordingUntilTheNextStart) {
    StopTimes.Add(EncodeTime(10, 1, 0));
    StartTimes.Add(EncodeTime(10, 2, 0));
    Recorder->StartRecording(false);
    Run(35000); // 10:01:05
    EXPECT_FALSE(Recorder->IsRecording());
    ASSERT_EQ(Finished.size(), 1u);
    EXPECT_EQ(TimeText(Finished[0]->Stop), QStringLiteral("10:01:00"));
    EXPECT_TRUE(SameMoment(Recorder->NextStart(), EncodeDateTime(2026, 3, 2, 10, 2, 0)));
    Run(60000); // past 10:02:00: the start time starts the next record
    EXPECT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(TimeText(Recorder->CurrentRecord()->Start), QStringLiteral("10:02:00"));
}

TEST_F(RecorderTest, RecordsOfTheSameSecondGetDistinctFiles) {
    Recorder->StartRecording(false);
    const QString first = Recorder->CurrentRecord()->WavFile;
    Clock->AdvanceMs(300);
    Recorder->StartRecording(false); // ends the first, starts a second in the same second
    ASSERT_TRUE(Recorder->IsRecording());
    const QString second = Recorder->CurrentRecord()->WavFile;
    EXPECT_TRUE(first.endsWith(QStringLiteral("20260302-100030.wav"))) << first.toStdString();
    EXPECT_TRUE(second.endsWith(QStringLiteral("20260302-100030-1.wav"))) << second.toStdString();
    EXPECT_TRUE(QFile::exists(first));
}

TEST_F(RecorderTest, StartFailuresLeaveNoRecordAndNoFile) {
    // No capture device: the server runs but has no source.
    Make({});
    Recorder->StartRecording(true);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_EQ(EventTexts(TEventKind::Error),
              QStringList({QStringLiteral("Не найдено устройств для записи. У звукового сервера "
                                          "нет устройств записи.")}));

    // A format index outside its list.
    Make(TSyntheticCaptureBackend::DefaultDevices());
    Options.SetInFreqBox_ItemIndex(9);
    Recorder->StartRecording(false);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_EQ(Errors, QStringList({QStringLiteral("Unknown frequency")}));
    Options.SetInFreqBox_ItemIndex(4);

    // The device is busy.
    Backend->FailNext(TSyntheticCaptureBackend::TStep::OpenStream, DSResult::DSERR_ALLOCATED,
                      QStringLiteral("Device or resource busy"));
    Recorder->StartRecording(false);
    EXPECT_FALSE(Recorder->IsRecording());
    const QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains(QStringLiteral("Device or resource busy")))
        << errors[1].toStdString();
    EXPECT_TRUE(TempWavs().isEmpty()) << TempWavs().join(u' ').toStdString();
    EXPECT_TRUE(Finished.empty());

    // The next start works and records at 48000 samples per second.
    Recorder->StartRecording(false);
    EXPECT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(Backend->StreamFormat().SamplesPerSec, 48000);
}

TEST_F(RecorderTest, BlockModeFollowsTheBlocks) {
    Options.SetGroup_RecordMode_ItemIndex(1);
    Clock->Set(EncodeDateTime(2026, 3, 2, 8, 59, 59));
    TLogBlock morning;
    morning.Name = QStringLiteral("Утро");
    morning.StartTime = EncodeTime(9, 0, 0);
    morning.Duration = EncodeTime(1, 0, 0);
    TLogBlock late = morning;
    late.Name = QStringLiteral("День");
    late.StartTime = EncodeTime(10, 0, 0);
    late.AutoDelete = true;
    Blocks.Add(morning);
    Blocks.Add(late);
    Recorder->ComputeNextStart();
    EXPECT_TRUE(Recorder->NextStartText().endsWith(QStringLiteral("09:00:00 [Утро]")))
        << Recorder->NextStartText().toStdString();

    // No block covers a manual start at 08:59:59: the warning, no record.
    Recorder->StartRecording(false);
    EXPECT_FALSE(Recorder->IsRecording());
    EXPECT_EQ(Prompter.Texts,
              QStringList({QStringLiteral("На данное время не найдено активных блоков!")}));

    Run(1000);
    ASSERT_TRUE(Recorder->IsRecording())
        << Recorder->NextStartText().toStdString() << " / " << Errors.join(u' ').toStdString();
    EXPECT_EQ(Recorder->CurrentRecord()->Description, QStringLiteral("Утро"));
    Run(3600000); // to 10:00:00: the first block ends
    ASSERT_EQ(Finished.size(), 1u);
    EXPECT_EQ(TimeText(Finished[0]->Stop), QStringLiteral("10:00:00"));
    // The next block begins where this one ends: it starts in the same tick, on the same
    // capture, so no sound falls between them.
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(Recorder->CurrentRecord()->Description, QStringLiteral("День"));
    EXPECT_TRUE(SameMoment(Recorder->CurrentRecord()->Start, EncodeDateTime(2026, 3, 2, 10, 0, 0)));
}

// An auto-delete block is removed once it has been recorded to its end; a close (an automatic
// stop) in the middle keeps it, so that a restart records the rest of it.
TEST_F(RecorderTest, AnAutoDeleteBlockGoesOnlyOnceItHasEnded) {
    Options.SetGroup_RecordMode_ItemIndex(1);
    Clock->Set(EncodeDateTime(2026, 3, 2, 9, 0, 0));
    TLogBlock block;
    block.Name = QStringLiteral("Разовый");
    block.StartTime = EncodeTime(9, 0, 0);
    block.Duration = EncodeTime(0, 1, 0);
    block.AutoDelete = true;
    Blocks.Add(block);
    Recorder->ComputeNextStart();

    Recorder->StartRecording(true);
    ASSERT_TRUE(Recorder->IsRecording());
    Run(20000);
    Recorder->StopRecording(true); // as closing stops it, at 09:00:20
    ASSERT_EQ(Finished.size(), 1u);
    EXPECT_TRUE(Removed.isEmpty()) << "40 s of the block are still to come";

    // The restart finds the block again and records its rest.
    Recorder->StartRecording(true);
    ASSERT_TRUE(Recorder->IsRecording());
    EXPECT_EQ(Recorder->CurrentRecord()->Description, QStringLiteral("Разовый"));
    Run(41000);
    EXPECT_FALSE(Recorder->IsRecording());
    ASSERT_EQ(Finished.size(), 2u);
    EXPECT_EQ(TimeText(Finished[1]->Stop), QStringLiteral("09:01:00"));
    EXPECT_EQ(Removed, QStringList{QStringLiteral("Разовый")}) << "recorded to its end";
}

TEST_F(RecorderTest, OverrunIsReportedWithTheSoundLost) {
    Recorder->StartRecording(false);
    Backend->Produce(32000); // more than the 30-second ring holds, with nobody reading
    Recorder->Capture().Poll();
    const QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Потеря звука"))) << errors[0].toStdString();
}
