#include "audio/wave/WaveHeader.h"

#include "audio/wave/WaveFormat.h"
#include "audio/wave/WaveStream.h"
#include "files/TextFiles.h"

#include <QIODevice>

namespace av {

namespace {

// A "fmt " chunk longer than this is not a wave-format record (extensible is 40 bytes).
constexpr quint32 kFormatChunkLimit = 1024;
// The data chunk of a real WAV file comes after a handful of chunks; a header that has none
// among this many is damaged, and walking on would read the whole file a few bytes at a time.
constexpr int kChunkLimit = 64;

[[noreturn]] void RaiseDeviceError(const QIODevice& stream, const char* what) {
    throw EInOutError(QStringLiteral("%1. %2").arg(QLatin1String(what), stream.errorString()));
}

bool HasTag(const QByteArray& bytes, qint64 offset, const char (&tag)[5]) {
    return bytes.size() >= offset + 4 && bytes.mid(offset, 4) == QByteArray(tag, 4);
}

QByteArray ReadExactly(QIODevice& stream, qint64 pos, qint64 count) {
    SeekInner(stream, pos);
    QByteArray bytes(count, '\0');
    bytes.resize(ReadInner(stream, bytes.data(), count));
    return bytes;
}

} // namespace

void SeekInner(QIODevice& stream, qint64 pos) {
    if (!stream.seek(pos))
        RaiseDeviceError(stream, "Stream seek error");
}

void WriteInner(QIODevice& stream, const QByteArray& bytes) {
    WriteInner(stream, bytes.constData(), bytes.size());
}

qint64 WriteInner(QIODevice& stream, const char* data, qint64 count) {
    if (count <= 0)
        return 0;
    // An unbuffered file writes everything or fails, so a short count is an error (disk full).
    const qint64 written = stream.write(data, count);
    if (written == count)
        return count;
    // A write cut short sets no error; the rest, tried once more, fails with the system's reason
    // ("No space left on device").
    if (written > 0 && stream.write(data + written, count - written) == count - written)
        return count;
    RaiseDeviceError(stream, "Stream write error");
}

qint64 ReadInner(QIODevice& stream, char* data, qint64 count) {
    if (count <= 0)
        return 0;
    const qint64 read = stream.read(data, count);
    if (read < 0)
        RaiseDeviceError(stream, "Stream read error");
    return read;
}

TWaveLayout ReadWaveLayout(QIODevice& stream, qint64 startPos) {
    const QByteArray riff = ReadExactly(stream, startPos, kRiffHeaderSize);
    const bool rf64 = HasTag(riff, 0, kTagRf64) || HasTag(riff, 0, kTagBw64);
    if (riff.size() < kRiffHeaderSize || !(rf64 || HasTag(riff, 0, kTagRiff)) ||
        !HasTag(riff, 8, kTagWave))
        throw EWaveStreamError(QStringLiteral("Not a WAV file"));

    TWaveLayout layout;
    qint64 ds64DataSize = -1;
    bool formatSeen = false;
    qint64 pos = startPos + kRiffHeaderSize;
    for (int chunk = 0; chunk < kChunkLimit; ++chunk) {
        const QByteArray header = ReadExactly(stream, pos, kChunkHeaderSize);
        if (header.size() < kChunkHeaderSize)
            throw EWaveStreamError(QStringLiteral("WAV file has no data chunk"));
        const quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
        const bool first = pos == startPos + kRiffHeaderSize;

        if (HasTag(header, 0, kTagData)) {
            if (!formatSeen)
                throw EWaveStreamError(QStringLiteral("Format is invalid"));
            layout.DataHeaderPos = pos;
            layout.DataStart = pos + kChunkHeaderSize;
            if (size != kSizeUnknown)
                layout.DataSize = size;
            else if (rf64)
                layout.DataSize = ds64DataSize;
            return layout;
        }
        if (HasTag(header, 0, kTagFmt)) {
            if (size < kWaveFormatMinSize || size > kFormatChunkLimit)
                throw EWaveStreamError(QStringLiteral("Format is invalid"));
            layout.Format = ReadExactly(stream, pos + kChunkHeaderSize, size);
            if (layout.Format.size() < static_cast<qint64>(size))
                throw EWaveStreamError(QStringLiteral("Format is invalid"));
            formatSeen = true;
        } else if (first && size >= kDs64BodySize &&
                   (HasTag(header, 0, kTagJunk) || HasTag(header, 0, kTagDs64))) {
            // Only a chunk of exactly the size this stream writes is its reserve, which closing
            // rewrites; a longer one belongs to another writer and stays as it is.
            if (size == kDs64BodySize)
                layout.ReservePos = pos;
            if (rf64 && HasTag(header, 0, kTagDs64)) {
                const QByteArray body = ReadExactly(stream, pos + kChunkHeaderSize, 16);
                if (body.size() == 16)
                    ds64DataSize = qFromLittleEndian<qint64>(body.constData() + 8);
            }
        }
        // Chunks are word-aligned: an odd body is followed by a pad byte.
        pos += kChunkHeaderSize + size + (size & 1);
    }
    throw EWaveStreamError(QStringLiteral("WAV file has no data chunk"));
}

} // namespace av
