// The map from captured frames to the wall clock: it follows a card clock that runs off the
// system's, averages a rough latency figure out, and starts again after a loss or a clock step.
#include "audio/capture/SampleClock.h"
#include "time/DateTime.h"
#include "time/TimeFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace av;

namespace {

const TDateTime Origin = EncodeDateTime(2026, 3, 2, 10, 0, 0);

// A card whose frame boundary k is captured at Origin + k / trueRate. Points come every
// 40 ± 30 ms, each with a latency figure off by up to noiseMs.
class TCard {
public:
    TCard(double trueRate, double noiseMs) : FTrueRate(trueRate), FNoiseMs(noiseMs) {}

    // Feeds the map until the card's sound reaches `seconds`.
    void FeedUntil(TSampleClock& map, double seconds) {
        std::uniform_real_distribution<double> jitter(-30.0, 30.0);
        std::uniform_real_distribution<double> noise(-FNoiseMs, FNoiseMs);
        while (FSeconds < seconds) {
            FSeconds += (40.0 + jitter(FRandom)) / 1000.0;
            const auto frame = static_cast<qint64>(std::floor(FSeconds * FTrueRate));
            if (frame <= FLast)
                continue;
            FLast = frame;
            const double error = FNoiseMs > 0 ? noise(FRandom) / 1000.0 : 0.0;
            map.Add(frame + FOffset, Moment(frame) + SecondsToDays(error));
        }
    }
    TDateTime Moment(qint64 frame) const {
        return Origin + SecondsToDays(static_cast<double>(frame) / FTrueRate) + FShift;
    }
    // The frames of this many seconds never reach the map (a loss the stream did not fill).
    void Lose(double seconds) { FOffset -= static_cast<qint64>(seconds * FTrueRate); }
    // The wall clock is stepped.
    void Step(double seconds) { FShift += SecondsToDays(seconds); }
    qint64 Offset() const { return FOffset; }

private:
    double FTrueRate;
    double FNoiseMs;
    std::mt19937 FRandom{20260302};
    double FSeconds = 0;
    qint64 FLast = -1;
    qint64 FOffset = 0;
    TDateTime FShift = 0;
};

double MsBetween(TDateTime a, TDateTime b) {
    return (a - b) * MsPerDay;
}

} // namespace

TEST(SampleClock, KnowsNothingBeforeItsFirstPoint) {
    TSampleClock map;
    map.Reset(48000);
    EXPECT_TRUE(map.Empty());
    EXPECT_FALSE(map.TimeAt(0));
    EXPECT_FALSE(map.FrameAt(Origin));
    map.Add(4800, Origin);
    ASSERT_TRUE(map.TimeAt(0));
    // One point: the nominal rate carries it to the other frames.
    EXPECT_NEAR(MsBetween(*map.TimeAt(0), Origin), -100.0, 1e-3);
    EXPECT_EQ(map.FrameAt(Origin + SecondsToDays(1.0)), 52800);
    map.Reset();
    EXPECT_TRUE(map.Empty());
}

TEST(SampleClock, FollowsACardClockOffTheSystemsAndAveragesALatencyFigureOut) {
    const struct {
        int Rate;
        double Off;     // the card's rate against its nominal one
        double NoiseMs; // how far off each latency figure may be
    } cases[] = {{16000, 1e-4, 0.0}, {16000, 1e-4, 5.0}, {48000, -1e-4, 5.0}, {96000, 1e-4, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rate << " Hz " << c.Off << " noise " << c.NoiseMs);
        const double trueRate = c.Rate * (1.0 + c.Off);
        TCard card(trueRate, c.NoiseMs);
        TSampleClock map;
        map.Reset(c.Rate);
        // At every minute of an hour, asked where the newest sound is, as a cut asks.
        for (int minute = 1; minute <= 60; ++minute) {
            card.FeedUntil(map, minute * 60.0);
            const TDateTime grid = Origin + SecondsToDays(minute * 60.0 - 0.05);
            const double trueFrame = DaysToSeconds(grid - Origin) * trueRate;
            const std::optional<qint64> frame = map.FrameAt(grid);
            ASSERT_TRUE(frame);
            // Within 1 ms, and the nearest frame when the figures are exact.
            EXPECT_LE(std::abs(static_cast<double>(*frame) - trueFrame), c.Rate / 1000.0)
                << "minute " << minute;
            if (c.NoiseMs == 0) {
                EXPECT_LE(std::abs(static_cast<double>(*frame) - trueFrame), 0.5 + 1e-6);
            }
            EXPECT_LE(std::abs(MsBetween(*map.TimeAt(*frame), card.Moment(*frame))), 1.0);
        }
        EXPECT_EQ(map.Restarts(), 0);
    }
}

TEST(SampleClock, StartsAgainAfterALossOrAClockStepAndIsExactAgainWithinSeconds) {
    const struct {
        const char* Name;
        double LostSeconds;
        double StepSeconds;
    } cases[] = {{"loss", 0.5, 0}, {"step ahead", 0, 3600}, {"step back", 0, -3600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const double trueRate = 48000 * 1.0001;
        TCard card(trueRate, 5.0);
        TSampleClock map;
        map.Reset(48000);
        card.FeedUntil(map, 60);
        card.Lose(c.LostSeconds);
        card.Step(c.StepSeconds);
        card.FeedUntil(map, 63);
        EXPECT_EQ(map.Restarts(), 1);
        // From the restart on the map rests on the new points alone.
        const qint64 frame = static_cast<qint64>(63 * trueRate) + card.Offset();
        const TDateTime truth = card.Moment(static_cast<qint64>(63 * trueRate));
        EXPECT_LE(std::abs(MsBetween(*map.TimeAt(frame), truth)), 2.0);
        card.FeedUntil(map, 90);
        EXPECT_LE(
            std::abs(MsBetween(*map.TimeAt(static_cast<qint64>(90 * trueRate) + card.Offset()),
                               card.Moment(static_cast<qint64>(90 * trueRate)))),
            1.0);
        EXPECT_EQ(map.Restarts(), 1);
    }
}

TEST(SampleClock, LeavesStrayFiguresOutAndFollowsAChangeThatStays) {
    const double rate = 48000;
    TSampleClock map;
    map.Reset(48000);
    const auto moment = [&](qint64 frame, double shiftMs) {
        return Origin + SecondsToDays(static_cast<double>(frame) / rate + shiftMs / 1000.0);
    };
    // Every eighth figure comes 10 ms late (a timing answer held up on its way).
    qint64 frame = 0;
    for (int i = 1; i <= 400; ++i) {
        frame += 9600; // 200 ms
        map.Add(frame, moment(frame, i % 8 == 0 ? 10.0 : 0.0));
    }
    EXPECT_EQ(map.Restarts(), 0);
    EXPECT_LE(std::abs(MsBetween(*map.TimeAt(frame), moment(frame, 0))), 0.05);
    // From now on every figure is 10 ms later: after a few the map starts again from them.
    for (int i = 0; i < 50; ++i) {
        frame += 9600;
        map.Add(frame, moment(frame, 10.0));
    }
    EXPECT_EQ(map.Restarts(), 1);
    EXPECT_LE(std::abs(MsBetween(*map.TimeAt(frame), moment(frame, 10.0))), 0.05);
}
