// The player on the synthetic output, on a test clock: lengths, playing to the end with the
// position of what was heard, playing from a position, seeking, stopping and playing on, a
// refill that comes late, a file deleted while playing, a service that goes away, and which
// frames of the file the output got. No sound server is needed; each test runs in test time.
#include "SyntheticPlaybackFixture.h"

#include "audio/capture/DSResult.h"
#include "audio/playback/AudioReader.h"
#include "language/Lang.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

using namespace av;
using avtest::PlaysFrom;

namespace {

constexpr int Rate = 8000;
constexpr int FrameBytes = 4; // stereo 16-bit

qint64 Frames(qint64 ms) {
    return ms * Rate / 1000;
}

QString MakeMp3(const QString& wav, const QString& path) {
    const int code =
        QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"),
                                                   QStringLiteral("128"), wav, path});
    EXPECT_EQ(code, 0) << "lame is needed (Debian package lame)";
    return path;
}

// The played bytes hold the frames of the file from first on, count of them, then only
// silence (what the channel writes after the end while the end is being heard).
::testing::AssertionResult PlaysFromThenSilence(const QByteArray& pcm, qint64 first, qint64 count) {
    if (pcm.size() < count * FrameBytes)
        return ::testing::AssertionFailure()
               << pcm.size() / FrameBytes << " frames played, " << count << " expected";
    const ::testing::AssertionResult sound = PlaysFrom(pcm.left(count * FrameBytes), first, count);
    if (!sound)
        return sound;
    const QByteArray rest = pcm.mid(count * FrameBytes);
    if (rest.count('\0') != rest.size())
        return ::testing::AssertionFailure() << "sound after the end of the file";
    return ::testing::AssertionSuccess();
}

// What the player reported while it played, tick by tick.
struct TPlayLog {
    QList<qint64> Positions;
    qint64 Largest = 0;
    bool RanBackwards = false;
    bool AheadOfTime = false; // a position later than the sound the output can have played
};

} // namespace

class SyntheticPlayback : public avtest::SyntheticPlaybackTest {
protected:
    // Steps until the player stops by itself, logging every position it reports while playing.
    TPlayLog PlayToTheEnd(qint64 startMs = 0) {
        TPlayLog log;
        const qint64 began = Pacer.Elapsed();
        Pacer.RunUntil([&] {
            if (Player->State() != TDSPlayer::Playing)
                return true;
            const qint64 position = Player->Position();
            if (!log.Positions.isEmpty() && position < log.Positions.last())
                log.RanBackwards = true;
            if (position > startMs + Pacer.Elapsed() - began)
                log.AheadOfTime = true;
            log.Positions.append(position);
            log.Largest = std::max(log.Largest, position);
            return false;
        });
        return log;
    }
};

TEST_F(SyntheticPlayback, OpensAWavWithItsExactLengthAndAnMp3WithinAFewMilliseconds) {
    const QString wav = CountingWav(QStringLiteral("tone.wav"), 44100, 3);
    Player->OpenFile(wav);
    EXPECT_EQ(Player->Length(), 3000);
    EXPECT_EQ(Player->Position(), 0);
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_EQ(Player->FileName(), wav);
    Player->OpenFile(MakeMp3(wav, Path(QStringLiteral("tone.mp3"))));
    EXPECT_NEAR(static_cast<double>(Player->Length()), 3000, 40);
    Player->CloseFile();
    EXPECT_EQ(Player->Length(), 0);
    EXPECT_TRUE(Player->FileName().isEmpty());
    EXPECT_EQ(Output->Streams().size(), 0) << "opening a file opens no output";
}

TEST_F(SyntheticPlayback, PlaysToTheEndWithThePositionOfWhatWasHeard) {
    Player->OpenFile(CountingWav(QStringLiteral("tone.wav"), Rate, 2));
    Player->Play(0);
    ASSERT_EQ(Player->State(), TDSPlayer::Playing);
    EXPECT_EQ(Player->Position(), 0);
    // The first fill decoded the whole file at once; the position follows the output's clock.
    Pacer.Run(990);
    EXPECT_LT(Player->Position(), 1000);
    EXPECT_GE(Player->Position(), 950);
    const TPlayLog log = PlayToTheEnd(990);
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped) << "the end was not noticed";
    EXPECT_GE(Pacer.Elapsed(), 2000) << "stopped before the end was heard";
    EXPECT_LE(Pacer.Elapsed(), 2040) << "the end was noticed late";
    EXPECT_FALSE(log.RanBackwards);
    EXPECT_FALSE(log.AheadOfTime);
    EXPECT_GE(log.Largest, 1950) << "positions near the end were reported";
    EXPECT_LE(log.Largest, 2000);
    EXPECT_EQ(Player->Length(), 2000);
    EXPECT_EQ(Player->Position(), 0) << "a stopped player is at 0";
    EXPECT_TRUE(Player->LastError().isEmpty()) << Player->LastError().toStdString();
    EXPECT_EQ(Output->OpenStreams(), 0) << "the stream was not closed";
    ASSERT_EQ(Output->Streams().size(), 1);
    EXPECT_TRUE(PlaysFromThenSilence(Played(0), 0, Frames(2000))) << "every frame, once, in order";
}

