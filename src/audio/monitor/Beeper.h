#pragma once

#include "audio/monitor/PresetSounds.h"
#include "audio/monitor/ToneOutput.h"

#include <QList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace av {

// The PC speaker's input device when the machine has one that can be opened, else tones
// synthesised on the default PulseAudio output.
std::unique_ptr<TToneOutput> MakeDefaultToneOutput();

// Plays queued tones one after another on a sound thread of its own, while the caller goes on.
class TbtBeeper {
public:
    explicit TbtBeeper(std::unique_ptr<TToneOutput> output = MakeDefaultToneOutput());
    // Ends the tone under way, stops the sound thread and drops the tones not yet played.
    ~TbtBeeper();
    TbtBeeper(const TbtBeeper&) = delete;
    TbtBeeper& operator=(const TbtBeeper&) = delete;

    TPresetSound DefaultSound() const { return FDefaultSound.load(); }
    void SetDefaultSound(TPresetSound sound) { FDefaultSound.store(sound); }

    // Queue the tones of the default sound, of a preset, or one tone (frequency 1 = pause).
    // Callable from any thread.
    void Beep();
    void PlayPreset(TPresetSound sound);
    void AddTone(quint16 frequency, quint32 durationMs);

    // Tones queued and not yet begun.
    qsizetype Queued() const;

private:
    void Append(const QList<TCmd>& tones);
    void Run();

    std::unique_ptr<TToneOutput> FOutput;
    std::atomic<TPresetSound> FDefaultSound{psOK};
    // The tone queue and the sound thread's wake event, under one lock: resetting the event
    // happens under the lock that appending takes, so no tone is left waiting.
    mutable std::mutex FLock;
    std::condition_variable FWakeChanged;
    QList<TCmd> FQueue;
    bool FWake = false;       // manual-reset wake event: set while tones may be queued
    bool FTerminated = false; // the sound thread is asked to end
    std::thread FThread;
};

// The alarm of the no-signal panel: a beeper made on first use with the default sound
// psEmergency (1.6 s, so alarms 5 s apart never overlap). Main thread.
class TSpeakerAlarm {
public:
    using TOutputFactory = std::function<std::unique_ptr<TToneOutput>()>;

    explicit TSpeakerAlarm(TOutputFactory makeOutput = MakeDefaultToneOutput)
        : FMakeOutput(std::move(makeOutput)) {}

    void Sound();
    // The beeper; nullptr before the first alarm.
    TbtBeeper* Beeper() const { return FBeeper.get(); }

private:
    TOutputFactory FMakeOutput;
    std::unique_ptr<TbtBeeper> FBeeper;
};

} // namespace av
