// The recorder's WAV writer thread: a main thread that is blocked costs no sound, cuts made
// while the capture delivers on its own thread lose and double nothing, and sound that did not
// arrive (a stalled source, an overrun ring) becomes silence of its length, so a record's
// length is the time it ran.
#include "SyntheticRecorderFixture.h"

#include "audio/wave/WaveFileStream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

using namespace av;

namespace {

const QString GapPrefix = QStringLiteral("Пропуск звука: устройство записи не давало звука ");
const QString OverrunPrefix = QStringLiteral("Потеря звука");

// Every byte of data is the counting pattern of the stream from byte start.
void ExpectCountingFrom(const QByteArray& data, qint64 start) {
    for (qsizetype i = 0; i < data.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(data[i]), static_cast<unsigned char>(start + i))
            << "byte " << i;
}

void ExpectSilence(const QByteArray& data, char silence) {
    for (qsizetype i = 0; i < data.size(); ++i)
        ASSERT_EQ(data[i], silence) << "byte " << i;
}

// A recorder over the real-time synthetic backend: the capture delivers on its timer's thread
// as in the program.
class RecorderRealTime : public ::testing::Test, protected avtest::TRecorderParts {
protected:
    RecorderRealTime() : TRecorderParts(TMsgButton::No) {}

    void SetUp() override {
        auto backend =
            std::make_unique<TSyntheticCaptureBackend>(TSyntheticCaptureBackend::TPace::RealTime);
        backend->SetSignal(TSyntheticCaptureBackend::TSignal::Counting);
        Backend = backend.get();
        Options.SetDevList_ItemIndex(0); // 44100 Hz, 16 bit, mono; continuous
        MakeRecorder(std::move(backend), [this](TRecorderHooks& hooks) {
            hooks.Chunk = [this](QBuffer& chunk) {
                if (QThread::currentThread() != QCoreApplication::instance()->thread())
                    LevelsOffMainThread = true;
                LevelBytes += chunk.size();
            };
        });
    }

    static void Pump(int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }

    QStringList Errors() const { return EventTexts(TEventKind::Error); }

    TSyntheticCaptureBackend* Backend = nullptr;
    qint64 LevelBytes = 0;
    bool LevelsOffMainThread = false;
};

} // namespace

