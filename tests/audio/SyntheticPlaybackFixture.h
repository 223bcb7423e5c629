#pragma once

// The player on the synthetic output, driven by a test clock: the output plays as the clock
// advances, and the pacer runs the ticks the real timers would run (the channel's refill every
// 400 ms, the player's tick every 30 ms, and optionally the window's 100 ms display timer).
// Files carry a counting pattern, so every played frame tells where in the file it came from.
#include "audio/playback/DSMixerChannel.h"
#include "audio/playback/DSPlayer.h"
#include "audio/playback/SyntheticPlaybackOutput.h"
#include "audio/wave/WaveFileStream.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace avtest {

// Stereo 16-bit frames whose left sample is the low and right sample the high half of the
// frame's number: frame n of the file reads back as n.
inline void WriteCountingWav(const QString& path, int rate, double seconds) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const auto frames = static_cast<qint64>(seconds * rate);
    std::vector<quint16> samples(static_cast<std::size_t>(frames) * 2);
    for (qint64 n = 0; n < frames; ++n) {
        samples[static_cast<std::size_t>(2 * n)] = static_cast<quint16>(n & 0xFFFF);
        samples[static_cast<std::size_t>(2 * n + 1)] = static_cast<quint16>(n >> 16);
    }
    av::TWaveFileStream wav(path, av::TWaveFileMode::Create);
    wav.SetPCMFormat(static_cast<quint32>(rate), 16, 2);
    wav.SetOpened(true);
    wav.WriteBuffer(samples.data(), static_cast<qint64>(samples.size() * sizeof(quint16)));
    wav.Close();
}

// The frame numbers of counting-pattern PCM (stereo 16-bit).
inline std::vector<qint64> FrameNumbers(const QByteArray& pcm) {
    std::vector<qint64> numbers;
    const auto* data = reinterpret_cast<const uchar*>(pcm.constData());
    for (qsizetype at = 0; at + 4 <= pcm.size(); at += 4) {
        const qint64 low = data[at] | (data[at + 1] << 8);
        const qint64 high = data[at + 2] | (data[at + 3] << 8);
        numbers.push_back(low | (high << 16));
    }
    return numbers;
}

// Whether the frames are first, first + 1, ... and count of them: the file played without a
// gap or a repeat from frame first on.
inline ::testing::AssertionResult PlaysFrom(const QByteArray& pcm, qint64 first, qint64 count) {
    const std::vector<qint64> frames = FrameNumbers(pcm);
    if (static_cast<qint64>(frames.size()) != count)
        return ::testing::AssertionFailure()
               << frames.size() << " frames played, " << count << " expected";
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i] != first + static_cast<qint64>(i))
            return ::testing::AssertionFailure() << "frame " << i << " is file frame " << frames[i]
                                                 << ", expected " << first + static_cast<qint64>(i);
    return ::testing::AssertionSuccess();
}

// Runs the ticks of the player's timers as the test clock advances, 10 ms a step.
class TPlaybackPacer {
public:
    static constexpr int StepMs = 10;

    TPlaybackPacer(av::TTestClock& clock, std::function<av::TDSPlayer&()> player)
        : FClock(clock), FPlayer(std::move(player)) {}

    // Also run every 100 ms, after the player's ticks (the window's display timer).
    void SetEvery100Ms(std::function<void()> tick) { FEvery100 = std::move(tick); }

    void Step() {
        FClock.AdvanceMs(StepMs);
        FElapsed += StepMs;
        av::TDSPlayer& player = FPlayer();
        const int refill = player.Channel().RefillIntervalMs();
        if (FRefills && refill > 0 && FElapsed % refill == 0)
            player.Channel().ChannelTick();
        if (FElapsed % av::TDSPlayer::TickMs == 0)
            player.PlayerTick();
        if (FEvery100 && FElapsed % 100 == 0)
            FEvery100();
    }

    void Run(int ms) {
        for (int t = 0; t < ms; t += StepMs)
            Step();
    }

    // Steps until the condition holds, at most limitMs of test time; false if it never did.
    bool RunUntil(const std::function<bool()>& condition, int limitMs = 60000) {
        for (int t = 0; !condition(); t += StepMs) {
            if (t >= limitMs)
                return false;
            Step();
        }
        return true;
    }

    // Without refills the output runs dry, as when the refill thread is starved.
    void SetRefills(bool on) { FRefills = on; }
    // Test time since the pacer was made (ms).
    qint64 Elapsed() const { return FElapsed; }

private:
    av::TTestClock& FClock;
    std::function<av::TDSPlayer&()> FPlayer;
    std::function<void()> FEvery100;
    qint64 FElapsed = 0;
    bool FRefills = true;
};

// Makes every player created while it lives play on a synthetic output (the window's too).
class TScopedSyntheticPlayback {
public:
    TScopedSyntheticPlayback() {
        av::SetPlaybackBackendFactory([this] {
            auto backend = std::make_unique<av::TSyntheticPlaybackBackend>();
            Backend = backend.get();
            return backend;
        });
    }
    ~TScopedSyntheticPlayback() { av::SetPlaybackBackendFactory({}); }
    TScopedSyntheticPlayback(const TScopedSyntheticPlayback&) = delete;
    TScopedSyntheticPlayback& operator=(const TScopedSyntheticPlayback&) = delete;

    // The backend of the player made last; owned by that player.
    av::TSyntheticPlaybackBackend* Backend = nullptr;
};

// A player on a synthetic output of its own, on a test clock.
class SyntheticPlaybackTest : public ::testing::Test {
protected:
    SyntheticPlaybackTest()
        : FDir(), Clock(av::EncodeDateTime(2026, 3, 2, 10, 0, 0)),
          Pacer(*Clock, [this]() -> av::TDSPlayer& { return *Player; }) {
        auto backend = std::make_unique<av::TSyntheticPlaybackBackend>();
        Output = backend.get();
        Player = std::make_unique<av::TDSPlayer>(std::move(backend));
    }

    QString Path(const QString& name) const { return FDir.filePath(name); }
    // A counting-pattern WAV in the test's folder.
    QString CountingWav(const QString& name, int rate, double seconds) const {
        WriteCountingWav(Path(name), rate, seconds);
        return Path(name);
    }
    // What the output played of its stream (oldest first).
    QByteArray Played(int stream) const {
        const auto streams = Output->Streams();
        return stream < streams.size() ? streams[stream].PlayedBytes() : QByteArray();
    }

private:
    QTemporaryDir FDir; // first made, last gone: the player may still hold a file in it

protected:
    av::TScopedTestClock Clock;
    av::TSyntheticPlaybackBackend* Output = nullptr; // owned by the player
    std::unique_ptr<av::TDSPlayer> Player;
    TPlaybackPacer Pacer;
};

} // namespace avtest
