/*
 * Picks a tone output and runs a beeper thread that plays queued tones in order. Callers append
 * tones and set the wake flag under the lock. The thread takes one tone at a time and plays it
 * outside the lock. When the queue is empty, it clears the flag and calls Finish before waiting
 * again. The speaker alarm builds its beeper only on its first alarm.
 */
#include "audio/monitor/Beeper.h"

#include "audio/monitor/PulsePcmSink.h"
#include "audio/monitor/SpeakerToneOutput.h"
#include "audio/monitor/ToneSynth.h"

#include <optional>

namespace av {

std::unique_ptr<TToneOutput> MakeDefaultToneOutput() {
    const QString speaker = FindSpeakerDevice();
    if (!speaker.isEmpty()) {
        // Open may fail even when a device is found; synthesis on PulseAudio is then the fallback.
        if (auto output = TSpeakerToneOutput::Open(speaker))
            return output;
    }
    return std::make_unique<TSynthToneOutput>(std::make_unique<TPulsePcmSink>());
}

TbtBeeper::TbtBeeper(std::unique_ptr<TToneOutput> output)
    : FOutput(std::move(output)), FThread([this] { Run(); }) {}

TbtBeeper::~TbtBeeper() {
    {
        const std::lock_guard lock(FLock);
        FTerminated = true;
        FWake = true;
    }
    FWakeChanged.notify_all();
    // Ends a tone being played, so that join does not wait for it to finish.
    FOutput->Interrupt();
    FThread.join();
}

void TbtBeeper::Beep() {
    PlayPreset(DefaultSound());
}

void TbtBeeper::PlayPreset(TPresetSound sound) {
    Append(PresetTones(sound));
}

void TbtBeeper::AddTone(quint16 frequency, quint32 durationMs) {
    Append({{frequency, durationMs}});
}

qsizetype TbtBeeper::Queued() const {
    const std::lock_guard lock(FLock);
    return FQueue.size();
}

void TbtBeeper::Append(const QList<TCmd>& tones) {
    {
        const std::lock_guard lock(FLock);
        FQueue.append(tones);
        FWake = true;
    }
    FWakeChanged.notify_all();
}

void TbtBeeper::Run() {
    for (;;) {
        std::optional<TCmd> tone;
        {
            std::unique_lock lock(FLock);
            FWakeChanged.wait(lock, [this] { return FWake; });
            if (FTerminated)
                return;
            if (!FQueue.isEmpty())
                tone = FQueue.takeFirst();
            else
                FWake = false;
        }
        if (tone)
            FOutput->Play(*tone);
        else
            FOutput->Finish();
    }
}

void TSpeakerAlarm::Sound() {
    if (!FBeeper) {
        FBeeper = std::make_unique<TbtBeeper>(FMakeOutput());
        FBeeper->SetDefaultSound(psEmergency);
    }
    FBeeper->Beep();
}

} // namespace av
