// The beeper's presets, its queue and sound thread against a recording output, the tone
// synthesis for sound servers, and the PC speaker's input device.
#include "audio/monitor/Beeper.h"
#include "audio/monitor/SpeakerToneOutput.h"
#include "audio/monitor/ToneSynth.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <linux/input.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace av {
// Found by googletest through argument-dependent lookup in TCmd's namespace. A failed tone
// comparison then prints as frequency/duration.
static void PrintTo(const TCmd& tone, std::ostream* out) {
    *out << tone.Frequency << "/" << tone.Duration;
}
} // namespace av

using namespace av;

namespace {

// Generous bound for the sound thread to get through the queue; only there to end a hung test.
constexpr auto Patience = std::chrono::seconds(30);

// Records the tones it is given; the first tone can be held until the test or an interrupt
// releases it.
class TRecordingOutput final : public TToneOutput {
public:
    // Counts overlapping calls into MaxActive and notes the calling thread. It wakes waiters
    // before holding. While held, the wait gives up the lock, so Release or Interrupt from another
    // thread can get in.
    void Play(const TCmd& tone) override {
        std::unique_lock lock(FLock);
        ++FActive;
        MaxActive = std::max(MaxActive, FActive);
        Played.append(tone);
        Threads.append(std::this_thread::get_id());
        FChanged.notify_all();
        // Played was just appended to, so a size of 1 means this is the first tone; later tones
        // never wait.
        if (Played.size() == 1 && HoldFirst)
            FChanged.wait(lock, [this] { return !HoldFirst; });
        --FActive;
    }
    // FinishedAfter keeps how many tones had begun each time the queue was reported empty. For
    // example, {17} means one report, after the 17th tone.
    void Finish() override {
        const std::lock_guard lock(FLock);
        ++Finished;
        FinishedAfter.append(Played.size());
        FChanged.notify_all();
    }
    // Release takes FLock itself, so it must run before this lock is taken; the mutex is not
    // recursive. It also frees a held Play, so the beeper's thread can end.
    void Interrupt() override {
        Release();
        const std::lock_guard lock(FLock);
        ++Interrupts;
    }

    void Release() {
        const std::lock_guard lock(FLock);
        HoldFirst = false;
        FChanged.notify_all();
    }
    // Waits until `count` tones were begun and the queue was reported empty after them.
    bool WaitFinished(qsizetype count) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, Patience, [&] {
            return !FinishedAfter.isEmpty() && FinishedAfter.last() >= count;
        });
    }
    bool WaitStarted(qsizetype count) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, Patience, [&] { return Played.size() >= count; });
    }

    // Read after the sound thread is idle or gone.
    QList<TCmd> Played;
    QList<std::thread::id> Threads;
    QList<qsizetype> FinishedAfter;
    int MaxActive = 0;
    int Finished = 0;
    int Interrupts = 0;
    // Set before the beeper exists; afterwards it is changed only under FLock by Release.
    bool HoldFirst = false;

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    // Number of Play calls in progress right now.
    int FActive = 0;
};

// Hands the beeper's calls to an output the test keeps, so that it can be read after the beeper
// is gone.
class TForwardingOutput final : public TToneOutput {
public:
    // The beeper takes ownership of its output. This forwarder is what it owns, while the test's
    // recording output outlives the beeper.
    explicit TForwardingOutput(TToneOutput& target) : FTarget(target) {}
    void Play(const TCmd& tone) override { FTarget.Play(tone); }
    void Finish() override { FTarget.Finish(); }
    void Interrupt() override { FTarget.Interrupt(); }

private:
    TToneOutput& FTarget;
};

std::unique_ptr<TToneOutput> To(TToneOutput& target) {
    return std::make_unique<TForwardingOutput>(target);
}

} // namespace

// ---- Presets ---------------------------------------------------------------------------------

