#include "audio/wave/WaveHeader.h"

#include "audio/wave/WaveFormat.h"
#include "audio/wave/WaveStream.h"
#include "files/TextFiles.h"

#include <QIODevice>

namespace av {

namespace {

// A "fmt " chunk longer than this is not a wave-format record (extensible is 40 bytes).
constexpr quint32 kFormatChunkLimit = 1024;

[[noreturn]] void RaiseDeviceError(const QIODevice& stream, const char* what) {
    throw EInOutError(QStringLiteral("%1. %2").arg(QLatin1String(what), stream.errorString()));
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
    TRiffChunks chunks(
        [&stream](qint64 pos, qint64 count) { return ReadExactly(stream, pos, count); }, startPos);
    if (!chunks.IsWave())
        throw EWaveStreamError(QStringLiteral("Not a WAV file"));

    TWaveLayout layout;
    qint64 ds64DataSize = -1;
    bool formatSeen = false;
    while (const std::optional<TRiffChunk> chunk = chunks.Next()) {
        const quint32 size = chunk->Size;
        if (chunk->Is(kTagData)) {
            if (!formatSeen)
                throw EWaveStreamError(QStringLiteral("Format is invalid"));
            layout.DataHeaderPos = chunk->Pos;
            layout.DataStart = chunk->BodyPos();
            if (size != kSizeUnknown)
                layout.DataSize = size;
            else if (chunks.Rf64())
                layout.DataSize = ds64DataSize;
            return layout;
        }
        if (chunk->Is(kTagFmt)) {
            if (size < kWaveFormatMinSize || size > kFormatChunkLimit)
                throw EWaveStreamError(QStringLiteral("Format is invalid"));
            layout.Format = chunks.Body(*chunk, size);
            if (layout.Format.size() < static_cast<qint64>(size))
                throw EWaveStreamError(QStringLiteral("Format is invalid"));
            formatSeen = true;
        } else if (chunk->Index == 0 && size >= kDs64BodySize &&
                   (chunk->Is(kTagJunk) || chunk->Is(kTagDs64))) {
            // Only a chunk of exactly the size this stream writes is its reserve, which closing
            // rewrites; a longer one belongs to another writer and stays as it is.
            if (size == kDs64BodySize)
                layout.ReservePos = chunk->Pos;
            if (chunks.Rf64() && chunk->Is(kTagDs64)) {
                if (const auto dataSize = Ds64DataSize(chunks.Body(*chunk, 16)))
                    ds64DataSize = static_cast<qint64>(*dataSize);
            }
        }
    }
    throw EWaveStreamError(QStringLiteral("WAV file has no data chunk"));
}

} // namespace av
