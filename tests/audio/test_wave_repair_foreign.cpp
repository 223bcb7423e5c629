// Repair at start rewrites only the header parts this program writes: a file another writer
// made, with a longer first chunk, keeps that chunk and its data.
#include "audio/wave/WaveFileStream.h"
#include "audio/wave/WaveHeader.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace av;

namespace {

using avtest::U32;

// form type, a first chunk of the given tag and body size, "fmt " of 8-bit mono 8000 Hz and
// a "data" chunk of 4 bytes.
QByteArray WaveWithFirstChunk(const char* riff, const char* tag, quint32 bodySize, quint32 riffSize,
                              quint32 dataSize) {
    QByteArray body(static_cast<qsizetype>(bodySize), '\0');
    if (QByteArray(tag) == "ds64" && bodySize >= 16) {
        QByteArray sizes;
        AppendLittleEndian<qint64>(sizes, 8 + 4 + 8 + bodySize + 8 + 16 + 8 + 4 - 8);
        AppendLittleEndian<qint64>(sizes, 4);
        body.replace(0, 16, sizes);
    }
    return QByteArray(riff, 4) + U32(riffSize) + "WAVE" + QByteArray(tag, 4) + U32(bodySize) +
           body + "fmt " + U32(16) + QByteArray("\x01\x00\x01\x00", 4) + U32(8000) + U32(8000) +
           QByteArray("\x01\x00\x08\x00", 4) + "data" + U32(dataSize) +
           QByteArray("\x80\x81\x82\x83", 4);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WaveRepairForeign, LongFirstChunkIsLeftAsItIs) {
    avtest::TTempFolder dir;
    const struct {
        const char* Name;
        QByteArray File;
        qsizetype BodySize;
        bool Unchanged; // its sizes were right already
    } cases[] = {
        // The 88-byte file: a JUNK chunk of 32 bytes before "fmt ".
        {"junk32", WaveWithFirstChunk("RIFF", "JUNK", 32, 80, 4), 32, true},
        {"junk40", WaveWithFirstChunk("RIFF", "JUNK", 40, 88, 4), 40, true},
        {"junk32_crashed", WaveWithFirstChunk("RIFF", "JUNK", 32, 0, 0), 32, false},
        {"ds64_32", WaveWithFirstChunk("RF64", "ds64", 32, kSizeUnknown, kSizeUnknown), 32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.Write(QStringLiteral("%1.wav").arg(QLatin1String(c.Name)), c.File);
        const qsizetype size = c.File.size();

        EXPECT_EQ(RepairWaveFile(path), 4);

        const QByteArray repaired = ReadAll(path);
        ASSERT_EQ(repaired.size(), size);
        if (c.Unchanged) {
            EXPECT_EQ(repaired, c.File);
        }
        // The first chunk keeps its tag, size and body; the format and the sound stay.
        EXPECT_EQ(repaired.mid(12, 8 + c.BodySize), c.File.mid(12, 8 + c.BodySize));
        EXPECT_EQ(repaired.mid(size - 36, 24), c.File.mid(size - 36, 24));
        EXPECT_EQ(repaired.mid(size - 12, 8), QByteArray("data") + U32(4));
        EXPECT_EQ(repaired.right(4), c.File.right(4));

        // It still reads as a WAV file with its 4 bytes of sound.
        TWaveFileStream stream(path, TWaveFileMode::OpenRead);
        stream.BeginRead();
        EXPECT_EQ(stream.GetDataSize(), 4);
        EXPECT_EQ(stream.Format().SamplesPerSec, 8000u);
    }
}

// The program's own reserve (exactly 28 bytes) is still patched when a crash left zero sizes.
TEST(WaveRepairForeign, OwnReserveChunkIsStillRepaired) {
    avtest::TTempFolder dir;
    const QString path = dir.Write(QStringLiteral("own.wav"),
                                   WaveWithFirstChunk("RIFF", "JUNK", kDs64BodySize, 0, 0));

    EXPECT_EQ(RepairWaveFile(path), 4);

    const QByteArray repaired = ReadAll(path);
    ASSERT_EQ(repaired.size(), 84);
    EXPECT_EQ(repaired.mid(4, 4), U32(76));
    EXPECT_EQ(repaired.mid(12, 8), QByteArray("JUNK") + U32(kDs64BodySize));
    EXPECT_EQ(repaired.mid(72, 8), QByteArray("data") + U32(4));
}
