// A recorder that did not run at all (a stopped process, a paused machine) while the sound
// server held what it could: the held sound keeps its place, only the sound the server dropped
// becomes silence, and the event names the recorder's stall, not the server or the buffer.
#include "SyntheticRecorderFixture.h"

using namespace av;

namespace {

class RecorderStall : public avtest::TSyntheticRecorderTest {
protected:
    void SetUp() override {
        Options.SetInFreqBox_ItemIndex(4); // 48000 Hz
        Options.SetInMonoBox_ItemIndex(1); // stereo, 16 bit: 192000 bytes a second
        TSyntheticRecorderTest::SetUp();
    }

    static qint64 Bytes(qint64 ms) { return ms * 192; }

    // Nothing runs for ms; the server hands over the oldest heldMs it kept and dropped the rest.
    // The capture looks again at once, as its timer does when the process goes on.
    void Freeze(int ms, int heldMs) {
        Clock->AdvanceMs(ms);
        SteadyMs += ms;
        Backend->Produce(heldMs);
        Backend->Drop(ms - heldMs);
        Recorder->Capture().Poll();
        Recorder->WaitUntilWritten();
        Recorder->RecTimerTick();
    }

    // Ticks of 100 ms in which the capture looks twice, as its 50 ms timer does: a backlog is
    // worked off.
    void RunAndCatchUp(int ms) {
        for (int t = 0; t < ms; t += 100) {
            Clock->AdvanceMs(100);
            SteadyMs += 100;
            Backend->Produce(100);
            Recorder->Capture().Poll();
            Recorder->Capture().Poll();
            Recorder->WaitUntilWritten();
            Recorder->RecTimerTick();
        }
    }

    // Every byte outside [silenceFrom, silenceFrom + silence) is the source's byte of the same
    // stream position: nothing lost, doubled or moved.
    static void ExpectInPlace(const QByteArray& data, qint64 silenceFrom, qint64 silence) {
        for (qsizetype i = 0; i < data.size(); ++i) {
            const bool silent = i >= silenceFrom && i < silenceFrom + silence;
            ASSERT_EQ(static_cast<unsigned char>(data[i]),
                      silent ? 0 : static_cast<unsigned char>(i & 0xFF))
                << i << (silent ? " (silence)" : " (sound)");
        }
    }
};

} // namespace

TEST_F(RecorderStall, AStallLongerThanTheServerHoldsFillsOnlyTheSoundItDropped) {
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    Run(3000);
    const qint64 before = Backend->Produced();

    Freeze(40000, 20000);
    RunAndCatchUp(25000);
    ASSERT_TRUE(Recorder->IsRecording()) << "the stall is no lost capture";
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 1u);

    // The 40 s hold exactly 40 s: the 20 s the server kept where they were made, then 20 s of
    // silence for what it dropped; the sound after the stall is in step with the clock again.
    const QByteArray data = WavData(Finished[0]->WavFile);
    EXPECT_EQ(data.size(), Backend->Produced());
    ExpectInPlace(data, before + Bytes(20000), Bytes(20000));

    const QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("Пропуск звука: программа записи не работала 40.0 сек.; "
                                        "звук сверх сохранённого потерян, вставлена тишина "
                                        "20000 мс."));
    EXPECT_TRUE(EventTexts(TEventKind::Info).filter(QStringLiteral("не работала")).isEmpty());
}

TEST_F(RecorderStall, AStallTheServerHeldLosesNothing) {
    Recorder->StartRecording(false);
    Run(3000);

    Freeze(15000, 15000);
    RunAndCatchUp(20000);
    ASSERT_TRUE(Recorder->IsRecording());
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 1u);

    const QByteArray data = WavData(Finished[0]->WavFile);
    EXPECT_EQ(data.size(), Backend->Produced());
    ExpectInPlace(data, 0, 0);
    EXPECT_TRUE(EventTexts(TEventKind::Error).isEmpty())
        << EventTexts(TEventKind::Error).join(u'\n').toStdString();
    const QStringList stalls = EventTexts(TEventKind::Info).filter(QStringLiteral("не работала"));
    ASSERT_EQ(stalls.size(), 1);
    EXPECT_EQ(stalls[0], QStringLiteral("Программа записи не работала 15.0 сек.; звук за это "
                                        "время сохранён, потерь нет."));
}