TEST_F(SyntheticPlayback, AnMp3PlaysToTheEndAndItsLengthBecomesTheDecodedOne) {
    const QString wav = CountingWav(QStringLiteral("tone.wav"), 44100, 2);
    Player->OpenFile(MakeMp3(wav, Path(QStringLiteral("tone.mp3"))));
    Player->Play(0);
    // The whole short file is decoded by the first fill, so its true length is known at once.
    ASSERT_TRUE(Pacer.RunUntil([&] { return Player->Length() == 2000 || Player->State() == 0; }));
    EXPECT_EQ(Player->Length(), 2000);
    EXPECT_LE(Pacer.Elapsed(), TDSPlayer::TickMs) << "known from the first tick";
    const TPlayLog log = PlayToTheEnd();
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_GE(log.Largest, 1500);
    EXPECT_LE(log.Largest, 2000);
    EXPECT_FALSE(log.RanBackwards);
}

TEST_F(SyntheticPlayback, PlaysFromAStartPositionAndReportsPositionsFromThereOn) {
    Player->OpenFile(CountingWav(QStringLiteral("tone.wav"), Rate, 3));
    Player->Play(2000);
    EXPECT_EQ(Player->Position(), 2000);
    const TPlayLog log = PlayToTheEnd(2000);
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    ASSERT_FALSE(log.Positions.isEmpty());
    EXPECT_GE(*std::min_element(log.Positions.begin(), log.Positions.end()), 2000);
    EXPECT_GE(log.Largest, 2500);
    EXPECT_FALSE(log.AheadOfTime);
    // Only the last second of the file was heard.
    ASSERT_EQ(Output->Streams().size(), 1);
    EXPECT_TRUE(PlaysFromThenSilence(Played(0), Frames(2000), Frames(1000)));
}

TEST_F(SyntheticPlayback, SeeksForwardAndBackWhilePlaying) {
    Player->OpenFile(CountingWav(QStringLiteral("tone.wav"), Rate, 6));
    Player->Play(0);
    ASSERT_TRUE(Pacer.RunUntil([&] { return Player->Position() >= 200; }));
    Player->Seek(4000);
    EXPECT_EQ(Player->Position(), 4000);
    EXPECT_EQ(Player->State(), TDSPlayer::Playing);
    ASSERT_TRUE(Pacer.RunUntil([&] { return Player->Position() >= 4200; }));
    Player->Seek(1000);
    EXPECT_EQ(Player->Position(), 1000) << "a seek back is not hidden by earlier positions";
    // From the new position on, within the time that has passed: no sound from before it.
    ASSERT_TRUE(Pacer.RunUntil([&] { return Player->Position() > 1000; }));
    EXPECT_LT(Player->Position(), 4000);
    EXPECT_EQ(Player->State(), TDSPlayer::Playing);
    Pacer.Run(300);
    EXPECT_GE(Player->Position(), 1300);
    EXPECT_LE(Player->Position(), 1400);
    Player->Seek(99999);
    EXPECT_EQ(Player->Position(), 6000) << "clamped to the length";
    EXPECT_TRUE(Pacer.RunUntil([&] { return Player->State() == TDSPlayer::Stopped; }, 1000))
        << "a seek to the end ends playing";

    // Each seek opened a stream that played the file from the asked frame on, without a gap.
    const auto streams = Output->Streams();
    ASSERT_GE(streams.size(), 3);
    const qint64 starts[] = {0, Frames(4000), Frames(1000)};
    for (int i = 0; i < 3; ++i) {
        const QByteArray pcm = streams[i].PlayedBytes();
        EXPECT_GE(pcm.size(), Frames(200) * FrameBytes) << "stream " << i;
        EXPECT_TRUE(PlaysFrom(pcm, starts[i], pcm.size() / FrameBytes)) << "stream " << i;
    }
    EXPECT_EQ(Output->OpenStreams(), 0);
}

