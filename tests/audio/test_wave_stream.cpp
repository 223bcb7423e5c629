/*
 * Tests the WAV stream classes by writing records to files or in-memory buffers, then checking
 * each header byte, the data bytes, and the counts returned by seek, read and write. Helpers build
 * little-endian header fields and patterned sound, and run sox as an independent decoder. They
 * also catch an exception of one type and compare its message text. A QBuffer subclass refuses
 * writes past a byte limit, so failures of the inner device can be seen surfacing as exceptions.
 * The cases cover creating records, size patching on destruction, reading back the stream's own
 * and sox's files, and parsing or rejecting raw chunk layouts.
 */
#include "audio/wave/WaveFileStream.h"
#include "audio/wave/WaveStream.h"
#include "files/TextFiles.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace av;

namespace {

QByteArray Le16(quint16 v) {
    // Low byte first, then high byte: Le16(0x1234) yields the bytes 0x34, 0x12.
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}
QByteArray Le32(quint32 v) {
    // Splits the value into 16-bit halves and emits the low half first, so all four bytes come out
    // least significant first.
    return Le16(static_cast<quint16>(v & 0xFFFF)) + Le16(static_cast<quint16>(v >> 16));
}
quint32 Le32At(const QByteArray& bytes, qint64 offset) {
    // Reads four little-endian bytes at offset; the caller must keep offset + 4 within the array.
    // The tests use it for the RIFF size at offset 4 and the data size at offset 42.
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// The header a record of this format gets, written out field by field.
QByteArray ExpectedHeader(quint32 rate, quint16 bits, quint16 channels, quint16 blockAlign,
                          quint32 byteRate, quint32 riffSize, quint32 dataSize) {
    // Layout: 12 bytes of RIFF/WAVE, a 26-byte fmt chunk (8-byte header plus an 18-byte body
    // ending in a zero extra-size field), then the 8-byte data chunk header. That totals 46 bytes
    // with the data header at 38. The format tag is 1.
    return "RIFF" + Le32(riffSize) + "WAVE" + "fmt " + Le32(18) + Le16(1) + Le16(channels) +
           Le32(rate) + Le32(byteRate) + Le16(blockAlign) + Le16(bits) + Le16(0) + "data" +
           Le32(dataSize);
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // An unopenable file gives an empty array, which compares unequal to any expected header
    // instead of aborting the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Pattern(qint64 size, int seed = 0) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

// Runs sox (or soxi) and returns its standard output; fails the test when it is missing.
QByteArray RunSox(const QString& program, const QStringList& args) {
    const QString path = QStandardPaths::findExecutable(program);
    // ADD_FAILURE is non-fatal, so the caller continues with empty output and its comparison fails
    // visibly.
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed (apt-get install sox)";
        return {};
    }
    QProcess process;
    process.start(path, args);
    // A run that exceeds 30 s or exits with a nonzero code counts as a failure, and its stderr is
    // added to the message.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// The sound data of a WAV file as sox decodes it, in the file's own sample encoding.
QByteArray SoxRawData(const QString& wavFile) {
    // "-t raw -" sends headerless samples to stdout; with no encoding options the output keeps the
    // file's own encoding, so it can be compared byte for byte with stored data.
    return RunSox(QStringLiteral("sox"),
                  {wavFile, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-")});
}

// Fails when the action returns normally. An exception of any type other than E is not caught here
// and fails the test as uncaught. The message must match exactly.
template <typename E> void ExpectRaises(const std::function<void()>& action, const QString& text) {
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << text.toStdString();
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), text);
    }
}

// A buffer that fails every write once limit bytes are written, like a full disk.
class TFullBuffer : public QBuffer {
public:
    // Opened at construction so a stream can write into it right away; the buffer then grows until
    // the limit.
    explicit TFullBuffer(qint64 limit) : FLimit(limit) { open(QIODevice::ReadWrite); }

protected:
    qint64 writeData(const char* data, qint64 count) override {
        // A write ending exactly at the limit still passes. With limit 54: position 46 + 8 = 54
        // succeeds, and the next 8 bytes (62) fail. The error string set here is what the stream
        // appends to its message.
        if (pos() + count > FLimit) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QBuffer::writeData(data, count);
    }

private:
    qint64 FLimit;
};

// BlockAlign is Channels * Bits / 8 and ByteRate is Rate * BlockAlign; for example 44100 Hz, 16
// bit, 2 channels gives 4 and 176400.
struct TFormatCase {
    quint32 Rate;
    quint16 Bits;
    quint16 Channels;
    quint16 BlockAlign;
    quint32 ByteRate;
};

// Mixes 8 and 16 bits with mono and stereo across several rates, so every derived header field
// varies between cases.
const TFormatCase kFormats[] = {
    {16000, 8, 1, 1, 16000},   {22050, 8, 2, 2, 44100},  {32000, 16, 1, 2, 64000},
    {44100, 16, 2, 4, 176400}, {48000, 8, 1, 1, 48000},  {64000, 16, 1, 2, 128000},
    {96000, 16, 2, 4, 384000}, {96000, 8, 2, 2, 192000},
};

} // namespace

TEST(WaveStream, NewRecordHasTheExact46ByteHeader) {
    avtest::TTempFolder dir;
    for (const TFormatCase& c : kFormats) {
        // Labels every failure inside the loop with the format being checked.
        SCOPED_TRACE(testing::Message() << c.Rate << " Hz " << c.Bits << " bit " << c.Channels);
        // Create mode replaces whatever the file held before.
        const QString path = dir.Write(QStringLiteral("rec.wav"), QByteArray(1000, 'x'));
        {
            // The file already holds 1000 bytes; the expected header below proves that creating it
            // truncates them.
            TWaveFileStream stream(path, TWaveFileMode::Create);
            EXPECT_EQ(stream.StartPos(), 0);
            stream.SetPCMFormat(c.Rate, c.Bits, c.Channels);
            EXPECT_EQ(stream.GetFormatSize(), 18);
            stream.SetOpened(true);
            EXPECT_TRUE(stream.Opened());
            // 38 = 12 RIFF bytes + 26 fmt bytes; the data begins 8 bytes later at 46.
            EXPECT_EQ(stream.DataHeaderPos(), 38);
            EXPECT_EQ(stream.DataStart(), 46);
            EXPECT_EQ(stream.GetDataSize(), 0);
            // Until the stream is freed the file holds the header with zero sizes.
            EXPECT_EQ(FileBytes(path),
                      ExpectedHeader(c.Rate, c.Bits, c.Channels, c.BlockAlign, c.ByteRate, 0, 0));
        }
        // After destruction the RIFF size is patched to 38 (46 − 8) while the data size stays 0.
        EXPECT_EQ(FileBytes(path),
                  ExpectedHeader(c.Rate, c.Bits, c.Channels, c.BlockAlign, c.ByteRate, 38, 0));
    }
}

TEST(WaveStream, SizesArePatchedOnCloseWithoutPadByte) {
    avtest::TTempFolder dir;
    const QString path = dir.Path() + QStringLiteral("odd.wav");
    // 6615 is odd, so this checks that no pad byte is appended after the data chunk.
    const QByteArray sound = Pattern(3 * 2205);
    {
        TWaveFileStream stream(path, TWaveFileMode::Create);
        stream.SetPCMFormat(22050, 8, 1);
        stream.SetOpened(true);
        for (int chunk = 0; chunk < 3; ++chunk)
            stream.WriteBuffer(sound.constData() + chunk * 2205, 2205);
        EXPECT_EQ(stream.Position(), 6615);
        EXPECT_EQ(stream.GetDataSize(), 6615);
        const QByteArray unpatched = FileBytes(path);
        EXPECT_EQ(unpatched.size(), 46 + 6615);
        // While the stream is alive, both size fields stay zero even though 6615 data bytes are
        // already on disk.
        EXPECT_EQ(Le32At(unpatched, 4), 0u);
        EXPECT_EQ(Le32At(unpatched, 42), 0u);
    }
    const QByteArray file = FileBytes(path);
    ASSERT_EQ(file.size(), 46 + 6615); // odd length, no pad byte
    // RIFF size = 6615 + 38 = 6653.
    EXPECT_EQ(file.left(46), ExpectedHeader(22050, 8, 1, 1, 22050, 6615 + 38, 6615));
    EXPECT_EQ(file.mid(46), sound);
    // Another program reads the same sound back.
    EXPECT_EQ(SoxRawData(path), sound);
}

TEST(WaveStream, PositionSeekAndSizeCountSoundBytesOnly) {
    // An inner stream that already holds 5 bytes: the WAV file starts behind them.
    QBuffer inner;
    inner.open(QIODevice::ReadWrite);
    inner.write("front");
    TWaveStream stream(&inner);
    // StartPos is the inner device's position when the stream is built: 5 after writing "front".
    // All header offsets are relative to it.
    EXPECT_EQ(stream.StartPos(), 5);
    stream.SetPCMFormat(16000, 16, 1);
    stream.BeginWrite();
    EXPECT_EQ(stream.DataStart(), 5 + 46);
    const QByteArray sound = Pattern(100);
    EXPECT_EQ(stream.Write(sound.constData(), sound.size()), 100);

    struct TSeekCase {
        qint64 Offset;
        TCustomWaveStream::TSeekOrigin Origin;
        qint64 Expected;
    };
    // Seeks are clamped to the range 0 through the data size (100): −1000 from 60 gives 0, −5 from
    // the beginning gives 0, and 1000 from the beginning or 5 past the end gives 100.
    const TSeekCase seeks[] = {
        {50, TCustomWaveStream::soBeginning, 50},    {10, TCustomWaveStream::soCurrent, 60},
        {-1000, TCustomWaveStream::soCurrent, 0},    {-5, TCustomWaveStream::soBeginning, 0},
        {0, TCustomWaveStream::soEnd, 100},          {-10, TCustomWaveStream::soEnd, 90},
        {1000, TCustomWaveStream::soBeginning, 100}, {5, TCustomWaveStream::soEnd, 100},
    };
    for (const TSeekCase& c : seeks) {
        SCOPED_TRACE(testing::Message() << c.Offset << " from " << c.Origin);
        EXPECT_EQ(stream.Seek(c.Offset, c.Origin), c.Expected);
        EXPECT_EQ(stream.Position(), c.Expected);
    }

    // Reads stop at the end of the data.
    char buffer[20];
    stream.SetPosition(90);
    // From position 90 only 10 of the 100 data bytes remain, so the read returns 10, and a further
    // read returns 0.
    EXPECT_EQ(stream.Read(buffer, 20), 10);
    EXPECT_EQ(QByteArray(buffer, 10), sound.mid(90));
    EXPECT_EQ(stream.Read(buffer, 20), 0);
    EXPECT_EQ(stream.Position(), 100);

    // A write inside the data overwrites in place; size and set-size leave the data alone.
    stream.SetPosition(10);
    EXPECT_EQ(stream.Write("ABCD", 4), 4);
    EXPECT_EQ(stream.Position(), 14);
    // SetSize is ignored: Size stays 100 and the position stays at 14.
    stream.SetSize(3);
    EXPECT_EQ(stream.Size(), 100);
    EXPECT_EQ(stream.Position(), 14);

    // Close writes the sizes into the header; the bytes checked below are the inner buffer's final
    // contents.
    stream.Close();
    EXPECT_FALSE(stream.Opened());
    const QByteArray bytes = inner.data();
    ASSERT_EQ(bytes.size(), 5 + 46 + 100);
    EXPECT_EQ(bytes.left(5), "front");
    // RIFF size = inner size - StartPos - 8.
    EXPECT_EQ(bytes.mid(5, 46), ExpectedHeader(16000, 16, 1, 2, 32000, 138, 100));
    // Data starts at 51 = 5 + 46, so the overwrite lands at 61.
    EXPECT_EQ(bytes.mid(51 + 10, 4), "ABCD");
    EXPECT_EQ(bytes.mid(51 + 14), sound.mid(14));
}

TEST(WaveStream, MisuseRaisesItsTexts) {
    QBuffer inner;
    inner.open(QIODevice::ReadWrite);
    TWaveStream stream(&inner);
    char byte = 0;
    // With no format set, opening throws and writes nothing to the inner buffer.
    ExpectRaises<EWaveStreamError>([&] { stream.SetOpened(true); }, "Format is invalid");
    ExpectRaises<EWaveStreamError>([&] { stream.Write("x", 1); }, "Stream not opend");
    ExpectRaises<EWaveStreamError>([&] { stream.Read(&byte, 1); }, "Stream not opend");
    EXPECT_EQ(stream.GetDataSize(), 0);
    // With no format and no data, GetDataSize and a seek to the end both report 0.
    EXPECT_EQ(stream.Seek(0, TCustomWaveStream::soEnd), 0);
    EXPECT_EQ(inner.size(), 0); // nothing written by the failed attempts

    stream.SetPCMFormat(44100, 16, 2);
    // SetOpened(false) on a stream that is not open has no effect.
    stream.SetOpened(false); // does nothing
    EXPECT_FALSE(stream.Opened());
    stream.SetOpened(true);
    ExpectRaises<EWaveStreamError>([&] { stream.SetOpened(true); },
                                   "Stream has already been opened");
    // BeginRead on an already opened stream raises the same error as opening it a second time.
    ExpectRaises<EWaveStreamError>([&] { stream.BeginRead(); }, "Stream has already been opened");

    // A capped data size cuts writes; the short write fails WriteBuffer.
    stream.SetFixedSize(true);
    stream.SetFixedDataSize(10);
    // The data size is capped at 10, so Write accepts only 10 of the 25 bytes and returns that
    // count instead of throwing.
    EXPECT_EQ(stream.Write(Pattern(25).constData(), 25), 10);
    // WriteBuffer throws when the underlying Write returns fewer bytes than requested; here
    // nothing fits, so the position stays 10.
    ExpectRaises<EInOutError>([&] { stream.WriteBuffer("x", 1); }, "Stream write error");
    EXPECT_EQ(stream.Position(), 10);
}

TEST(WaveStream, InnerStreamFailuresSurface) {
    {
        // Limit 54 leaves room for the 46-byte header and exactly one 8-byte write.
        TFullBuffer full(46 + 8);
        TWaveStream stream(&full);
        stream.SetPCMFormat(44100, 16, 2);
        stream.BeginWrite();
        stream.WriteBuffer(Pattern(8).constData(), 8);
        ExpectRaises<EInOutError>([&] { stream.WriteBuffer(Pattern(8).constData(), 8); },
                                  "Stream write error. No space left on device");
        // The failed write does not advance the position.
        EXPECT_EQ(stream.Position(), 8);
    }
    {
        // 20 bytes cannot hold the 46-byte header, so BeginWrite itself throws.
        TFullBuffer full(20);
        TWaveStream stream(&full);
        stream.SetPCMFormat(44100, 16, 2);
        ExpectRaises<EInOutError>([&] { stream.BeginWrite(); },
                                  "Stream write error. No space left on device");
    }

    avtest::TTempFolder dir;
    const QString missing = dir.Path() + QStringLiteral("no/such/folder/x.wav");
    const struct {
        TWaveFileMode Mode;
        const char* Text;
    } opens[] = {
        {TWaveFileMode::Create, "Cannot create file"},
        {TWaveFileMode::OpenRead, "Cannot open file"},
        {TWaveFileMode::OpenReadWrite, "Cannot open file"},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.Text);
        // The message is the mode's text, the quoted path, then the system error text.
        ExpectRaises<EInOutError>(
            [&] { TWaveFileStream stream(missing, c.Mode); },
            QStringLiteral("%1 \"%2\". No such file or directory").arg(c.Text, missing));
    }
    const QString absent = dir.Path() + QStringLiteral("absent.wav");
    EXPECT_THROW(TWaveFileStream(absent, TWaveFileMode::OpenReadWrite), EInOutError);
    // A failed read-write open leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(absent)); // opening for repair never creates a file
}