TEST(PresetSounds, HaveTheirTonesInPlayingOrder) {
    // TotalMs counts pauses too. For example, psError is 150, a pause of 200, then 500: 850 ms.
    struct TCase {
        TPresetSound Sound;
        qsizetype Count;
        quint32 TotalMs;
        TCmd First;
        TCmd Last;
    };
    for (const TCase& c : {
             TCase{psOK, 3, 300, {932, 100}, {1046, 100}},
             TCase{psError, 3, 850, {92, 150}, {65, 500}},
             TCase{psWelcome, 7, 700, {932, 100}, {932, 100}},
             TCase{psEmergency, 8, 1600, {698, 200}, {494, 200}},
             TCase{psWrong, 14, 1000, {261, 150}, {65, 200}},
             TCase{psCall, 3, 1250, {196, 650}, {165, 500}},
             TCase{psOfficial, 15, 3000, {196, 200}, {131, 700}},
             TCase{psDaze, 12, 1200, {329, 100}, {311, 100}},
             TCase{psFall, 12, 1200, {329, 100}, {349, 100}},
             TCase{psChord, 12, 960, {494, 80}, {261, 80}},
             TCase{psWhisle, 4, 320, {523, 80}, {1046, 80}},
             TCase{psHanging, 12, 960, {784, 80}, {1397, 80}},
             TCase{psClimb, 12, 960, {261, 80}, {494, 80}},
         }) {
        // Names the failing preset by its enum value.
        SCOPED_TRACE(static_cast<int>(c.Sound));
        const QList<TCmd> tones = PresetTones(c.Sound);
        ASSERT_EQ(tones.size(), c.Count);
        EXPECT_EQ(PresetDurationMs(c.Sound), c.TotalMs);
        EXPECT_EQ(tones.first(), c.First);
        EXPECT_EQ(tones.last(), c.Last);
    }
}

TEST(PresetSounds, PausesAndSlidesAreWhereTheyBelong) {
    const QList<TCmd> welcome = PresetTones(psWelcome);
    EXPECT_EQ(welcome[3], (TCmd{TCmd::Pause, 100}));
    EXPECT_EQ(PresetTones(psError)[1], (TCmd{TCmd::Pause, 200}));
    // 150 + eleven slide steps of 50 + 100 + 200 makes this preset's 1000 ms.
    EXPECT_EQ(PresetTones(psWrong), (QList<TCmd>{{261, 150},
                                                 {247, 50},
                                                 {233, 50},
                                                 {220, 50},
                                                 {207, 50},
                                                 {196, 50},
                                                 {189, 50},
                                                 {174, 50},
                                                 {165, 50},
                                                 {155, 50},
                                                 {149, 50},
                                                 {138, 50},
                                                 {131, 100},
                                                 {65, 200}}));
    const QList<TCmd> daze = PresetTones(psDaze);
    // psDaze's twelve tones are one four-tone figure played three times.
    EXPECT_EQ(daze.mid(0, 4), daze.mid(4, 4));
    EXPECT_EQ(daze.mid(0, 4), daze.mid(8, 4));
    const QList<TCmd> official = PresetTones(psOfficial);
    EXPECT_EQ(official[7], (TCmd{TCmd::Pause, 100}));
    EXPECT_EQ(official[13], (TCmd{TCmd::Pause, 50}));
}

// ---- Queue and sound thread ------------------------------------------------------------------

TEST(Beeper, PlaysQueuedSoundsInOrderOneAfterAnotherOnItsOwnThread) {
    TRecordingOutput output;
    TbtBeeper beeper(To(output));
    EXPECT_EQ(beeper.DefaultSound(), psOK);
    beeper.PlayPreset(psError);
    beeper.AddTone(440, 30);
    beeper.Beep();
    beeper.AddTone(TCmd::Pause, 20);
    // Queue order follows call order across the preset, the single tone, Beep's default sound
    // (psOK) and the pause.
    const QList<TCmd> expected = PresetTones(psError) + QList<TCmd>{{440, 30}} + PresetTones(psOK) +
                                 QList<TCmd>{{TCmd::Pause, 20}};
    ASSERT_TRUE(output.WaitFinished(expected.size()));
    EXPECT_EQ(output.Played, expected);
    // A MaxActive of 1 means no two Play calls ever overlapped. Every tone also ran on one thread
    // that is not the test's.
    EXPECT_EQ(output.MaxActive, 1);
    for (const std::thread::id id : output.Threads) {
        EXPECT_EQ(id, output.Threads.first());
        EXPECT_NE(id, std::this_thread::get_id());
    }
    EXPECT_EQ(beeper.Queued(), 0);
}

