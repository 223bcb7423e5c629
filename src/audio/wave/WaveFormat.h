#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace av {

// The PCM wave-format record of a "fmt " chunk, 18 bytes little-endian on disk. The capture
// device describes its format with the same record.
struct TWaveFormatRecord {
    quint16 FormatTag = 0;      // 1 = PCM; foreign files may hold others (0xFFFE = extensible)
    quint16 Channels = 0;       // 1 or 2 in our records
    quint32 SamplesPerSec = 0;  // frames per second
    quint32 AvgBytesPerSec = 0; // BlockAlign × SamplesPerSec
    quint16 BlockAlign = 0;     // bytes per frame: Channels × (BitsPerSample div 8)
    quint16 BitsPerSample = 0;  // 8 (unsigned samples) or 16 (signed) in our records
    quint16 ExtraSize = 0;      // bytes of extension after the 18-byte record; 0 for PCM

    bool operator==(const TWaveFormatRecord&) const = default;
};

inline constexpr int kWaveFormatRecordSize = 18;
// Shortest "fmt " chunk a reader accepts: the record without its extra-size field.
inline constexpr int kWaveFormatMinSize = 16;
inline constexpr quint16 kWaveFormatPcm = 1;

// The record of a PCM format; block align and byte rate follow from the other values.
TWaveFormatRecord PcmWaveFormat(quint32 samplesPerSec, quint16 bitsPerSample, quint16 channels);

// The 18 bytes of the record.
QByteArray EncodeWaveFormat(const TWaveFormatRecord& format);

// The record read from its bytes: the extra size reads as 0 when only 16 bytes are given, and
// fewer than 16 bytes give an all-zero record.
TWaveFormatRecord DecodeWaveFormat(const char* data, qint64 size);

} // namespace av
