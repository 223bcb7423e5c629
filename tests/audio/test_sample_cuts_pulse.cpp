// Scheduled cuts against the real PulseAudio test server: a file between two scheduled cuts
// holds the sound of exactly its minute. Takes a little over a minute.
#include "RecorderParts.h"

#include "time/TimeFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace av;

namespace {

// PulseAudio's latency figures settle over the first seconds of a stream: the cuts come later.
constexpr double LeadSeconds = 12.5;

} // namespace

TEST(SampleCutsPulse, AMinuteBetweenScheduledCutsHoldsAMinuteOfSound) {
    avtest::ExpectTestServer();
    ASSERT_FALSE(HasFatalFailure());
    avtest::TRecorderParts parts(TMsgButton::No);
    parts.MakeRecorder();
    ASSERT_TRUE(parts.SelectTestSource()) << "the test server's source is missing";
    TRecorder& recorder = *parts.Recorder;
    TOptions& options = parts.Options;
    const std::vector<std::unique_ptr<TCurrentRecord>>& finished = parts.Finished;
    options.SetInFreqBox_ItemIndex(4); // 48000 Hz
    options.SetInBitBox_ItemIndex(1);  // 16 bit
    options.SetInMonoBox_ItemIndex(0); // mono
    options.SetLengthBox_ItemIndex(0); // 1 minute
    options.SetCheck_RoundTime_Checked(false);
    // A listed start cuts the running record once the capture has run for some seconds; the
    // minute from it ends at the next cut.
    TTimeList startTimes;
    TTimeList stopTimes;
    TLogBlockList blocks;
    TDateTime now = Clock().Now();
    // The listed start time must not fall on the next day: past midnight first.
    if (DateOf(now) != DateOf(now + SecondsToDays(LeadSeconds + 70))) {
        QThread::sleep(
            static_cast<unsigned long>(std::ceil(DaysToSeconds(DateOf(now) + 1 - now)) + 1));
        now = Clock().Now();
    }
    const TDateTime cut = RoundToSeconds(now + SecondsToDays(LeadSeconds));
    ASSERT_EQ(DateOf(now), DateOf(cut + SecondsToDays(70))) << "too close to midnight";
    startTimes.Add(cut - DateOf(cut));
    recorder.SetSchedule(&startTimes, &stopTimes, &blocks);
    recorder.StartRecording(false);
    ASSERT_TRUE(recorder.IsRecording());

    // The recording timer, as the window runs it.
    avtest::TRecorderTicker ticker(recorder);
    ticker.RunUntil([&] { return finished.size() >= 2; }, 90000);
    ASSERT_EQ(finished.size(), 2u);
    ASSERT_TRUE(recorder.IsRecording());
    recorder.StopRecording(false);

    const TCurrentRecord& minute = *finished[1];
    EXPECT_LE(std::abs(minute.Start - cut) * MsPerDay, 1.0);
    QFile file(minute.WavFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 frames = (file.size() - 46) / 2;
    // Its stop is its start plus its frames: the card's own clock, a little off the system's.
    EXPECT_NEAR(DaysToSeconds(minute.Stop - minute.Start), frames / 48000.0, 1e-6);
    EXPECT_LE(std::abs(minute.Stop - (cut + SecondsToDays(60))) * MsPerDay, 10.0);
    const qint64 off = frames - 60 * 48000;
    std::printf("[   info   ] a minute between cuts: %lld frames, %+lld (%+.3f ms)\n",
                static_cast<long long>(frames), static_cast<long long>(off),
                static_cast<double>(off) / 48.0);
    // Cut where a chunk happened to end, a file was tens of milliseconds off. On a quiet machine
    // this lands within 1 ms; a test suite running beside other tests delays the server's timing
    // answers by a little, so the test asks for 5 ms and the printed figure shows the rest.
    EXPECT_LE(std::abs(off), 5 * 48) << "60 s within 5 ms";
}