TEST(Beeper, TonesQueuedWhileOneSoundsWaitTheirTurn) {
    TRecordingOutput output;
    // The first tone, 1000/10, stays inside Play until Release, so the later sounds pile up behind
    // it.
    output.HoldFirst = true;
    TbtBeeper beeper(To(output));
    beeper.SetDefaultSound(psEmergency);
    beeper.AddTone(1000, 10);
    ASSERT_TRUE(output.WaitStarted(1));
    beeper.Beep();
    beeper.Beep(); // queued twice, it plays twice in a row
    // Two psEmergency sounds of 8 tones each. The held tone has left the queue and is not counted.
    EXPECT_EQ(beeper.Queued(), 16);
    output.Release();
    ASSERT_TRUE(output.WaitFinished(17));
    EXPECT_EQ(output.Played,
              (QList<TCmd>{{1000, 10}} + PresetTones(psEmergency) + PresetTones(psEmergency)));
    EXPECT_EQ(output.MaxActive, 1);
    // 1 + 8 + 8 = 17 tones, with the queue reported empty only once, after all of them.
    EXPECT_EQ(output.FinishedAfter, QList<qsizetype>({17}));
}

TEST(Beeper, ATonePlayedAfterTheQueueRanEmptyWakesTheThreadAgain) {
    TRecordingOutput output;
    TbtBeeper beeper(To(output));
    // Each round waits for the empty-queue report before adding the next tone, so the thread has
    // gone idle every time. Twenty rounds give twenty reports.
    for (int round = 1; round <= 20; ++round) {
        beeper.AddTone(static_cast<quint16>(100 + round), 1);
        ASSERT_TRUE(output.WaitFinished(round)) << round;
    }
    EXPECT_EQ(output.Played.size(), 20);
    EXPECT_EQ(output.Finished, 20);
}

TEST(Beeper, DestroyingItEndsTheToneUnderWayAndDropsTheRest) {
    TRecordingOutput output;
    output.HoldFirst = true;
    {
        TbtBeeper beeper(To(output));
        // Fourteen tones are queued, and the first is held inside Play.
        beeper.PlayPreset(psWrong);
        ASSERT_TRUE(output.WaitStarted(1));
        // The destructor interrupts the held first tone and joins the thread.
    }
    // Only the held first tone was played; the other thirteen were dropped. No empty-queue report
    // came either.
    EXPECT_EQ(output.Played, QList<TCmd>({{261, 150}}));
    EXPECT_EQ(output.Interrupts, 1);
    EXPECT_EQ(output.Finished, 0);
}

TEST(SpeakerAlarm, MakesItsBeeperOnceAndSoundsEmergency) {
    TRecordingOutput recorded;
    TRecordingOutput* output = &recorded;
    int made = 0;
    // The factory is called lazily, so Beeper() stays null until the first Sound. The made counter
    // shows the factory runs once, however often the alarm sounds.
    TSpeakerAlarm alarm([&] {
        ++made;
        return To(recorded);
    });
    EXPECT_EQ(alarm.Beeper(), nullptr);
    alarm.Sound();
    ASSERT_NE(alarm.Beeper(), nullptr);
    EXPECT_EQ(alarm.Beeper()->DefaultSound(), psEmergency);
    // 8 is psEmergency's tone count; the second Sound brings the total to 16.
    ASSERT_TRUE(output->WaitFinished(8));
    alarm.Sound();
    ASSERT_TRUE(output->WaitFinished(16));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(output->Played, PresetTones(psEmergency) + PresetTones(psEmergency));
}