TEST_F(SyntheticPlayback, StopSilencesTheOutputAndPlayStartsAgain) {
    Player->OpenFile(CountingWav(QStringLiteral("tone.wav"), Rate, 10));
    Player->Play(0);
    ASSERT_TRUE(Pacer.RunUntil([&] { return Player->Position() >= 100; }));
    EXPECT_EQ(Output->OpenStreams(), 1);
    Player->Stop();
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_EQ(Player->Position(), 0);
    EXPECT_EQ(Output->OpenStreams(), 0) << "the stream still plays";
    const qint64 heard = Played(0).size();
    Pacer.Run(500);
    EXPECT_EQ(Played(0).size(), heard) << "sound after the stop";
    Player->Play(5000);
    EXPECT_EQ(Player->State(), TDSPlayer::Playing);
    ASSERT_TRUE(Pacer.RunUntil([&] { return Player->Position() > 5000; }));
    Player->CloseFile();
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_EQ(Output->OpenStreams(), 0);
    Player->Play(0);
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped) << "no file, nothing to play";
    ASSERT_EQ(Output->Streams().size(), 2);
    EXPECT_TRUE(PlaysFrom(Played(1), Frames(5000), Played(1).size() / FrameBytes));
}

TEST_F(SyntheticPlayback, PlayingOnFromWhereItStoppedGoesOnWithTheNextFrame) {
    Player->OpenFile(CountingWav(QStringLiteral("tone.wav"), Rate, 4));
    Player->Play(0);
    Pacer.Run(1000);
    const qint64 stoppedAt = Player->Position();
    EXPECT_GE(stoppedAt, 970);
    EXPECT_LE(stoppedAt, 1000);
    Player->Stop();
    Pacer.Run(2000); // a pause
    Player->Play(stoppedAt);
    EXPECT_EQ(Player->Position(), stoppedAt);
    const TPlayLog log = PlayToTheEnd(stoppedAt);
    EXPECT_FALSE(log.RanBackwards);
    ASSERT_EQ(Output->Streams().size(), 2);
    EXPECT_TRUE(PlaysFrom(Played(0), 0, Played(0).size() / FrameBytes));
    EXPECT_TRUE(PlaysFromThenSilence(Played(1), Frames(stoppedAt), Frames(4000 - stoppedAt)));
}

TEST_F(SyntheticPlayback, AnOutputThatRanDryWaitsAndPlaysOnWithoutAGap) {
    Player->OpenFile(CountingWav(QStringLiteral("tone.wav"), Rate, 10));
    Player->Play(0);
    // No refill for six seconds: only the first fill (just under four seconds) can be heard.
    Pacer.SetRefills(false);
    Pacer.Run(6000);
    EXPECT_EQ(Player->State(), TDSPlayer::Playing);
    EXPECT_GE(Player->Position(), 3900);
    EXPECT_LE(Player->Position(), 4000) << "the position ran past what was written";
    const qint64 dry = Played(0).size();
    Pacer.Run(500);
    EXPECT_EQ(Played(0).size(), dry) << "a dry output plays nothing";
    Pacer.SetRefills(true);
    const TPlayLog log = PlayToTheEnd(Player->Position());
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_FALSE(log.RanBackwards);
    EXPECT_GE(log.Largest, 9900);
    EXPECT_TRUE(PlaysFromThenSilence(Played(0), 0, Frames(10000))) << "nothing skipped";
}

TEST_F(SyntheticPlayback, AFileDeletedWhilePlayingStillEnds) {
    const QString wav = CountingWav(QStringLiteral("tone.wav"), Rate, 6);
    Player->OpenFile(wav);
    Player->Play(0);
    ASSERT_TRUE(Pacer.RunUntil([&] { return Player->Position() >= 100; }));
    ASSERT_TRUE(QFile::remove(wav));
    const TPlayLog log = PlayToTheEnd();
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_GT(log.Largest, 100);
    // The open file is still read to its end.
    EXPECT_TRUE(PlaysFromThenSilence(Played(0), 0, Frames(6000)));
    EXPECT_TRUE(Player->LastError().isEmpty()) << Player->LastError().toStdString();
}

