// Records of 4 GiB and more, simulated with sparse files so that no test writes gigabytes.
#include "audio/wave/WaveFileStream.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace av;

namespace {

// 2^30 bytes.
constexpr qint64 kGiB = qint64(1) << 30;

// Reads a little-endian T at the byte offset; offset + sizeof(T) must lie within bytes.
template <typename T> T LeAt(const QByteArray& bytes, qint64 offset) {
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

QByteArray FileHead(const QString& path, qint64 count) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

// st_blocks counts 512-byte units, so this is the space the file really takes on disk; it gives −1
// when stat fails. A hole takes no blocks, which is why a 5 GiB sparse record stays under 1 MiB.
qint64 DiskUsage(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512
                                                                   : -1;
}

// Writes "HEAD", then lets the data reach dataSize - 4 as a hole, then appends "TAIL".
void WriteSparseRecord(TWaveFileStream& stream, qint64 dataSize) {
    stream.SetPCMFormat(96000, 16, 2);
    stream.SetOpened(true);
    stream.WriteBuffer("HEAD", 4);
    // Stream positions count from the data start. Extending the file to DataStart + dataSize − 4
    // makes the seek from the end report dataSize − 4. dataSize must be at least 8, or the resize
    // would cut into "HEAD".
    ASSERT_TRUE(stream.File().resize(stream.DataStart() + dataSize - 4));
    EXPECT_EQ(stream.Seek(0, TCustomWaveStream::soEnd), dataSize - 4);
    stream.WriteBuffer("TAIL", 4);
    EXPECT_EQ(stream.Position(), dataSize);
}

void ExpectReadsBack(const QString& path, qint64 dataSize) {
    TWaveFileStream stream(path, TWaveFileMode::OpenRead);
    stream.BeginRead();
    EXPECT_EQ(stream.Format(), PcmWaveFormat(96000, 16, 2));
    ASSERT_EQ(stream.GetDataSize(), dataSize);
    char bytes[4];
    stream.ReadBuffer(bytes, 4);
    EXPECT_EQ(QByteArray(bytes, 4), "HEAD");
    EXPECT_EQ(stream.Seek(-4, TCustomWaveStream::soEnd), dataSize - 4);
    stream.ReadBuffer(bytes, 4);
    EXPECT_EQ(QByteArray(bytes, 4), "TAIL");
}

} // namespace

TEST(WaveStreamRF64, PlannedLongRecordBecomesRF64At4GiB) {
    avtest::TTempFolder dir;
    const QString path = dir.Path() + QStringLiteral("day.wav");
    const qint64 dataSize = 5 * kGiB + 8;
    {
        TWaveFileStream stream(path, TWaveFileMode::Create);
        // 384000 bytes per second is 96000 × 2 bytes × 2 channels. A day of that is far past 4
        // GiB, so the stream reserves a header chunk.
        stream.SetPlannedDataSize(24LL * 3600 * 384000); // 24 hours at 96 kHz 16-bit stereo
        WriteSparseRecord(stream, dataSize);
        EXPECT_EQ(stream.ReservePos(), 12);
        // 82 = 12 (RIFF, size, WAVE) + 36 (reserve chunk) + 26 (fmt with an 18-byte body) + 8
        // (data header), matching "fmt " at 48 and "data" at 74.
        EXPECT_EQ(stream.DataStart(), 82);
    }
    const qint64 fileSize = 82 + dataSize;
    EXPECT_EQ(QFile(path).size(), fileSize);
    EXPECT_LT(DiskUsage(path), 1 << 20);

    const QByteArray head = FileHead(path, 82);
    EXPECT_EQ(head.left(4), "RF64");
    EXPECT_EQ(LeAt<quint32>(head, 4), 0xFFFFFFFFu);
    EXPECT_EQ(head.mid(8, 8), "WAVEds64");
    // The body is 28 bytes: three 64-bit fields (RIFF size, data size, frame count) and a 4-byte
    // table length.
    EXPECT_EQ(LeAt<quint32>(head, 16), 28u);
    EXPECT_EQ(LeAt<qint64>(head, 20), fileSize - 8);
    EXPECT_EQ(LeAt<qint64>(head, 28), dataSize);
    // Each 16-bit stereo frame is 4 bytes.
    EXPECT_EQ(LeAt<qint64>(head, 36), dataSize / 4); // sample frames
    EXPECT_EQ(LeAt<quint32>(head, 44), 0u);          // no table
    EXPECT_EQ(head.mid(48, 8), QByteArray("fmt \x12\0\0\0", 8));
    EXPECT_EQ(head.mid(74, 4), "data");
    // The 32-bit sizes hold 0xFFFFFFFF, so the real sizes are read from ds64.
    EXPECT_EQ(LeAt<quint32>(head, 78), 0xFFFFFFFFu);

    ExpectReadsBack(path, dataSize);

    // FFmpeg, which the finishing step runs, takes the length from ds64.
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    // The test fails, rather than skips, when ffprobe is not on PATH.
    ASSERT_FALSE(ffprobe.isEmpty()) << "ffprobe is not installed (apt-get install ffmpeg)";
    QProcess probe;
    // The options print only the duration_ts value, with no key, so the output compares directly
    // to the frame count.
    probe.start(ffprobe, {"-v", "error", "-show_entries", "stream=duration_ts", "-of",
                          "default=nw=1:nk=1", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray::number(dataSize / 4));
}

TEST(WaveStreamRF64, PlannedLongRecordStoppedEarlyStaysRiffWithJunk) {
    avtest::TTempFolder dir;
    const QString path = dir.Path() + QStringLiteral("short.wav");
    {
        TWaveFileStream stream(path, TWaveFileMode::Create);
        // The plan is set to the limit itself, and the reserve is still made: the data starts at
        // 82.
        stream.SetPlannedDataSize(TWaveStream::kRF64PlanLimit);
        stream.SetPCMFormat(96000, 16, 2);
        stream.SetOpened(true);
        stream.WriteBuffer("HEADTAIL", 8);
    }
    const QByteArray file = FileHead(path, 1000);
    ASSERT_EQ(file.size(), 82 + 8);
    EXPECT_EQ(file.left(4), "RIFF");
    // The header stays RIFF, with 32-bit size 82 + 8 − 8 = 82.
    EXPECT_EQ(LeAt<quint32>(file, 4), 82u + 8 - 8);
    // The reserve stays a JUNK chunk of 28 (0x1c) bytes with a zeroed body.
    EXPECT_EQ(file.mid(8, 16), QByteArray("WAVEJUNK\x1c\0\0\0", 12) + QByteArray(4, '\0'));
    EXPECT_EQ(file.mid(24, 24), QByteArray(24, '\0'));
    EXPECT_EQ(file.mid(74, 8), QByteArray("data\x08\0\0\0", 8));
    ExpectReadsBack(path, 8);
}

// Without a plan the stream makes no reserve (ReservePos −1). The header is 46 bytes, with the
// data tag at 38 and its size at 42.
TEST(WaveStreamRF64, UnplannedRecordPast4GiBSaysItsSizesDoNotFit) {
    avtest::TTempFolder dir;
    const QString path = dir.Path() + QStringLiteral("long.wav");
    // 4 GiB + 4 is just past the 32-bit limit; the RIFF and data sizes then hold 0xFFFFFFFF.
    const qint64 dataSize = 4 * kGiB + 4;
    {
        TWaveFileStream stream(path, TWaveFileMode::Create);
        WriteSparseRecord(stream, dataSize);
        EXPECT_EQ(stream.ReservePos(), -1);
    }
    EXPECT_LT(DiskUsage(path), 1 << 20);
    const QByteArray head = FileHead(path, 46);
    EXPECT_EQ(head.left(4), "RIFF");
    EXPECT_EQ(LeAt<quint32>(head, 4), 0xFFFFFFFFu);
    // The two zero bytes are the end of the 18-byte format body, just before the data tag.
    EXPECT_EQ(head.mid(36, 6), QByteArray("\0\0data", 6));
    EXPECT_EQ(LeAt<quint32>(head, 42), 0xFFFFFFFFu);
    // The data then runs to the end of the file.
    ExpectReadsBack(path, dataSize);
}
