// Scheduled cuts fall on the frame of their moment: a synthetic card whose clock runs 0.01 % off
// the system's hands its sound over at uneven moments, the recording timer comes late, and still
// every file holds exactly the frames between its grid points, with nothing lost or repeated.
#include "SyntheticRecorderFixture.h"

#include "time/LocaleFormat.h"

#include <QFileInfo>

#include <cmath>
#include <optional>
#include <random>

using namespace av;

namespace {

class SampleCuts : public avtest::TSyntheticRecorderTest {
protected:
    void SetUp() override {
        Options.SetLengthBox_ItemIndex(0); // 1-minute files on the minute
        Options.SetInFreqBox_ItemIndex(0); // 16000 Hz, 8 bit, mono: one byte a frame
        Options.SetInBitBox_ItemIndex(0);
        Options.SetInMonoBox_ItemIndex(0);
        TSyntheticRecorderTest::SetUp();
    }

    // The card: frame boundary k of the stream is captured at Origin + k / TrueRate. Every
    // 40 ± 30 ms it hands over what it captured up to LatencyMs before, with a latency figure
    // that may be off by up to NoiseMs.
    double TrueRate = 16000 * 1.0001;
    int LatencyMs = 20;
    double NoiseMs = 0;
    // Seconds the card had captured already when the stream opened (a buffer it hands over).
    double Backlog = 0;
    TDateTime Origin = 0;
    qint64 Sent = 0; // frames handed over since the stream opened
    double NextDelivery = 0;
    std::mt19937 Random{1302};
    int StepMs = 5;
    int Step = 0;
    int Day = 2; // of March 2026
    // The span in which the recording timer does not tick; FreezeCapture: the capture's
    // timer neither.
    std::optional<std::pair<TDateTime, TDateTime>> Frozen;
    bool FreezeCapture = false;

    // The stream just opened (a record started from a closed capture).
    void Opened() {
        Origin = Clock->Now() - SecondsToDays(Backlog);
        Sent = 0;
        NextDelivery = 0;
    }

    void Deliver(TDateTime now) {
        std::uniform_real_distribution<double> jitter(-30.0, 30.0);
        std::uniform_real_distribution<double> noise(-NoiseMs, NoiseMs);
        const double seconds = DaysToSeconds(now - Origin) - LatencyMs / 1000.0;
        const auto due = static_cast<qint64>(std::floor(seconds * TrueRate));
        if (Backend->Running() && due > Sent) {
            const double error = NoiseMs > 0 ? noise(Random) : 0.0;
            Backend->SetReportedLatencyUs(std::llround((LatencyMs + error) * 1000.0));
            Backend->ProduceBytes(due - Sent);
            Sent = due;
        }
        NextDelivery = DaysToSeconds(now - Origin) + (40.0 + jitter(Random)) / 1000.0;
    }

    // Steps of StepMs: the card hands over when due, the capture looks every 50 ms, the
    // recording timer ticks every 100 ms.
    void Advance(double seconds) {
        const auto steps = std::llround(seconds * 1000 / StepMs);
        for (qint64 i = 0; i < steps; ++i) {
            Clock->AdvanceMs(StepMs);
            SteadyMs += StepMs;
            Step += StepMs;
            const TDateTime now = Clock->Now();
            const bool frozen = Frozen && now > Frozen->first && now < Frozen->second;
            if (DaysToSeconds(now - Origin) >= NextDelivery)
                Deliver(now);
            if (Step % 50 == 0 && !(frozen && FreezeCapture))
                Recorder->Capture().Poll();
            if (Step % 100 == 0 && !frozen) {
                const bool closed = !Recorder->Capture().Active();
                Recorder->RecTimerTick();
                if (closed && Recorder->Capture().Active())
                    Opened();
            }
        }
    }

    // The frame of the stream whose boundary lies nearest to a moment.
    double TrueFrame(TDateTime moment) const { return DaysToSeconds(moment - Origin) * TrueRate; }

    TDateTime At(int hour, int minute, int second = 0, int ms = 0) const {
        return EncodeDateTime(2026, 3, Day, hour, minute, second, ms);
    }

    // What the files hold runs on from frame 0 of the stream without a gap or a repeat, and
    // ends no further back than the sound not yet delivered when the stream closed.
    void ExpectWholeStream(const QByteArray& all) {
        const qint64 produced = Backend->Produced();
        ASSERT_LE(all.size(), produced);
        ASSERT_GE(all.size(), produced - 16000 / 5);
        for (qsizetype i = 0; i < all.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char>(all[i]), static_cast<unsigned char>(i)) << i;
    }
};

// The file name and the description's start name the grid point, and the file's first frame is
// the one nearest to it, within 1 ms.
void ExpectStartsAt(const TCurrentRecord& record, TDateTime grid, double firstFrame,
                    double trueFrame, double rate) {
    EXPECT_LE(std::abs(firstFrame - trueFrame), rate / 1000.0)
        << "first frame " << firstFrame << ", the grid's " << trueFrame;
    EXPECT_LE(std::abs(record.Start - grid) * MsPerDay, 1.0);
    EXPECT_EQ(QFileInfo(record.WavFile).completeBaseName(),
              FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), grid));
}

} // namespace