TEST(WaveStream, ReadsBackItsOwnFileWithoutChangingIt) {
    avtest::TTempFolder dir;
    const QString path = dir.Path() + QStringLiteral("own.wav");
    const QByteArray sound = Pattern(1000, 3);
    {
        TWaveFileStream stream(path, TWaveFileMode::Create);
        stream.SetPCMFormat(48000, 16, 2);
        stream.SetOpened(true);
        stream.WriteBuffer(sound.constData(), sound.size());
    }
    const QByteArray written = FileBytes(path);

    // Both read modes must return the same format, size and bytes.
    for (const TWaveFileMode mode : {TWaveFileMode::OpenRead, TWaveFileMode::OpenReadWrite}) {
        TWaveFileStream stream(path, mode);
        stream.BeginRead();
        EXPECT_EQ(stream.Format(), PcmWaveFormat(48000, 16, 2));
        EXPECT_EQ(stream.GetDataSize(), 1000);
        EXPECT_EQ(stream.Position(), 0);
        QByteArray back(1000, '\0');
        stream.ReadBuffer(back.data(), back.size());
        EXPECT_EQ(back, sound);
        char more = 0;
        EXPECT_EQ(stream.Read(&more, 1), 0);
        // At the end, Read returns 0 quietly, whereas ReadBuffer throws because the full count
        // cannot be supplied.
        ExpectRaises<EInOutError>([&] { stream.ReadBuffer(&more, 1); }, "Stream read error");
    }
    // Reading in either mode leaves the file byte-identical.
    EXPECT_EQ(FileBytes(path), written);

    // Read-write overwrites data in place but never grows it or touches the header.
    {
        TWaveFileStream stream(path, TWaveFileMode::OpenReadWrite);
        stream.BeginRead();
        // Position 998 leaves 2 bytes before the end of the 1000-byte data.
        stream.Seek(-2, TCustomWaveStream::soEnd);
        // The write is cut at the data end, so only "WX" is stored and the call returns 2.
        EXPECT_EQ(stream.Write("WXYZ", 4), 2);
    }
    EXPECT_EQ(FileBytes(path), written.left(written.size() - 2) + "WX");
}