TEST_F(RecorderRealTime, AMainThreadBlockedForEightSecondsLosesNothing) {
    constexpr qint64 ByteRate = 44100 * 2;
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    const QString wav = Recorder->CurrentRecord()->WavFile;

    QThread::sleep(8); // no event is handled meanwhile
    // Written while the main thread slept, not afterwards: all but the last moments are in the
    // file already (the old way had nothing of it).
    const qint64 produced = Backend->Produced();
    EXPECT_GE(produced, 7 * ByteRate);
    EXPECT_GE(QFileInfo(wav).size() - 46, produced - 2 * ByteRate);
    EXPECT_EQ(LevelBytes, 0) << "the levels wait for the main thread";

    Pump(300);
    EXPECT_GT(LevelBytes, 0);
    EXPECT_FALSE(LevelsOffMainThread);
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 1u);
    const QByteArray data = WavData(Finished[0]->WavFile);
    // Every sample of the whole time, in order: nothing lost, doubled or filled.
    EXPECT_GE(data.size(), produced);
    EXPECT_EQ(data.size() % 2, 0);
    ExpectCountingFrom(data, 0);
    {
        TWaveFileStream stream(Finished[0]->WavFile, TWaveFileMode::OpenRead);
        stream.BeginRead();
        EXPECT_EQ(stream.GetDataSize(), data.size()) << "the header has the sizes";
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(RecorderRealTime, CutsWhileTheCaptureDeliversLoseAndDoubleNothing) {
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    for (int cut = 0; cut < 4; ++cut) {
        Pump(400);
        Recorder->StartRecording(true); // an automatic start in continuous mode: a cut
        ASSERT_TRUE(Recorder->IsRecording()) << cut;
    }
    Pump(400);
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 5u);
    QByteArray all;
    for (const auto& record : Finished) {
        const QByteArray data = WavData(record->WavFile);
        EXPECT_GT(data.size(), 0) << record->WavFile.toStdString();
        all += data;
    }
    ExpectCountingFrom(all, 0);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

namespace {

// The manual recorder, polled twice a tick as the capture's timer does (every 50 ms for chunks
// of 100 ms), so a backlog is worked off.
class RecorderTimeline : public avtest::TSyntheticRecorderTest {
protected:
    void Tick(bool sound) {
        Clock->AdvanceMs(100);
        SteadyMs += 100;
        if (sound)
            Backend->Produce(100);
        Recorder->Capture().Poll();
        Recorder->Capture().Poll();
        Recorder->WaitUntilWritten();
        Recorder->RecTimerTick();
    }
    void Ticks(int ms, bool sound = true) {
        for (int t = 0; t < ms; t += 100)
            Tick(sound);
    }

    // Data bytes of the stored record against the time it ran.
    static qint64 ExpectedBytes(const TCurrentRecord& record, qint64 byteRate) {
        return std::llround(DaysToSeconds(record.Stop - record.Start) *
                            static_cast<double>(byteRate));
    }
};

} // namespace

TEST_F(RecorderTimeline, AStalledSourceIsFilledWithSilenceWhereItStopped) {
    const struct {
        int BitIndex;
        qint64 ByteRate;
        char Silence;
    } cases[] = {{1, 44100 * 2, '\0'}, {0, 44100, '\x80'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BitIndex == 1 ? "16 bit" : "8 bit");
        Options.SetInBitBox_ItemIndex(c.BitIndex);
        Finished.clear();
        const qsizetype errorsBefore = EventTexts(TEventKind::Error).size();
        Recorder->StartRecording(false);
        ASSERT_TRUE(Recorder->IsRecording());
        const qint64 before = Backend->Produced();
        Ticks(2000);
        Ticks(3000, false); // the source is suspended for 3 s
        Ticks(3000);
        Recorder->StopRecording(false);
        ASSERT_EQ(Finished.size(), 1u);

        const QByteArray data = WavData(Finished[0]->WavFile);
        EXPECT_EQ(data.size(), ExpectedBytes(*Finished[0], c.ByteRate))
            << "the file is as long as the time passed";
        ASSERT_EQ(data.size(), 8 * c.ByteRate);
        ExpectCountingFrom(data.left(2 * c.ByteRate), before);
        ExpectSilence(data.mid(2 * c.ByteRate, 3 * c.ByteRate), c.Silence);
        ExpectCountingFrom(data.mid(5 * c.ByteRate), before + 2 * c.ByteRate);

        const QStringList errors = EventTexts(TEventKind::Error).mid(errorsBefore);
        ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_EQ(errors[0], GapPrefix + QStringLiteral("3000 мс, вставлена тишина."));
    }
}

TEST_F(RecorderTimeline, SoundLostToAnOverrunIsReplacedBySilenceOfItsLength) {
    constexpr qint64 ByteRate = 44100 * 2;
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    Ticks(1000);
    // The delivery is held up for 32 s: more than the 30-second ring holds.
    for (int t = 0; t < 32000; t += 100) {
        Clock->AdvanceMs(100);
        SteadyMs += 100;
        Backend->Produce(100);
    }
    for (int i = 0; i < 400; ++i)
        Recorder->Capture().Poll();
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 1u);

    const QByteArray data = WavData(Finished[0]->WavFile);
    EXPECT_EQ(data.size(), ExpectedBytes(*Finished[0], ByteRate));
    ASSERT_EQ(data.size(), 33 * ByteRate);
    // The ring keeps all but one chunk of its 30 s: the oldest 2.1 s are lost.
    const qint64 lost = 2100 * ByteRate / 1000;
    ExpectCountingFrom(data.left(ByteRate), 0);
    ExpectSilence(data.mid(ByteRate, lost), '\0');
    ExpectCountingFrom(data.mid(ByteRate + lost), ByteRate + lost);

    const QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(OverrunPrefix)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("2100 мс"))) << errors[0].toStdString();
}
