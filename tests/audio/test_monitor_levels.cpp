// Peak and dB measurement of captured chunks, and the level meter's averaging of stored volumes.
#include "audio/monitor/LevelMeasure.h"
#include "audio/monitor/MeterLevels.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

using namespace av;

namespace {

// 20 * log10(1 / 32768)
constexpr double SilenceDb = -90.30899869919435;

QByteArray Pcm16(std::initializer_list<int> samples) {
    QByteArray bytes;
    for (const int sample : samples) {
        const auto value = static_cast<quint16>(static_cast<qint16>(sample));
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>(value >> 8));
    }
    return bytes;
}

QByteArray Pcm8(std::initializer_list<int> samples) {
    QByteArray bytes;
    for (const int sample : samples)
        bytes.append(static_cast<char>(static_cast<unsigned char>(sample)));
    return bytes;
}

struct TPeakCase {
    std::string Name;
    int Bits;
    QByteArray Chunk;
    int Left;
    int Right;
};

// Keeps CTest's test names short: the name alone, not the case's bytes.
void PrintTo(const TPeakCase& c, std::ostream* out) {
    *out << c.Name;
}

class PeakTable : public ::testing::TestWithParam<TPeakCase> {};

} // namespace

TEST_P(PeakTable, MeasuresBothBarsAndTheirLevels) {
    const TPeakCase& c = GetParam();
    const TChunkPeaks peaks = MeasurePeaks(c.Chunk, c.Bits);
    EXPECT_EQ(peaks.Left, c.Left);
    EXPECT_EQ(peaks.Right, c.Right);
    const TChunkLevels levels = MeasureLevels(c.Chunk, c.Bits);
    EXPECT_DOUBLE_EQ(levels.Left, 20.0 * std::log10(c.Left / 32768.0));
    EXPECT_DOUBLE_EQ(levels.Right, 20.0 * std::log10(c.Right / 32768.0));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, PeakTable,
    ::testing::Values(
        // 16-bit stereo frames: (left, right).
        TPeakCase{"Stereo16DigitalSilence", 16, Pcm16({0, 0, 0, 0}), 1, 1},
        TPeakCase{"Stereo16NegativeFullScale", 16, Pcm16({-32768, 0, 5, 7}), 32768, 7},
        TPeakCase{"Stereo16PositiveMaximum", 16, Pcm16({3, 32767, -4, 2}), 4, 32767},
        TPeakCase{"Stereo16PeakOfOne", 16, Pcm16({1, -1, 0, 0}), 1, 1},
        TPeakCase{"Stereo16Magnitudes", 16, Pcm16({1000, -30, -2000, 20}), 2000, 30},
        // Mono: the left bar takes the even-numbered samples, the right bar the odd ones.
        TPeakCase{"Mono16EvenAndOdd", 16, Pcm16({100, 200, -300, 50}), 300, 200},
        TPeakCase{"Mono16LoneLastSampleRaisesLeftOnly", 16, Pcm16({0, 0, -9000}), 9000, 1},
        TPeakCase{"Mono16TrailingByteIgnored", 16, Pcm16({-32768, 0}) + QByteArray(1, '\xFF'),
                  32768, 1},
        // 8-bit: (b - 128) * 256.
        TPeakCase{"Stereo8Silence", 8, Pcm8({128, 128, 128, 128}), 1, 1},
        TPeakCase{"Stereo8ZeroIsFullScale", 8, Pcm8({0, 128, 128, 255}), 32768, 32512},
        TPeakCase{"Stereo8NearMiddle", 8, Pcm8({129, 127, 128, 126}), 256, 512},
        TPeakCase{"Mono8EvenAndOdd", 8, Pcm8({130, 128, 118, 200, 128}), 2560, 18432},
        TPeakCase{"EmptyChunk", 16, QByteArray(), 1, 1}),
    [](const auto& param) { return param.param.Name; });

TEST(PeakToDb, SpansMinus90ToZero) {
    struct TCase {
        int Peak;
        double Db;
    };
    for (const TCase& c : {TCase{0, SilenceDb}, TCase{1, SilenceDb}, TCase{32768, 0.0},
                           TCase{16384, -6.020599913279624}, TCase{3277, -19.999}}) {
        SCOPED_TRACE(c.Peak);
        EXPECT_NEAR(PeakToDb(c.Peak), c.Db, 1e-3);
    }
    EXPECT_DOUBLE_EQ(PeakToDb(1), SilenceDb);
    EXPECT_DOUBLE_EQ(PeakToDb(32768), 0.0);
}

TEST(StoredVolume, MeanOfNewAndStoredUnlessSmoothing) {
    struct TCase {
        double Stored;
        double X;
        bool Smooth;
        double Expected;
    };
    for (const TCase& c : {
             TCase{-40, -20, false, -30}, // the mean of the new and the previous value
             TCase{-40, -40, false, -40}, // the same value changes nothing
             TCase{-91, 0, false, -45.5}, // from the meter's start value
             TCase{-10, 30, false, -10},  // the mean is stored as a negative value
             TCase{-91, 3, false, -44},   // -|(3 - 91) / 2|
             TCase{-40, -20, true, -20},  // with smoothing the value is taken as it is
             TCase{-40, 6, true, -6},     // ... made negative
         }) {
        SCOPED_TRACE(testing::Message() << c.Stored << " <- " << c.X << " smooth " << c.Smooth);
        EXPECT_DOUBLE_EQ(StoredVolume(c.Stored, c.X, c.Smooth), c.Expected);
    }
}

TEST(MeterLevels, StartsAtMinus91AndAveragesEachBar) {
    TMeterLevels meter;
    EXPECT_EQ(meter.VolumeLeft(), -91.0);
    EXPECT_EQ(meter.VolumeRight(), -91.0);
    meter.SetVolumes(0.0, SilenceDb);
    EXPECT_DOUBLE_EQ(meter.VolumeLeft(), -45.5);
    EXPECT_DOUBLE_EQ(meter.VolumeRight(), (SilenceDb - 91.0) / 2);
    EXPECT_DOUBLE_EQ(meter.Louder(), -45.5);
    // Setting -91 over and over only moves the bars halfway each time.
    meter.SetVolumes(-91, -91);
    EXPECT_DOUBLE_EQ(meter.VolumeLeft(), -68.25);
}

TEST(MeterLevels, LouderTakesTheHigherBar) {
    TMeterLevels meter(true);
    meter.SetVolumes(-30, -10);
    EXPECT_EQ(meter.Louder(), -10);
    meter.SetVolumes(-5, -10);
    EXPECT_EQ(meter.Louder(), -5);
}