TEST(WaveStream, ReadsFilesWrittenBySox) {
    avtest::TTempFolder dir;
    const struct {
        const char* Rate;
        const char* Bits;
        const char* Channels;
        TWaveFormatRecord Format;
        qint64 DataSize;
    } cases[] = {
        {"44100", "16", "2", PcmWaveFormat(44100, 16, 2), 22050 * 4},
        {"22050", "8", "1", PcmWaveFormat(22050, 8, 1), 11025},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rate);
        const QString path = dir.Path() + QStringLiteral("sox%1.wav").arg(c.Rate);
        // Half a second of sine: data size = rate × 0.5 × block align, so 44100 × 0.5 × 4 = 88200
        // = 22050 × 4, and 22050 × 0.5 × 1 = 11025.
        RunSox(QStringLiteral("sox"), {"-n", "-r", c.Rate, "-c", c.Channels, "-b", c.Bits, path,
                                       "synth", "0.5", "sine", "440"});
        TWaveFileStream stream(path, TWaveFileMode::OpenRead);
        stream.BeginRead();
        TWaveFormatRecord format = stream.Format();
        format.ExtraSize = 0; // sox may write a 16-byte record without it
        EXPECT_EQ(format, c.Format);
        ASSERT_EQ(stream.GetDataSize(), c.DataSize);
        QByteArray sound(c.DataSize, '\0');
        stream.ReadBuffer(sound.data(), sound.size());
        EXPECT_EQ(sound, SoxRawData(path));
    }
}

