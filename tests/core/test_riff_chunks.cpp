// The chunk walker that the WAV length reader and the WAV header reader share: which chunks it
// yields, where, and where its walk ends.
#include "files/RiffChunks.h"
#include "files/TextFiles.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace av;

namespace {

using avtest::U32;
using avtest::U64;

// Builds one chunk from the tag, the body size from U32, and the body. A zero pad byte follows an
// odd-sized body, so the next chunk starts on an even offset, while the size field keeps the
// unpadded length.
QByteArray Chunk(const char* tag, const QByteArray& body) {
    QByteArray bytes = QByteArray(tag, 4) + U32(static_cast<quint32>(body.size())) + body;
    if (body.size() % 2 != 0)
        bytes.append('\0');
    return bytes;
}

// The reader serves any range of the file; mid gives fewer bytes, or none, past the end, which is
// how the cut-short cases arise.
TRiffReadAt ReaderOf(const QByteArray& file) {
    return [file](qint64 pos, qint64 count) { return file.mid(pos, count); };
}

// The walk as text: "tag@position+size" for each chunk.
QString Walk(TRiffChunks& chunks) {
    QStringList seen;
    while (const std::optional<TRiffChunk> chunk = chunks.Next())
        seen.append(QStringLiteral("%1@%2+%3")
                        .arg(QString::fromLatin1(chunk->Tag).trimmed())
                        .arg(chunk->Pos)
                        .arg(chunk->Size));
    return seen.join(u' ');
}

} // namespace

