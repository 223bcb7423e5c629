// The playback engine's pieces that need no sound server: the decoder, the length lookup, the
// ring that maps written bytes to media times, and the volume rule. Test files are made with
// sox, lame and ffmpeg at test time.
#include "audio/playback/AudioFileReader.h"
#include "audio/playback/DSPlayer.h"
#include "audio/playback/FileDuration.h"
#include "audio/playback/PositionTimes.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

using namespace av;

namespace {

// Runs a command-line tool that makes a test file; fails the test when it does not succeed.
void RunTool(const QString& program, const QStringList& arguments) {
    // Gives the tool 30 s to start and 120 s to finish; a nonzero exit code fails the test and
    // shows what the tool wrote to standard error.
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(30000))
        << program.toStdString() << " is needed to make the test files";
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
}

// A 16-bit WAV made by sox's synth or trim effect at the given rate (set on the null input, so
// sox generates at that rate rather than resampling).
QString MakeWithSox(const QString& path, int rate, int channels, const QStringList& effect) {
    // The arguments read "sox -r RATE -c CHANNELS -n -b 16 PATH" followed by the effect, so the
    // effect's words always come after the output file name.
    RunTool(QStringLiteral("sox"),
            QStringList{QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                        QString::number(channels), QStringLiteral("-n"), QStringLiteral("-b"),
                        QStringLiteral("16"), path} +
                effect);
    return path;
}

QString Tone(const QString& path, int rate, int channels, double seconds, int frequency = 440) {
    // "vol 0.5" puts the sine at half scale, which is far above the 1000 threshold that OnsetFrame
    // uses.
    return MakeWithSox(path, rate, channels,
                       {QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                        QString::number(frequency), QStringLiteral("vol"), QStringLiteral("0.5")});
}

// One second of silence, then one second of a 1 kHz tone: the tone's onset marks 1000 ms.
QString SilenceThenTone(const QString& folder, int rate) {
    const QString silence = folder + QStringLiteral("/silence.wav");
    const QString tone = folder + QStringLiteral("/tone1k.wav");
    const QString joined = folder + QStringLiteral("/silence-tone.wav");
    // Trimming the null input to the range 0 to 1 s gives exactly one second of silence at the
    // rate that was asked for.
    MakeWithSox(silence, rate, 1,
                {QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("1")});
    Tone(tone, rate, 1, 1, 1000);
    // With several input files and no combining option, sox joins them end to end, so the tone
    // starts exactly rate frames in, for example at frame 44100.
    RunTool(QStringLiteral("sox"), {silence, tone, joined});
    return joined;
}

QString Encode(const QString& wav, const QString& target, const QStringList& options) {
    // "-v error" keeps ffmpeg quiet unless it fails, and "-y" lets it overwrite a target that an
    // earlier step made.
    RunTool(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                  QStringLiteral("-y"), QStringLiteral("-i"), wav} +
                                          options + QStringList{target});
    return target;
}

QString Lame(const QString& wav, const QString& target) {
    // Uses lame's default mode at 128 kbit/s; the cases that need an exact frame count pass --cbr
    // as well.
    RunTool(QStringLiteral("lame"),
            {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, target});
    return target;
}

// Decodes the rest of the sound in blocks; checks that the blocks' times join up.
QByteArray ReadAll(TAudioFileReader& reader, qint64 blockSize = 8192) {
    QByteArray all;
    std::vector<char> block(static_cast<std::size_t>(blockSize));
    // Starts from the reader's Position rather than from 0, so the same helper also checks the
    // blocks that come after a Seek.
    TMediaTime expectedStart = reader.Position();
    for (;;) {
        const qint64 count = reader.Read(block.data(), blockSize);
        // A read of 0 bytes means the end was reached before this block.
        if (count == 0)
            break;
        // Each block must start at the media time where the previous one ended, so gaps or
        // overlaps in the reader's timing fail here.
        EXPECT_EQ(reader.SampleStart(), expectedStart) << "after " << all.size() << " bytes";
        expectedStart = reader.SampleEnd();
        all.append(block.data(), count);
        // A short block is the last one; stopping here saves one more Read that would return 0.
        if (count < blockSize)
            break;
    }
    return all;
}