TEST(WaveStream, ParsesForeignChunksAndRejectsDamagedHeaders) {
    // A 16-byte fmt body with no extra-size field: format 1, mono, 8000 Hz, 8 bit.
    const QByteArray fmt =
        "fmt " + Le32(16) + Le16(1) + Le16(1) + Le32(8000) + Le32(8000) + Le16(1) + Le16(8);
    const QByteArray data = "data" + Le32(4) + "abcd";
    // An odd 3-byte body is followed by one pad byte, so the chunk takes 8 + 3 + 1 = 12 bytes.
    const QByteArray odd = "LIST" + Le32(3) + "xyz" + '\0'; // odd body, then its pad byte
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Error; // empty: parses
        qint64 DataStart;
    } cases[] = {
        {"chunks before data", "RIFF" + Le32(0) + "WAVE" + odd + fmt + odd + data, {}, 68},
        {"size beyond the file",
         "RIFF" + Le32(0) + "WAVE" + fmt + "data" + Le32(99) + "ab",
         {},
         44},
        {"empty", QByteArray(), "Not a WAV file", 0},
        {"other form", "RIFF" + Le32(0) + "AVI " + fmt + data, "Not a WAV file", 0},
        {"no format", "RIFF" + Le32(0) + "WAVE" + data, "Format is invalid", 0},
        {"short format",
         "RIFF" + Le32(0) + "WAVE" + "fmt " + Le32(14) + QByteArray(14, '\1') + data,
         "Format is invalid", 0},
        {"cut format", "RIFF" + Le32(0) + "WAVE" + "fmt " + Le32(18) + "abc", "Format is invalid",
         0},
        {"no data", "RIFF" + Le32(0) + "WAVE" + fmt + odd, "WAV file has no data chunk", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = c.Bytes;
        QBuffer inner(&bytes);
        inner.open(QIODevice::ReadOnly);
        TWaveStream stream(&inner);
        // An empty Error means the case must parse; otherwise BeginRead must raise exactly that
        // text and leave the stream closed.
        if (!c.Error.isEmpty()) {
            ExpectRaises<EWaveStreamError>([&] { stream.BeginRead(); }, c.Error);
            EXPECT_FALSE(stream.Opened());
            continue;
        }
        stream.BeginRead();
        EXPECT_EQ(stream.DataStart(), c.DataStart);
        EXPECT_EQ(stream.Format().SamplesPerSec, 8000u);
        QByteArray sound(8, '\0');
        // Asks for 8 bytes and keeps only what Read returns. The first case gets "abcd" (the
        // chunk's 4 bytes). The "size beyond the file" case declares 99 bytes but yields only
        // "ab", and mid truncates to match.
        sound.resize(stream.Read(sound.data(), sound.size()));
        EXPECT_EQ(sound, bytes.mid(c.DataStart, 4)); // no more than the chunk or the file holds
    }
}