TEST(RiffChunks, WalksTheChunksOfEachKindOfHeader) {
    const QByteArray fmt = Chunk("fmt ", QByteArray(16, '\1'));
    const QByteArray data = Chunk("data", QByteArray(6, '\2'));
    struct TCase {
        const char* Name;
        QByteArray File;
        qint64 Start;
        bool Wave;
        bool Rf64;
        const char* Chunks;
    };
    // Pos is where a chunk's header starts. The first chunk sits 12 bytes after Start (tag, size,
    // form type), so data in the plain file is at 12 + 8 + 16 = 36, and after the 3-byte prefix it
    // is at 3 + 12 = 15. In the padded case LIST ends at 12 + 8 + 3 + 1 = 24.
    const TCase cases[] = {
        {"plain", "RIFF" + U32(0) + "WAVE" + fmt + data, 0, true, false, "fmt@12+16 data@36+6"},
        {"odd body padded", "RIFF" + U32(0) + "WAVE" + Chunk("LIST", "abc") + fmt + data, 0, true,
         false, "LIST@12+3 fmt@24+16 data@48+6"},
        {"RF64", "RF64" + U32(kSizeUnknown) + "WAVE" + Chunk("ds64", QByteArray(28, '\0')) + fmt, 0,
         true, true, "ds64@12+28 fmt@48+16"},
        {"BW64", "BW64" + U32(kSizeUnknown) + "WAVE" + fmt, 0, true, true, "fmt@12+16"},
        {"after a prefix", "xyz" + ("RIFF" + U32(0) + "WAVE" + data), 3, true, false, "data@15+6"},
        {"no data chunk", "RIFF" + U32(0) + "WAVE" + fmt, 0, true, false, "fmt@12+16"},
        {"chunk header cut short", "RIFF" + U32(0) + "WAVE" + fmt + "dat", 0, true, false,
         "fmt@12+16"},
        // A size past the end is the header's word; the walk ends at the missing next header.
        {"body cut short", "RIFF" + U32(0) + "WAVE" + "data" + U32(1000) + "ab" + fmt, 0, true,
         false, "data@12+1000"},
        {"empty RIFF", "RIFF" + U32(4) + "WAVE", 0, true, false, ""},
        {"another form type", "RIFF" + U32(0) + "AVI " + fmt, 0, false, false, ""},
        {"another file", "ID3\x04 some mp3 bytes here", 0, false, false, ""},
        {"file header cut short", QByteArray("RIFF") + U32(0) + "WAV", 0, false, false, ""},
        {"empty", QByteArray(), 0, false, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRiffChunks chunks(ReaderOf(c.File), c.Start);
        EXPECT_EQ(chunks.IsWave(), c.Wave);
        EXPECT_EQ(chunks.Rf64(), c.Rf64);
        EXPECT_EQ(Walk(chunks), QString::fromLatin1(c.Chunks));
        EXPECT_FALSE(chunks.Next().has_value()) << "a walk that ended stays ended";
    }
}

// The file holds one JUNK chunk more than ChunkLimit, then data. The walk yields exactly
// ChunkLimit chunks, indexed from 0, and never reaches data. Each JUNK chunk takes 8 header bytes,
// 1 body byte and 1 pad byte, hence the last position 12 + 10 * (ChunkLimit - 1).
TEST(RiffChunks, StopsAfterTheChunkLimit) {
    QByteArray file = "RIFF" + U32(0) + "WAVE";
    for (int i = 0; i <= TRiffChunks::ChunkLimit; ++i)
        file += Chunk("JUNK", "x");
    file += Chunk("data", "ab");
    TRiffChunks chunks(ReaderOf(file));
    int count = 0;
    std::optional<TRiffChunk> last;
    while (const std::optional<TRiffChunk> chunk = chunks.Next()) {
        EXPECT_EQ(chunk->Index, count);
        last = chunk;
        ++count;
    }
    EXPECT_EQ(count, TRiffChunks::ChunkLimit);
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(last->Is(kTagJunk));
    EXPECT_EQ(last->Pos, 12 + 10 * (TRiffChunks::ChunkLimit - 1));
}

TEST(RiffChunks, ReadsBodiesWhereTheChunksSay) {
    // Three U64 values and a U32 make the 28-byte ds64 body, and Ds64DataSize returns the second
    // U64. The data body starts at 12 + 8 + 28 + 8: file header, ds64 header and body, data
    // header.
    const QByteArray ds64 = U64(1) + U64(0x123456789AULL) + U64(3) + U32(0);
    const QByteArray file =
        "RF64" + U32(kSizeUnknown) + "WAVE" + Chunk("ds64", ds64) + Chunk("data", "abcd");
    TRiffChunks chunks(ReaderOf(file));
    const std::optional<TRiffChunk> first = chunks.Next();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->Is(kTagDs64));
    EXPECT_FALSE(first->Is(kTagData));
    EXPECT_EQ(first->Index, 0);
    EXPECT_EQ(chunks.Body(*first, kDs64BodySize), ds64);
    EXPECT_EQ(Ds64DataSize(chunks.Body(*first, 16)), 0x123456789AULL);
    const std::optional<TRiffChunk> data = chunks.Next();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->BodyPos(), 12 + 8 + 28 + 8);
    // The body read is not bounded by the chunk: a caller that needs more than the chunk holds
    // sees what follows, up to the end of the file.
    EXPECT_EQ(chunks.Body(*data, 100), QByteArray("abcd"));
}

// Sixteen bytes, two U64 values, are enough; the 15-byte input and the empty one give no value.
TEST(RiffChunks, Ds64DataSizeNeedsBothSizes) {
    EXPECT_EQ(Ds64DataSize(U64(1) + U64(2)), 2u);
    EXPECT_EQ(Ds64DataSize(U64(1) + U64(0xFFFFFFFFFFFFFFFFULL) + U32(0)), 0xFFFFFFFFFFFFFFFFULL);
    EXPECT_FALSE(Ds64DataSize(U64(1) + U32(2) + "abc").has_value());
    EXPECT_FALSE(Ds64DataSize(QByteArray()).has_value());
}

// The constructor already reads the file header, so a reader that throws makes construction throw,
// with the EInOutError passed on to the caller.
TEST(RiffChunks, PassesTheReadersErrorsOn) {
    const TRiffReadAt failing = [](qint64, qint64) -> QByteArray {
        throw EInOutError(QStringLiteral("Stream read error. gone"));
    };
    EXPECT_THROW(TRiffChunks chunks(failing), EInOutError);
}
