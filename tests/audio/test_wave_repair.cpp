// Repair of WAV files whose header sizes a crash left unpatched.
#include "audio/wave/WaveFileStream.h"
#include "files/TextFiles.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace av;

namespace {

// Reads at most count bytes, 1 MiB by default, which covers the small test files whole; it gives
// an empty array when the file can't be opened.
QByteArray FileBytes(const QString& path, qint64 count = 1 << 20) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

// Append mode puts the bytes after what is already there, and the write must take every byte; an
// empty CutFrame writes nothing and passes with 0.
void AppendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Byte i is (13·i + 1) mod 256, so the data starts 1, 14, 27. Because 13 is odd, each run of 256
// bytes holds every value once.
QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + 1) & 0xFF);
    return bytes;
}

} // namespace

TEST(WaveRepair, CrashedRecordGetsTheHeaderAClosedOneHas) {
    avtest::TTempFolder dir;
    // "xyz" is 3 bytes of a 4-byte frame (16-bit stereo), and "x" is half a 2-byte frame. After
    // repair the crash copy must equal the closed file, so these partial frames are cut off and
    // not counted.
    const struct {
        const char* Name;
        quint32 Rate;
        quint16 Bits;
        quint16 Channels;
        qint64 DataSize;
        QByteArray CutFrame; // part of a frame whose write the crash cut
    } cases[] = {
        {"16-bit stereo", 44100, 16, 2, 1000, "xyz"},
        {"8-bit mono, odd length", 22050, 8, 1, 2205, {}},
        {"16-bit mono", 16000, 16, 1, 3200, "x"},
        {"no data yet", 96000, 16, 2, 0, {}},
    };
    // Both paths are reused on every pass. The crash copy is removed first because QFile::copy
    // does not overwrite an existing file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString closed = dir.Path() + QStringLiteral("closed.wav");
        const QString crashed = dir.Path() + QStringLiteral("crashed.wav");
        QFile::remove(crashed);
        {
            TWaveFileStream stream(closed, TWaveFileMode::Create);
            stream.SetPCMFormat(c.Rate, c.Bits, c.Channels);
            stream.SetOpened(true);
            stream.WriteBuffer(Pattern(c.DataSize).constData(), c.DataSize);
            // What a crash at this moment leaves on disk.
            ASSERT_TRUE(QFile::copy(closed, crashed));
        }
        AppendToFile(crashed, c.CutFrame);
        const QByteArray expected = FileBytes(closed);
        // For "no data yet" there is no cut frame, so this requires the copy taken during the open
        // stream to differ from the finished file in its header alone.
        ASSERT_NE(FileBytes(crashed), expected);

        // The result is the data size in bytes without the partial frame; for 16-bit stereo, 1003
        // bytes on disk give 1000.
        EXPECT_EQ(RepairWaveFile(crashed), c.DataSize);
        EXPECT_EQ(FileBytes(crashed), expected);
        // Repairing a finished file changes nothing.
        EXPECT_EQ(RepairWaveFile(closed), c.DataSize);
        EXPECT_EQ(FileBytes(closed), expected);
    }
}

TEST(WaveRepair, CrashedLongRecordBecomesRF64) {
    avtest::TTempFolder dir;
    const QString path = dir.Path() + QStringLiteral("crashed.wav");
    // 5 GiB + 8 bytes is past what a 32-bit size field can hold, and it is a whole number of
    // 4-byte stereo frames.
    const qint64 dataSize = (qint64(5) << 30) + 8;
    {
        const QString live = dir.Path() + QStringLiteral("live.wav");
        TWaveFileStream stream(live, TWaveFileMode::Create);
        stream.SetPlannedDataSize(dataSize);
        stream.SetPCMFormat(48000, 16, 2);
        stream.SetOpened(true);
        stream.WriteBuffer("HEAD", 4);
        ASSERT_TRUE(QFile::copy(live, path));
    }
    // The crash copy grows to 5 GiB as a hole, so nothing large is written.
    ASSERT_TRUE(QFile(path).resize(82 + dataSize - 4));
    AppendToFile(path, "TAIL");

    EXPECT_EQ(RepairWaveFile(path), dataSize);
    const QByteArray head = FileBytes(path, 82);
    EXPECT_EQ(head.left(16), QByteArray("RF64\xff\xff\xff\xffWAVEds64", 16));
    // The ds64 body holds the 64-bit RIFF size (file size − 8) at 20 and the 64-bit data size at
    // 28.
    EXPECT_EQ(qFromLittleEndian<qint64>(head.constData() + 20), 82 + dataSize - 8);
    EXPECT_EQ(qFromLittleEndian<qint64>(head.constData() + 28), dataSize);

    // Reading back checks that the reader takes the length from ds64 and that a seek from the end
    // reaches the last 4 bytes.
    TWaveFileStream stream(path, TWaveFileMode::OpenRead);
    stream.BeginRead();
    EXPECT_EQ(stream.GetDataSize(), dataSize);
    char tail[4];
    stream.Seek(-4, TCustomWaveStream::soEnd);
    stream.ReadBuffer(tail, 4);
    EXPECT_EQ(QByteArray(tail, 4), "TAIL");
}

TEST(WaveRepair, FilesThatAreNoRecordStayAsTheyAre) {
    avtest::TTempFolder dir;
    // A RIFF header with a zero size, then a "fmt " chunk whose 18-byte body is all 0x01 bytes.
    const QByteArray placeholder = QByteArray("RIFF\0\0\0\0WAVE", 12);
    const QByteArray fmt = QByteArray("fmt \x12\0\0\0", 8) + QByteArray(18, '\1');
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Error;
    } cases[] = {
        {"empty", {}, "Not a WAV file"},
        {"text", "just some text, not sound", "Not a WAV file"},
        {"cut in the format", placeholder + fmt.left(12), "Format is invalid"},
        {"cut before the data header", placeholder + fmt + "da", "WAV file has no data chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.Write(QStringLiteral("bad.wav"), c.Bytes);
        try {
            RepairWaveFile(path);
            ADD_FAILURE() << "no exception";
        } catch (const EWaveStreamError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Error));
        }
        // The bytes are checked after the exception: a failed repair must leave the file exactly
        // as it was.
        EXPECT_EQ(FileBytes(path), c.Bytes);
    }
    const QString missing = dir.Path() + QStringLiteral("missing.wav");
    EXPECT_THROW(RepairWaveFile(missing), EInOutError);
    // A missing file throws EInOutError, and the attempt must not create the file.
    EXPECT_FALSE(QFile::exists(missing));
}
