#pragma once

#include <QByteArrayView>

namespace av {

// Largest sample magnitude of a chunk: 1 (digital silence) .. 32768 (full scale).
inline constexpr int FullScalePeak = 32768;

// Peaks of the two meter bars. For stereo, Left and Right are the two channels; for mono, Left
// covers the even-numbered samples and Right the odd-numbered ones, so both show the mono level.
struct TChunkPeaks {
    int Left = 1;
    int Right = 1;
};

// Levels in dB relative to full scale: -90.31 (a peak of 1) .. 0 (a peak of 32768).
struct TChunkLevels {
    double Left = 0;
    double Right = 0;
};

// Walks a chunk of PCM sound (8-bit unsigned or 16-bit signed little-endian) in pairs of samples;
// the first sample of a pair raises the left peak, the second the right one. A lone last sample
// raises only the left peak, and a trailing byte that is no whole sample is ignored. A peak of 0
// is reported as 1, so that its level stays finite.
TChunkPeaks MeasurePeaks(QByteArrayView chunk, int bitsPerSample);

// 20 * log10(peak / 32768); a peak below 1 counts as 1.
double PeakToDb(int peak);

TChunkLevels MeasureLevels(QByteArrayView chunk, int bitsPerSample);

} // namespace av
