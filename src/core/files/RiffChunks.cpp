/*
 * Reads a WAV file's 12-byte header through the caller's reader, then walks its chunk headers one
 * at a time. The constructor settles whether the file is RIFF or RF64/BW64 WAVE. Next reads eight
 * bytes at the cursor and moves it past the body and pad byte. Body reads bytes on demand.
 */
#include "files/RiffChunks.h"

#include <QtEndian>

namespace av {

TRiffChunks::TRiffChunks(TRiffReadAt readAt, qint64 startPos)
    : FReadAt(std::move(readAt)), FPos(startPos + kRiffHeaderSize) {
    const QByteArray header = FReadAt(startPos, kRiffHeaderSize);
    // A short read or a form type other than WAVE leaves FWave false, so Next returns nothing from
    // the start.
    if (header.size() < kRiffHeaderSize || header.mid(8, 4) != QByteArrayView(kTagWave, 4))
        return;
    const QByteArray kind = header.left(4);
    FRf64 = kind == QByteArrayView(kTagRf64, 4) || kind == QByteArrayView(kTagBw64, 4);
    FWave = FRf64 || kind == QByteArrayView(kTagRiff, 4);
}

std::optional<TRiffChunk> TRiffChunks::Next() {
    if (!FWave || FIndex >= ChunkLimit)
        return std::nullopt;
    const QByteArray header = FReadAt(FPos, kChunkHeaderSize);
    if (header.size() < kChunkHeaderSize) {
        FIndex = ChunkLimit; // the file ends here
        return std::nullopt;
    }
    TRiffChunk chunk;
    chunk.Index = FIndex++;
    chunk.Tag = header.left(4);
    chunk.Size = qFromLittleEndian<quint32>(header.constData() + 4);
    chunk.Pos = FPos;
    // A chunk at 12 with Size 5 puts the next header at 12 + 8 + 5 + 1 = 26.
    FPos = chunk.NextPos();
    return chunk;
}

QByteArray TRiffChunks::Body(const TRiffChunk& chunk, qint64 count) const {
    return FReadAt(chunk.BodyPos(), count);
}

std::optional<quint64> Ds64DataSize(const QByteArray& body) {
    if (body.size() < 16)
        return std::nullopt;
    return qFromLittleEndian<quint64>(body.constData() + 8);
}

} // namespace av