TEST_F(SampleCuts, EveryFileHoldsTheFramesBetweenItsGridPoints) {
    const struct {
        const char* Name;
        double NoiseMs;
        bool FreezeCapture;
    } cases[] = {
        {"exact latency figures, late recording tick", 0, false},
        {"rough latency figures, late recording tick", 5, false},
        {"the whole process frozen across a cut", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Recorder->StopRecording(false);
        Finished.clear();
        NoiseMs = c.NoiseMs;
        FreezeCapture = c.FreezeCapture;
        ++Day; // a day of its own: no file name is taken already
        Clock->Set(At(10, 0, 30));
        Recorder->StartRecording(false);
        ASSERT_TRUE(Recorder->IsRecording());
        Opened();
        // The tick that should see 10:03:00 comes 1.7 s late.
        Frozen = std::make_pair(At(10, 2, 59, 950), At(10, 3, 1, 650));
        Advance(4 * 60);
        Recorder->StopRecording(false);

        ASSERT_EQ(Finished.size(), 5u);
        QByteArray all;
        for (std::size_t i = 0; i < Finished.size(); ++i) {
            SCOPED_TRACE(i);
            const QByteArray data = WavData(Finished[i]->WavFile);
            if (i > 0) {
                const TDateTime grid = At(10, static_cast<int>(i), 0);
                ExpectStartsAt(*Finished[i], grid, static_cast<double>(all.size()), TrueFrame(grid),
                               16000);
            }
            // The stop is the start plus the frames (the card runs 0.01 % fast: 6 ms a minute
            // past the grid, and the next record starts on the grid all the same).
            EXPECT_NEAR(DaysToSeconds(Finished[i]->Stop - Finished[i]->Start),
                        static_cast<double>(data.size()) / 16000, 1e-6);
            all += data;
        }
        // Nothing lost, nothing twice: the counting signal runs on through every cut.
        ExpectWholeStream(all);
    }
}

TEST_F(SampleCuts, ADayOfMinuteFilesLosesAndRepeatsNoFrame) {
    StepMs = 10; // the card's hand-overs still come 10 to 70 ms apart
    Clock->Set(At(0, 0, 0) - SecondsToDays(30));
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    Opened();
    // Checked as they come: a day of sound would fill the disk.
    qint64 position = 0;
    std::size_t checked = 0;
    const auto check = [&] {
        for (; checked < Finished.size(); ++checked) {
            const TCurrentRecord& record = *Finished[checked];
            const QByteArray data = WavData(record.WavFile);
            for (qsizetype i = 0; i < data.size(); ++i)
                ASSERT_EQ(static_cast<unsigned char>(data[i]),
                          static_cast<unsigned char>(position + i))
                    << "file " << checked << " byte " << i;
            if (checked > 0) {
                const TDateTime grid =
                    At(0, 0) + SecondsToDays(60.0 * static_cast<double>(checked - 1));
                const double nominal = DaysToSeconds(grid - Origin) * 16000;
                ASSERT_LE(std::abs(static_cast<double>(position) - TrueFrame(grid)), 16.0)
                    << "file " << checked << "; the card is ahead of its nominal rate by "
                    << TrueFrame(grid) - nominal << " frames";
                ASSERT_LE(std::abs(record.Start - grid) * MsPerDay, 1.0) << "file " << checked;
            }
            position += data.size();
            QFile::remove(record.WavFile);
        }
    };
    Advance(30);
    for (int hour = 0; hour < 24; ++hour) {
        Advance(3600);
        check();
        ASSERT_FALSE(HasFatalFailure());
    }
    Advance(1);
    Recorder->StopRecording(false);
    check();
    // The one started by hand, a day of minutes, and the one stopped by hand.
    EXPECT_EQ(checked, 1u + 24 * 60 + 1);
    const qint64 produced = Backend->Produced();
    EXPECT_LE(position, produced);
    EXPECT_GE(position, produced - 16000 / 5);
}

TEST_F(SampleCuts, AStartFromAClosedCaptureBeginsAtItsMoment) {
    StopTimes.Add(EncodeTime(10, 1, 0));
    StartTimes.Add(EncodeTime(10, 1, 30));
    Recorder->ComputeNextStart();
    Recorder->ComputeNextStop();
    // The card hands over 0.3 s it had captured before the stream opened.
    Backlog = 0.3;
    Recorder->StartRecording(false);
    Opened();
    Advance(70);
    ASSERT_EQ(Finished.size(), 1u);
    // The first record's frames run to the stop time's frame; its stop is its start plus
    // them, which the card's 0.01 % puts a few ms past the stop time.
    EXPECT_NEAR(DaysToSeconds(Finished[0]->Stop - Finished[0]->Start),
                static_cast<double>(WavData(Finished[0]->WavFile).size()) / 16000, 1e-6);
    EXPECT_LE(std::abs(Finished[0]->Stop - At(10, 1, 0)) * MsPerDay, 8.0);
    ASSERT_TRUE(Recorder->IsRecording());
    // Frames of the stream delivered or passed over; one byte each.
    const qint64 frames = Recorder->Capture().StreamFrames();
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 2u);

    // The second record's stream opened at the tick of 10:01:30 with 0.3 s of older sound:
    // that sound is passed over, the record begins with the frame of 10:01:30.
    const TDateTime start = At(10, 1, 30);
    const QByteArray data = WavData(Finished[1]->WavFile);
    ASSERT_GT(data.size(), 0);
    const double skipped = TrueFrame(start);
    EXPECT_NEAR(skipped, 0.3 * TrueRate, 1.0);
    const qint64 first = frames - data.size();
    EXPECT_LE(std::abs(static_cast<double>(first) - skipped), 16.0);
    for (qsizetype i = 0; i < data.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(data[i]), static_cast<unsigned char>(first + i)) << i;
    EXPECT_LE(std::abs(Finished[1]->Start - start) * MsPerDay, 1.0);
}