// ---- Synthesis for sound servers -------------------------------------------------------------

namespace {

// Sign changes of a sampled sine: about twice its frequency per second.
int ZeroCrossings(const std::vector<qint16>& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return crossings;
}

// The largest magnitude among the samples; 0 for silence or for no samples.
qint16 Peak(const std::vector<qint16>& samples) {
    qint16 peak = 0;
    for (const qint16 s : samples)
        peak = std::max<qint16>(peak, static_cast<qint16>(std::abs(s)));
    return peak;
}

// Records what a synthesising output writes; read it after the beeper is gone.
class TRecordingSink final : public TPcmSink {
public:
    // Fixed at 8000 Hz, so the synthesised tones can be compared with SynthesiseTone(tone, 8000).
    int SampleRate() const override { return 8000; }
    void Write(std::span<const qint16> samples) override {
        const std::lock_guard lock(FLock);
        Writes.emplace_back(samples.begin(), samples.end());
    }
    // Records how many writes came before this drain, e.g. {7} for one drain after seven tones.
    void Drain() override {
        const std::lock_guard lock(FLock);
        Drains.append(Writes.size());
        FDrained.notify_all();
    }
    void Interrupt() override {
        const std::lock_guard lock(FLock);
        ++Interrupts;
    }
    bool WaitDrained() {
        std::unique_lock lock(FLock);
        return FDrained.wait_for(lock, Patience, [this] { return !Drains.isEmpty(); });
    }

    std::vector<std::vector<qint16>> Writes;
    QList<std::size_t> Drains; // number of writes before each drain
    int Interrupts = 0;

private:
    std::mutex FLock;
    std::condition_variable FDrained;
};

// The synthesising output owns its sink. Forwarding lets the test's recording sink outlive it.
class TForwardingSink final : public TPcmSink {
public:
    explicit TForwardingSink(TPcmSink& target) : FTarget(target) {}
    int SampleRate() const override { return FTarget.SampleRate(); }
    void Write(std::span<const qint16> samples) override { FTarget.Write(samples); }
    void Drain() override { FTarget.Drain(); }
    void Interrupt() override { FTarget.Interrupt(); }

private:
    TPcmSink& FTarget;
};

} // namespace

TEST(ToneSynth, MakesASineOfTheToneOrSilence) {
    struct TCase {
        TCmd Tone;
        int Rate;
        std::size_t Samples;
        bool Audible;
    };
    // Length is rate × duration / 1000, e.g. 48000 × 100 / 1000 = 4800. Silent cases keep their
    // full length but have a peak of 0: a pause, 19 Hz, 4000 Hz at 8000 samples/s, and zero
    // duration (no samples at all).
    for (const TCase& c : {
             TCase{{440, 100}, 48000, 4800, true},
             TCase{{1046, 80}, 44100, 3528, true},
             TCase{{65, 500}, 8000, 4000, true},
             TCase{{TCmd::Pause, 200}, 48000, 9600, false},
             TCase{{19, 100}, 48000, 4800, false}, // below hearing
             TCase{{4000, 100}, 8000, 800, false}, // at half the rate: cannot be sampled
             TCase{{440, 0}, 48000, 0, false},
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.Tone.Frequency << "/" << c.Tone.Duration << " @" << c.Rate);
        const std::vector<qint16> samples = SynthesiseTone(c.Tone, c.Rate);
        ASSERT_EQ(samples.size(), c.Samples);
        if (!c.Audible) {
            EXPECT_EQ(Peak(samples), 0);
            continue;
        }
        // The peak lies within 1% of ToneAmplitude and never above it.
        EXPECT_GE(Peak(samples), ToneAmplitude * 99 / 100);
        EXPECT_LE(Peak(samples), ToneAmplitude);
        // For example, 440 Hz for 100 ms gives 2 × 440 × 0.1 = 88 sign changes, give or take 2.
        const double expected = 2.0 * c.Tone.Frequency * c.Tone.Duration / 1000.0;
        EXPECT_NEAR(ZeroCrossings(samples), expected, 2.0);
        // Faded in and out, so tones join without clicks.
        EXPECT_EQ(samples.front(), 0);
        // The fade-out leaves the last sample below a tenth of the amplitude.
        EXPECT_LT(std::abs(samples.back()), ToneAmplitude / 10);
    }
}