TEST_F(SyntheticPlayback, MissingEmptyAndUnreadableFilesRaiseTheirMessages) {
    const QString missing = Path(QStringLiteral("missing.mp3"));
    try {
        Player->OpenFile(missing);
        FAIL() << "a missing file must raise";
    } catch (const EPlaybackError& error) {
        EXPECT_EQ(error.Message(), LangFormat(QStringLiteral("Error.FileNotExist"), {missing}));
    }
    QFile empty(Path(QStringLiteral("empty.wav")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    try {
        Player->OpenFile(empty.fileName());
        FAIL() << "an empty file must raise";
    } catch (const EPlaybackError& error) {
        EXPECT_EQ(error.Message(),
                  LangFormat(QStringLiteral("Error.ZeroFileSize"), {empty.fileName()}));
    }
    QFile text(Path(QStringLiteral("garbage.mp3")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("this is not a sound file\n").repeated(800));
    text.close();
    try {
        Player->OpenFile(text.fileName());
        FAIL() << "a file that is no sound must raise";
    } catch (const EPlaybackError& error) {
        EXPECT_EQ(error.Message(),
                  LangFormat(QStringLiteral("Error.ZeroFileDuration"), {text.fileName()}));
    }
    // A failed open leaves no file open: there is nothing to play.
    EXPECT_TRUE(Player->FileName().isEmpty());
    Player->Play(0);
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_EQ(Player->Length(), 0);
    EXPECT_EQ(Output->Streams().size(), 0);
}

TEST_F(SyntheticPlayback, PlaysOnTheChosenSink) {
    ASSERT_EQ(Player->DeviceCount(), 2);
    EXPECT_EQ(Player->GetDeviceName(0), QStringLiteral("Synthetic_Output"));
    EXPECT_EQ(Player->GetDeviceName(1), QStringLiteral("Second_Output"));
    Player->SetDeviceIndex(2);
    EXPECT_EQ(Player->DeviceIndex(), 0) << "an index outside the list changes nothing";
    Player->SetDeviceIndex(1);
    Player->OpenFile(CountingWav(QStringLiteral("tone.wav"), Rate, 1));
    Player->Play(0);
    Player->Stop();
    Player->ReleaseDevice();
    Player->SetDeviceIndex(0);
    Player->Play(0);
    const auto streams = Output->Streams();
    ASSERT_EQ(streams.size(), 2);
    EXPECT_EQ(streams[0].Sink, QByteArray("second_out"));
    EXPECT_EQ(streams[1].Sink, QByteArray("synthetic_out"));
    EXPECT_EQ(Output->Connections(), 2) << "a released device connects again";
}

TEST_F(SyntheticPlayback, AServiceThatGoesAwayWhilePlayingStopsThePlayerAndSaysWhy) {
    Player->OpenFile(CountingWav(QStringLiteral("tone.wav"), Rate, 30));
    Player->Play(0);
    ASSERT_TRUE(Pacer.RunUntil([&] { return Player->Position() >= 100; }));
    const QString why = QStringLiteral("Synthetic: Connection terminated");
    Output->SetDown(DSResult::DSERR_NODRIVER, why);
    // The next refill finds out, and playing ends long before the 30 s of the file.
    const qint64 wentAway = Pacer.Elapsed();
    const TPlayLog log = PlayToTheEnd();
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_LE(Pacer.Elapsed() - wentAway, Player->Channel().RefillIntervalMs() + TDSPlayer::TickMs);
    EXPECT_LT(log.Largest, 10000) << "played on to the end";
    EXPECT_TRUE(Player->LastError().contains(why)) << Player->LastError().toStdString();
    EXPECT_EQ(Output->OpenStreams(), 0);
    // Playing again says that the service is gone.
    try {
        Player->Play(0);
        FAIL() << "playing without the service must raise";
    } catch (const EDirectXError& error) {
        EXPECT_EQ(error.Code(), DSResult::DSERR_NODRIVER);
        EXPECT_TRUE(error.Message().contains(why)) << error.what();
    }
    EXPECT_EQ(Player->State(), TDSPlayer::Stopped);
    EXPECT_EQ(Player->Position(), 0);
    // Once it is back, the same player connects again and plays.
    Output->SetUp();
    Player->Play(0);
    EXPECT_EQ(Player->State(), TDSPlayer::Playing);
    EXPECT_EQ(Output->Connections(), 2);
    Pacer.Run(500);
    EXPECT_TRUE(PlaysFrom(Output->Streams().last().PlayedBytes(), 0, Frames(500)));
}