TEST_F(SampleCuts, TheCutAfterAnOverrunIsExactAgain) {
    Recorder->StartRecording(false); // 10:00:30
    Opened();
    // Nobody reads the ring for 32 s: more than its 30 s are overwritten and lost.
    FreezeCapture = true;
    Frozen = std::make_pair(At(10, 1, 20), At(10, 1, 52));
    Advance(100); // to 10:02:10
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 3u);
    const QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Потеря звука"))) << errors[0].toStdString();
    // The lost sound became silence of its length, so the stream keeps its frame count and the
    // cut at 10:02:00, 8 s after the map started again, falls on its frame.
    const qint64 first = WavData(Finished[0]->WavFile).size();
    const qint64 second = WavData(Finished[1]->WavFile).size();
    ExpectStartsAt(*Finished[1], At(10, 1), static_cast<double>(first), TrueFrame(At(10, 1)),
                   16000);
    ExpectStartsAt(*Finished[2], At(10, 2), static_cast<double>(first + second),
                   TrueFrame(At(10, 2)), 16000);
}

// A run started by hand at an odd moment, then cut on the minute: every record knows the moment
// of its first frame (the capture's time map), its name and its whole-second start are that
// moment's second, and its stop is that moment plus the frames it holds.
TEST_F(SampleCuts, EveryRecordCarriesTheMomentOfItsFirstFrame) {
    Recorder->StopRecording(false);
    Finished.clear();
    ++Day;
    Clock->Set(At(10, 0, 41, 600));
    Recorder->StartRecording(false);
    ASSERT_TRUE(Recorder->IsRecording());
    Opened();
    Advance(100);
    Recorder->StopRecording(false);
    ASSERT_EQ(Finished.size(), 3u);
    qint64 position = 0;
    for (std::size_t i = 0; i < Finished.size(); ++i) {
        SCOPED_TRACE(i);
        const TCurrentRecord& record = *Finished[i];
        const qint64 frames = WavData(record.WavFile).size();
        EXPECT_TRUE(record.StartExact);
        // The first frame's true capture moment, within a millisecond.
        const TDateTime firstFrameAt = Origin + SecondsToDays(position / TrueRate);
        EXPECT_LE(std::abs(record.Start - firstFrameAt) * MsPerDay, 1.0);
        EXPECT_EQ(QFileInfo(record.WavFile).completeBaseName(),
                  FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), StartSecond(record.Start)));
        EXPECT_NEAR(DaysToSeconds(record.Stop - record.Start), frames / 16000.0, 1e-6)
            << "the stop is the start plus the frames";
        position += frames;
    }
    EXPECT_EQ(QFileInfo(Finished[0]->WavFile).completeBaseName(),
              QStringLiteral("20260303-100041"));
    EXPECT_LE(std::abs(Finished[1]->Start - At(10, 1, 0)) * MsPerDay, 1.0);
}