TEST(ToneSynth, TheOutputWritesEachToneToItsSinkAndDrainsWhenTheQueueEnds) {
    TRecordingSink recorded;
    {
        TbtBeeper beeper(
            std::make_unique<TSynthToneOutput>(std::make_unique<TForwardingSink>(recorded)));
        beeper.PlayPreset(psWelcome);
        // Waits for the end-of-queue drain. Leaving the block then destroys the beeper, its output
        // and the forwarding sink.
        ASSERT_TRUE(recorded.WaitDrained());
    }
    const QList<TCmd> tones = PresetTones(psWelcome);
    // One write per tone, the pause included, since a pause is written as silence.
    ASSERT_EQ(recorded.Writes.size(), static_cast<std::size_t>(tones.size()));
    for (qsizetype i = 0; i < tones.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded.Writes[i], SynthesiseTone(tones[i], 8000));
    }
    // Drained once, after all seven writes.
    EXPECT_EQ(recorded.Drains, QList<std::size_t>({7}));
    // One interrupt in all, with the queue already drained before the beeper was destroyed.
    EXPECT_EQ(recorded.Interrupts, 1);
}

// ---- The PC speaker's input device -----------------------------------------------------------

TEST(SpeakerDevice, FoundByPathNameFirstElseNone) {
    const avtest::TTempFolder withSpeaker;
    // The folder mirrors an input device tree. The by-path entry naming the PC speaker is returned
    // ahead of the keyboard entry and the plain event file.
    const QString speaker =
        withSpeaker.Write(QStringLiteral("input/by-path/platform-pcspkr-event-spkr"), "");
    withSpeaker.Write(QStringLiteral("input/by-path/pci-0000:00:14.0-usb-0:1:1.0-event-kbd"), "");
    withSpeaker.Write(QStringLiteral("input/event0"), "");
    EXPECT_EQ(FindSpeakerDevice(withSpeaker.Path() + QStringLiteral("input")), speaker);

    // Event devices that cannot tell their capabilities (here plain files) are no speaker.
    const avtest::TTempFolder without;
    without.Write(QStringLiteral("input/by-path/platform-i8042-serio-0-event-kbd"), "");
    without.Write(QStringLiteral("input/event0"), "");
    without.Write(QStringLiteral("input/event1"), "");
    EXPECT_EQ(FindSpeakerDevice(without.Path() + QStringLiteral("input")), QString());
    // A folder that does not exist also gives an empty result.
    EXPECT_EQ(FindSpeakerDevice(without.Path() + QStringLiteral("missing")), QString());
}

TEST(SpeakerDevice, ATonePairsASoundEventWithASilencingOne) {
    const avtest::TTempFolder folder;
    const QString device = folder.Write(QStringLiteral("event-spkr"), "");
    {
        auto speaker = TSpeakerToneOutput::Open(device);
        ASSERT_NE(speaker, nullptr);
        // A pause writes no event. The file size below counts only the 880 Hz tone, its end, and
        // the close.
        speaker->Play({TCmd::Pause, 5});
        speaker->Play({880, 5});
    }
    const QByteArray written = folder.Read(QStringLiteral("event-spkr"));
    ASSERT_EQ(written.size(), static_cast<qsizetype>(3 * sizeof(input_event)));
    const auto* events = reinterpret_cast<const input_event*>(written.constData());
    const int values[] = {880, 0, 0}; // the tone, its end, and the silencing on close
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, EV_SND);
        EXPECT_EQ(events[i].code, SND_TONE);
        EXPECT_EQ(events[i].value, values[i]);
    }
    // Opening a path that does not exist gives no output.
    EXPECT_EQ(TSpeakerToneOutput::Open(folder.Path() + QStringLiteral("missing")), nullptr);
}