qint16 SampleAt(const QByteArray& pcm, qint64 frame, int channels) {
    // The byte offset of the frame's first channel in interleaved 16-bit PCM, put together as a
    // little-endian value. For example, frame 10 of a stereo sound is at byte 40.
    const qint64 at = frame * channels * 2;
    return static_cast<qint16>(static_cast<quint8>(pcm[at]) |
                               (static_cast<quint8>(pcm[at + 1]) << 8));
}

// The first frame of a mono sound louder than a quiet threshold (the tone at half scale passes
// it on its first or second frame); -1 for silence.
qint64 OnsetFrame(const QByteArray& pcm) {
    // Treats the data as mono: each frame is one 2-byte sample.
    const qint64 frames = pcm.size() / 2;
    for (qint64 frame = 0; frame < frames; ++frame) {
        if (std::abs(int{SampleAt(pcm, frame, 1)}) > 1000)
            return frame;
    }
    return -1;
}

class PlaybackDecoder : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, which QTemporaryDir removes when the fixture is
    // destroyed, so every test can reuse the same file names.
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(PlaybackDecoder, AWavRecordsLengthIsItsDataSizeOverItsByteRate) {
    // 22051 frames at 44100 Hz: 500.0227 ms, which truncates to 500.
    const QString wav =
        MakeWithSox(Path(QStringLiteral("odd.wav")), 44100, 1,
                    {QStringLiteral("synth"), QStringLiteral("22051s"), QStringLiteral("sine"),
                     QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5")});
    // 22051 frames × 2 bytes = 44102 bytes of data, divided by a byte rate of 88200, is about
    // 0.500023 s; the check needs exactly this quotient, not the length rounded to milliseconds.
    EXPECT_DOUBLE_EQ(FileDuration(wav), 22051.0 * 2 / 88200);
    // For stereo at 48000 Hz the byte rate is 192000, and 3 s of data is 576000 bytes, which
    // divides to exactly 3.0.
    const QString stereo = Tone(Path(QStringLiteral("three.wav")), 48000, 2, 3);
    EXPECT_DOUBLE_EQ(FileDuration(stereo), 3.0);
}

TEST_F(PlaybackDecoder, CompressedRecordsGetTheirLengthFromTheirHeadersWithinAFewMilliseconds) {
    const QString wav = Tone(Path(QStringLiteral("tone.wav")), 44100, 2, 3);
    const QString mp3 = Lame(wav, Path(QStringLiteral("tone.mp3")));
    const QString opus = Encode(wav, Path(QStringLiteral("tone.opus")),
                                {QStringLiteral("-c:a"), QStringLiteral("libopus")});
    const QString flac = Encode(wav, Path(QStringLiteral("tone.flac")), {});
    EXPECT_NEAR(FileDuration(mp3), 3.0, 0.05);
    EXPECT_NEAR(FileDuration(opus), 3.0, 0.05);
    // FLAC stores its exact sample count, so its bound is 1 ms; the lossy formats are allowed 50
    // ms.
    EXPECT_NEAR(FileDuration(flac), 3.0, 0.001);
}

TEST_F(PlaybackDecoder, MissingEmptyAndUnreadableFilesHaveNoLength) {
    EXPECT_EQ(FileDuration(Path(QStringLiteral("missing.mp3"))), 0);
    QFile empty(Path(QStringLiteral("empty.wav")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(FileDuration(empty.fileName()), 0);
    for (const QString& name : {QStringLiteral("text.mp3"), QStringLiteral("text.wav")}) {
        QFile text(Path(name));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // 25 bytes repeated 800 times gives 20000 bytes of text, enough that a format probe cannot
        // reject the file just because it is too short.
        text.write(QByteArray("this is not a sound file\n").repeated(800));
        text.close();
        EXPECT_EQ(FileDuration(text.fileName()), 0) << name.toStdString();
    }
}

TEST_F(PlaybackDecoder, DecodesAWavToEveryFrameWithJoinedUpTimes) {
    const QString wav = Tone(Path(QStringLiteral("tone.wav")), 44100, 2, 3);
    TAudioFileReader reader;
    reader.Open(wav);
    EXPECT_EQ(reader.Format(), PcmWaveFormat(44100, 16, 2));
    // Duration is in media units; 3 s is 3 × kMediaUnitsPerSecond.
    EXPECT_EQ(reader.Duration(), 3 * kMediaUnitsPerSecond);
    const QByteArray pcm = ReadAll(reader, 10000); // not a multiple of a frame: rounded down
    // 3 s × 44100 frames × 4 bytes (stereo, 16-bit) = 529200 bytes, so not a single frame may be
    // lost or added.
    EXPECT_EQ(pcm.size(), 3 * 44100 * 4);
    EXPECT_EQ(reader.SampleEnd(), 3 * kMediaUnitsPerSecond);
    EXPECT_EQ(reader.Position(), 3 * kMediaUnitsPerSecond);
    std::vector<char> block(4096);
    // Once the end has been reached, later reads keep returning 0 and do not start over.
    EXPECT_EQ(reader.Read(block.data(), 4096), 0) << "the end stays the end";
}

TEST_F(PlaybackDecoder, AnMp3DecodesToTheLengthOfItsSoundWithoutTheEncodersPadding) {
    const QString mp3 =
        Lame(Tone(Path(QStringLiteral("tone.wav")), 44100, 2, 3), Path(QStringLiteral("t.mp3")));
    TAudioFileReader reader;
    reader.Open(mp3);
    EXPECT_EQ(reader.Format(), PcmWaveFormat(44100, 16, 2));
    const QByteArray pcm = ReadAll(reader);
    // lame's own delay and padding are taken off: within one MPEG frame of the sound's length.
    EXPECT_NEAR(static_cast<double>(pcm.size() / 4), 3 * 44100, 1152);
    // SampleEnd equals the decoded frame count turned into media units at 44100 frames per second.
    EXPECT_EQ(reader.SampleEnd(), pcm.size() / 4 * kMediaUnitsPerSecond / 44100);
}

struct TLameCase {
    int Rate;
    int Channels;
    int Seconds;
};

// Adds the parameter interface to the fixture, so each TLameCase gets its own temporary folder.
class PlaybackDecoderLame : public PlaybackDecoder,
                            public ::testing::WithParamInterface<TLameCase> {};

TEST_P(PlaybackDecoderLame, DecodesToExactlyTheFramesOfTheWavItWasMadeFrom) {
    const TLameCase c = GetParam();
    const QString wav = Tone(Path(QStringLiteral("tone.wav")), c.Rate, c.Channels, c.Seconds);
    const QString mp3 = Path(QStringLiteral("tone.mp3"));
    // As the shipped encoder list runs it.
    RunTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"),
                                     QStringLiteral("128"), QStringLiteral("--cbr"), wav, mp3});
    // The number of frames the WAV holds, for example 48000 × 60 = 2880000; the decoded MP3 must
    // give exactly this many.
    const qint64 frames = static_cast<qint64>(c.Rate) * c.Seconds;
    TAudioFileReader reader;
    reader.Open(mp3);
    EXPECT_EQ(reader.Duration(), c.Seconds * kMediaUnitsPerSecond) << "from its frames";
    const QByteArray pcm = ReadAll(reader);
    // 2 × channels bytes per frame: 2 bytes for mono, 4 for stereo.
    EXPECT_EQ(pcm.size() / (2 * c.Channels), frames);
    EXPECT_EQ(reader.SampleEnd(), c.Seconds * kMediaUnitsPerSecond);
    EXPECT_DOUBLE_EQ(FileDuration(mp3), c.Seconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaybackDecoderLame,
                         ::testing::Values(TLameCase{44100, 1, 1}, TLameCase{44100, 2, 1},
                                           TLameCase{48000, 1, 1}, TLameCase{48000, 2, 1},
                                           TLameCase{44100, 1, 60}, TLameCase{44100, 2, 60},
                                           TLameCase{48000, 1, 60}, TLameCase{48000, 2, 60}),
                         [](const ::testing::TestParamInfo<TLameCase>& p) {
                             // The suffix names each case, for example "44100Hz2ch60s".
                             return std::to_string(p.param.Rate) + "Hz" +
                                    std::to_string(p.param.Channels) + "ch" +
                                    std::to_string(p.param.Seconds) + "s";
                         });

TEST_F(PlaybackDecoder, ASeekInAnMp3LandsOnTheFrameThatDecodingFromTheStartGives) {
    // Noise keeps the bit reservoir busy: a frame borrows bytes from the frames before it.
    for (const auto& [rate, channels, bitrate] :
         {std::tuple{44100, 2, 128}, std::tuple{16000, 1, 64}}) {
        const QString wav =
            MakeWithSox(Path(QStringLiteral("noise.wav")), rate, channels,
                        {QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("pinknoise"),
                         QStringLiteral("vol"), QStringLiteral("0.7")});
        const QString mp3 = Path(QStringLiteral("noise.mp3"));
        RunTool(QStringLiteral("lame"),
                {QStringLiteral("--quiet"), QStringLiteral("-b"), QString::number(bitrate),
                 QStringLiteral("--cbr"), wav, mp3});
        TAudioFileReader reader;
        reader.Open(mp3);
        const qint64 frameBytes = 2 * channels;
        const QByteArray whole = ReadAll(reader);
        // 3 s of noise must decode to exactly 3 × rate frames, for example 132300 at 44100 Hz, or
        // the byte-for-byte comparisons below would be meaningless.
        ASSERT_EQ(whole.size() / frameBytes, 3 * rate);
        // Inside the first MPEG frame, on frame edges and between them, and the last frame.
        for (const qint64 target :
             {qint64{0}, qint64{1}, qint64{700}, qint64{1152}, qint64{rate} / 3 + 1,
              qint64{rate} + 5, qint64{2} * rate + 4321, qint64{3} * rate - 1, qint64{rate} / 2}) {
            // The frame's own media time, rounded as the reader rounds it.
            const TMediaTime time = (2 * target * kMediaUnitsPerSecond + rate) / (2 * rate);
            reader.Seek(time);
            // Position reports the time that was asked for, not the start of the MPEG frame that
            // decoding resumed from.
            EXPECT_EQ(reader.Position(), time);
            const QByteArray rest = ReadAll(reader);
            EXPECT_EQ(rest.size(), whole.size() - target * frameBytes)
                << rate << " Hz, frame " << target;
            // Byte equality shows that the decoder state after the seek gives the same samples as
            // decoding straight through from the start.
            EXPECT_TRUE(rest == whole.mid(target * frameBytes))
                << rate << " Hz, frame " << target << ": not the frames decoded from the start";
        }
        // 4 s is past the 3 s length, so no bytes are left to read.
        reader.Seek(4 * kMediaUnitsPerSecond);
        std::vector<char> block(4096);
        EXPECT_EQ(reader.Read(block.data(), 4096), 0) << "past the end";
    }
}

TEST_F(PlaybackDecoder, OpusAndFlacDecodeToo) {
    const QString wav = Tone(Path(QStringLiteral("tone.wav")), 48000, 1, 2);
    for (const QString& file : {Encode(wav, Path(QStringLiteral("t.opus")),
                                       {QStringLiteral("-c:a"), QStringLiteral("libopus")}),
                                Encode(wav, Path(QStringLiteral("t.flac")), {})}) {
        TAudioFileReader reader;
        reader.Open(file);
        EXPECT_EQ(reader.Format(), PcmWaveFormat(48000, 16, 1)) << file.toStdString();
        const QByteArray pcm = ReadAll(reader);
        // Allows 960 frames, that is 20 ms at 48000 Hz, either way for the encoders' padding.
        EXPECT_NEAR(static_cast<double>(pcm.size() / 2), 2 * 48000, 960) << file.toStdString();
    }
}

TEST_F(PlaybackDecoder, ASeekIsExactToTheFrameInAWav) {
    const QString wav = SilenceThenTone(FDir.path(), 44100);
    TAudioFileReader reader;
    reader.Open(wav);
    reader.Seek(900 * kMediaUnitsPerMs);
    EXPECT_EQ(reader.Position(), 900 * kMediaUnitsPerMs);
    // 44100 / 5 = 8820 frames of 2 bytes each gives 17640 bytes.
    std::vector<char> block(44100 / 5 * 2); // 200 ms, mono
    ASSERT_EQ(reader.Read(block.data(), static_cast<qint64>(block.size())),
              static_cast<qint64>(block.size()));
    EXPECT_EQ(reader.SampleStart(), 900 * kMediaUnitsPerMs);
    // Exactly 8820 frames later: 900 + 200 = 1100 ms.
    EXPECT_EQ(reader.SampleEnd(), 1100 * kMediaUnitsPerMs);
    const QByteArray pcm(block.data(), static_cast<qsizetype>(block.size()));
    // The tone starts 100 ms (4410 frames) into the block; a sine rises over a few frames.
    EXPECT_NEAR(static_cast<double>(OnsetFrame(pcm)), 4410, 2);

    // Back to the start: silence first, and the times start at 0 again.
    reader.Seek(0);
    // The block is read again at its full size after the seek back to the start.
    ASSERT_GT(reader.Read(block.data(), static_cast<qint64>(block.size())), 0);
    EXPECT_EQ(reader.SampleStart(), 0);
    // The first 200 ms from the start are silence, so no onset is found.
    EXPECT_EQ(OnsetFrame(QByteArray(block.data(), static_cast<qsizetype>(block.size()))), -1);
}

TEST_F(PlaybackDecoder, ASeekInAnMp3LandsWithinMillisecondsOfTheTarget) {
    const QString mp3 = Lame(SilenceThenTone(FDir.path(), 44100), Path(QStringLiteral("st.mp3")));
    TAudioFileReader reader;
    reader.Open(mp3);
    // 400 comes after 900 to force a backwards seek, and 950 then moves forwards again.
    for (const int target : {900, 400, 950}) {
        reader.Seek(target * kMediaUnitsPerMs);
        std::vector<char> block(44100 / 5 * 2); // 200 ms, mono
        ASSERT_GT(reader.Read(block.data(), static_cast<qint64>(block.size())), 0);
        // Even in an MP3, the first block after a seek starts at exactly the time that was asked
        // for.
        EXPECT_EQ(reader.SampleStart(), target * kMediaUnitsPerMs);
        const qint64 onset =
            OnsetFrame(QByteArray(block.data(), static_cast<qsizetype>(block.size())));
        // With target 400 the block ends at 600 ms, before the tone, so it must be silent. With
        // target 900 the onset should be at (1000 − 900) × 44.1 = 4410 frames, within 220.5 frames
        // (5 ms).
        if (target + 200 <= 1000) {
            EXPECT_EQ(onset, -1) << "silence before the tone, from " << target << " ms";
        } else {
            // The tone's onset is heard (1000 − target) ms into the block, give or take the
            // codec's smearing of a few milliseconds.
            EXPECT_NEAR(static_cast<double>(onset), (1000 - target) * 44.1, 44.1 * 5)
                << "from " << target << " ms";
        }
    }
}

TEST_F(PlaybackDecoder, ASeekPastTheEndReadsNothing) {
    const QString wav = Tone(Path(QStringLiteral("tone.wav")), 44100, 1, 1);
    TAudioFileReader reader;
    reader.Open(wav);
    reader.Seek(5 * kMediaUnitsPerSecond);
    // A seek to 5 s in a file that is 1 s long is clamped to 1 s.
    EXPECT_EQ(reader.Position(), kMediaUnitsPerSecond) << "clamped to the length";
    std::vector<char> block(4096);
    EXPECT_EQ(reader.Read(block.data(), 4096), 0);
    EXPECT_EQ(reader.SampleEnd(), kMediaUnitsPerSecond);
}

TEST_F(PlaybackDecoder, ABufferSmallerThanAFrameIsRefused) {
    const QString wav = Tone(Path(QStringLiteral("tone.wav")), 44100, 2, 1);
    TAudioFileReader reader;
    reader.Open(wav);
    char block[4];
    try {
        // A stereo 16-bit frame is 4 bytes, so a buffer of 0 or 3 bytes cannot hold even one
        // frame, and exactly 4 bytes reads one frame.
        reader.Read(block, 0);
        FAIL() << "a read of 0 bytes must raise";
    } catch (const EAudioReadError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid buffer size."));
        EXPECT_EQ(error.Code(), 0x8000001);
    }
    EXPECT_THROW(reader.Read(block, 3), EAudioReadError);
    EXPECT_EQ(reader.Read(block, 4), 4);
}

TEST_F(PlaybackDecoder, AFileThatIsNoSoundCannotBeOpenedAndSaysWhich) {
    QFile text(Path(QStringLiteral("text.mp3")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("this is not a sound file\n").repeated(800));
    text.close();
    TAudioFileReader reader;
    try {
        reader.Open(text.fileName());
        FAIL() << "a text file must not open as sound";
    } catch (const EAudioReadError& error) {
        EXPECT_TRUE(error.Message().contains(text.fileName())) << error.what();
        // A failed open reports a negative code.
        EXPECT_LT(error.Code(), 0);
    }
    // A failed open leaves no file name behind.
    EXPECT_TRUE(reader.FileName().isEmpty());
    EXPECT_THROW(reader.Open(Path(QStringLiteral("missing.wav"))), EAudioReadError);
}

TEST(PlaybackPositionTimes, MapsAPlayedByteToTheMediaTimeWrittenThere) {
    TPositionTimes17 ring;
    EXPECT_EQ(ring.TimeAt(0), 0) << "nothing written";
    // The times are in media units: bytes 0 to 1000 hold 5000000 to 5100000, so byte 500 maps to
    // 5000000 + 500 × 100000 / 1000 = 5050000.
    ring.Add(0, 1000, 5000000, 5100000); // 1000 bytes hold 500..510 ms
    ring.Add(1000, 3000, 5100000, 5300000);
    // This write has the same start and end time, so every byte in 3000 to 4000 maps to 5300000.
    ring.Add(3000, 4000, 5300000, 5300000); // silence after the end
    EXPECT_EQ(ring.TimeAt(0), 5000000);
    EXPECT_EQ(ring.TimeAt(500), 5050000);
    EXPECT_EQ(ring.TimeAt(1000), 5100000);
    // Inside the second write, 200000 units are spread over 2000 bytes, so 1999 bytes in gives
    // 199900 units past its start.
    EXPECT_EQ(ring.TimeAt(2999), 5100000 + 1999 * 200000 / 2000);
    EXPECT_EQ(ring.TimeAt(3500), 5300000);
    EXPECT_EQ(ring.TimeAt(9000), 5300000) << "past the newest write: its end";
    ring.Clear();
    EXPECT_TRUE(ring.Empty());
    // After Clear, lookups fall back to 0, just as before the first write.
    EXPECT_EQ(ring.TimeAt(500), 0);
}

TEST(PlaybackPositionTimes, KeepsTheNewestHundredWrites) {
    TPositionTimes17 ring;
    // Write i covers bytes i × 100 to (i + 1) × 100 and times i × 1000 to (i + 1) × 1000.
    for (int i = 0; i < 150; ++i)
        ring.Add(i * 100, (i + 1) * 100, i * 1000, (i + 1) * 1000);
    EXPECT_EQ(ring.TimeAt(149 * 100 + 50), 149 * 1000 + 500);
    // Out of 150 writes only the newest 100 (writes 50 to 149) are kept, and byte 5000 is where
    // write 50 starts.
    EXPECT_EQ(ring.TimeAt(50 * 100), 50 * 1000) << "the oldest write kept";
    // Byte 1000 belonged to write 10, which has been dropped, so the lookup returns the start time
    // of the oldest write that is kept, 50000.
    EXPECT_EQ(ring.TimeAt(10 * 100), 50 * 1000) << "forgotten writes: the oldest kept start";
}

TEST(PlaybackPositionTimes, ANewerWriteOfTheSameBytesWins) {
    TPositionTimes17 ring;
    ring.Add(0, 1000, 0, 1000);
    ring.Add(0, 1000, 7000, 8000);
    // Both writes cover bytes 0 to 1000; the lookup uses the later one, giving 7000 + 500.
    EXPECT_EQ(ring.TimeAt(500), 7500);
}

TEST(PlaybackVolume, FullLevelIsNoAttenuationAndNoLevelIsSilence) {
    EXPECT_EQ(VolumeOfLevel(TDSPlayer::FullLevel), 0);
    // A level of 0 maps to the floor value -10000.
    EXPECT_EQ(VolumeOfLevel(0), -10000);
    EXPECT_EQ(VolumeOfLevel(50000), -602);
    // Going from level 50000 down to 10000 is a fivefold drop, and the values fall by 1398, which
    // is 2000 × log10(5); the rule is logarithmic at 2000 per tenfold drop, rounded to a whole
    // number.
    EXPECT_EQ(VolumeOfLevel(10000), -2000);
}
