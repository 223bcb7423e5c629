#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

namespace av {

// RIFF chunk tags and fixed sizes of the WAV headers the program writes and reads.
inline constexpr char kTagRiff[] = "RIFF";
inline constexpr char kTagRf64[] = "RF64";
inline constexpr char kTagBw64[] = "BW64"; // ITU BS.2088: RF64's layout under another name
inline constexpr char kTagWave[] = "WAVE";
inline constexpr char kTagFmt[] = "fmt ";
inline constexpr char kTagData[] = "data";
inline constexpr char kTagJunk[] = "JUNK";
inline constexpr char kTagDs64[] = "ds64";
inline constexpr qint64 kRiffHeaderSize = 12; // tag, size, form type
inline constexpr qint64 kChunkHeaderSize = 8; // tag, size
inline constexpr qint64 kDs64BodySize = 28;   // RIFF size, data size, sample count, table length
inline constexpr quint32 kSizeUnknown =
    0xFFFFFFFF; // a 32-bit size that does not fit; RF64's marker

// One chunk of a RIFF file, as its header gives it.
struct TRiffChunk {
    int Index = 0;    // 0 for the chunk right after the file header
    QByteArray Tag;   // four bytes
    quint32 Size = 0; // of the body, as the header says (kSizeUnknown in RF64: see ds64)
    qint64 Pos = 0;   // of the chunk header

    bool Is(const char (&tag)[5]) const { return Tag == QByteArrayView(tag, 4); }
    qint64 BodyPos() const { return Pos + kChunkHeaderSize; }
    // Chunks are word-aligned: an odd body is followed by a pad byte.
    qint64 NextPos() const { return BodyPos() + Size + (Size & 1u); }
};

// Reads up to count bytes at pos of a file, fewer at its end. It may raise; the walk passes its
// errors on.
using TRiffReadAt = std::function<QByteArray(qint64 pos, qint64 count)>;

// Walks the chunks of a WAV file (RIFF, or RF64/BW64 with the large sizes in a ds64 chunk), one
// chunk header at a time; what a chunk's body means is for the caller, who reads the bodies it
// needs. The walk ends at a chunk header cut short by the end of the file and after ChunkLimit
// chunks.
class TRiffChunks {
public:
    // The data chunk of a real WAV file comes after a handful of chunks; a header that has none
    // among this many is damaged, and walking on would read the whole file a few bytes at a time.
    static constexpr int ChunkLimit = 64;

    // Reads the file header at startPos.
    explicit TRiffChunks(TRiffReadAt readAt, qint64 startPos = 0);

    // The file header says RIFF, RF64 or BW64, with the form type WAVE.
    bool IsWave() const { return FWave; }
    // RF64 or BW64: a size that does not fit 32 bits is kSizeUnknown, the real one is in ds64.
    bool Rf64() const { return FRf64; }

    // The next chunk; nothing once the walk has ended (always nothing when not IsWave).
    std::optional<TRiffChunk> Next();
    // Up to count bytes from the start of the chunk's body; the chunk's size does not bound it.
    QByteArray Body(const TRiffChunk& chunk, qint64 count) const;

private:
    TRiffReadAt FReadAt;
    bool FWave = false;
    bool FRf64 = false;
    int FIndex = 0;
    qint64 FPos = 0; // the next chunk header
};

// The data chunk's size from the body of a ds64 chunk (EBU Tech 3306: RIFF size, data size, ...);
// nothing when the body is too short to hold it.
std::optional<quint64> Ds64DataSize(const QByteArray& body);

} // namespace av
