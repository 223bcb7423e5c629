#pragma once

#include <QList>
#include <QtGlobal>

namespace av {

// One queued tone of the beeper.
struct TCmd {
    // The frequency that stands for a pause.
    static constexpr quint16 Pause = 1;

    quint16 Frequency = Pause; // Hz
    quint32 Duration = 0;      // ms

    friend bool operator==(const TCmd&, const TCmd&) = default;
};

// The beeper's preset sounds, in their fixed order.
enum TPresetSound {
    psOK,
    psError,
    psWelcome,
    psEmergency,
    psWrong,
    psCall,
    psOfficial,
    psDaze,
    psFall,
    psChord,
    psWhisle,
    psHanging,
    psClimb,
};

// The tones of a preset in playing order.
QList<TCmd> PresetTones(TPresetSound sound);
// Their total length in ms.
quint32 PresetDurationMs(TPresetSound sound);

} // namespace av
