#pragma once

#include <QString>

namespace av {

struct TEncoderFormat;

// Bytes per second of the capture format chosen by the positions of the rate, bits and
// channels lists (16000 ... 96000 Hz; 8 or 16 bits; mono or stereo).
qint64 PcmBytesPerSec(int rateIndex, int bitIndex, int monoIndex);

// Bytes per second of a compressed format: its bitrate (1 kbit = 1024 bits) / 8. 1 when no
// format is chosen; 0 when the format does not know its bitrate.
qint64 EncodedBytesPerSec(const TEncoderFormat* format);

// "<MB> Mb ( <days> дн. <hh:nn:ss> )": the size and how long a record at bytesPerSec fills
// it. A rate of 0 leaves the time unknown ("?") rather than dividing by it.
QString SpaceText(qint64 bytes, qint64 bytesPerSec);

} // namespace av
