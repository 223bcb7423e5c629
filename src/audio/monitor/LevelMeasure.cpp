/*
 * Measures the peak sample magnitude of each meter bar in a PCM chunk on a 16-bit scale. It then
 * converts those peaks to dB relative to full scale.
 */
#include "audio/monitor/LevelMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace av {

namespace {

// Magnitude of the sample at a byte offset, on the 16-bit scale (0 .. 32768).
int Magnitude8(const unsigned char* bytes, qsizetype offset) {
    // Unsigned 8-bit samples centre on 128. Byte 0 gives 32768 and byte 255 gives 127 * 256 =
    // 32512.
    return std::abs((static_cast<int>(bytes[offset]) - 128) * 256);
}

int Magnitude16(const unsigned char* bytes, qsizetype offset) {
    // Bytes are read low first; 0x00 0x80 makes -32768, whose magnitude 32768 still fits in int.
    const auto value = static_cast<qint16>(static_cast<quint16>(bytes[offset]) |
                                           static_cast<quint16>(bytes[offset + 1] << 8));
    return std::abs(static_cast<int>(value));
}

} // namespace

TChunkPeaks MeasurePeaks(QByteArrayView chunk, int bitsPerSample) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
    const qsizetype sampleSize = bitsPerSample == 8 ? 1 : 2;
    const qsizetype samples = chunk.size() / sampleSize;
    const auto magnitude = sampleSize == 1 ? Magnitude8 : Magnitude16;
    int left = 0;
    int right = 0;
    // Each pass takes one pair: an even index feeds the left bar, the following index the right.
    for (qsizetype i = 0; i < samples; i += 2) {
        left = std::max(left, magnitude(bytes, i * sampleSize));
        if (i + 1 < samples)
            right = std::max(right, magnitude(bytes, (i + 1) * sampleSize));
    }
    // A silent chunk yields 1, not 0, so the log in PeakToDb stays finite.
    return {std::max(left, 1), std::max(right, 1)};
}

double PeakToDb(int peak) {
    // A peak of 16384 gives 20 * log10(0.5), about -6.02 dB.
    return 20.0 * std::log10(static_cast<double>(std::max(peak, 1)) / FullScalePeak);
}

TChunkLevels MeasureLevels(QByteArrayView chunk, int bitsPerSample) {
    const TChunkPeaks peaks = MeasurePeaks(chunk, bitsPerSample);
    return {PeakToDb(peaks.Left), PeakToDb(peaks.Right)};
}

} // namespace av
