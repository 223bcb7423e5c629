/*
 * Holds the beeper's preset sounds as lists of (frequency, duration) tones, built anew on each
 * call, and sums their durations. Pauses are tones at the TCmd::Pause frequency, so they count in
 * a preset's length.
 */
#include "audio/monitor/PresetSounds.h"

#include <initializer_list>

namespace av {

namespace {

// Tones of equal duration.
QList<TCmd> Even(std::initializer_list<quint16> frequencies, quint32 duration) {
    // Each frequency gets the same duration, in the order given; a P among them makes a pause of
    // equal length.
    QList<TCmd> tones;
    for (const quint16 frequency : frequencies)
        tones.append({frequency, duration});
    return tones;
}

} // namespace

QList<TCmd> PresetTones(TPresetSound sound) {
    constexpr quint16 P = TCmd::Pause;
    switch (sound) {
    case psOK:
        return Even({932, 988, 1046}, 100);
    case psError:
        return {{92, 150}, {P, 200}, {65, 500}};
    case psWelcome:
        return Even({932, 988, 1046, P, 1046, 988, 932}, 100);
    case psEmergency:
        return Even({698, 494, 698, 494, 698, 494, 698, 494}, 200);
    case psWrong:
        // psWrong joins three lists: one opening tone, eleven 50 ms tones, then two closing tones.
        return QList<TCmd>{{261, 150}} +
               Even({247, 233, 220, 207, 196, 189, 174, 165, 155, 149, 138}, 50) +
               QList<TCmd>{{131, 100}, {65, 200}};
    case psCall:
        return {{196, 650}, {P, 100}, {165, 500}};
    case psOfficial:
        return {{196, 200}, {P, 50}, {196, 200}, {P, 50}, {196, 200}, {P, 50}, {165, 700}, {P, 100},
                {261, 200}, {P, 50}, {261, 200}, {P, 50}, {261, 200}, {P, 50}, {131, 700}};
    case psDaze:
        return Even({329, 311, 293, 311, 329, 311, 293, 311, 329, 311, 293, 311}, 100);
    case psFall:
        return Even({329, 311, 293, 311, 349, 329, 311, 329, 370, 349, 329, 349}, 100);
    case psChord:
        return Even({494, 466, 440, 415, 392, 370, 349, 329, 311, 293, 277, 261}, 80);
    case psWhisle:
        return Even({523, 698, 784, 1046}, 80);
    case psHanging:
        return Even({784, 1046, 830, 1109, 880, 1174, 932, 1244, 988, 1318, 1046, 1397}, 80);
    case psClimb:
        return Even({261, 277, 293, 311, 329, 349, 370, 392, 415, 440, 466, 494}, 80);
    }
    // Reached only for a value outside the enum, giving an empty list whose duration is 0.
    return {};
}

quint32 PresetDurationMs(TPresetSound sound) {
    // psOK is three 100 ms tones, so 300; psError gives 150 + 200 + 500 = 850.
    quint32 total = 0;
    for (const TCmd& tone : PresetTones(sound))
        total += tone.Duration;
    return total;
}

} // namespace av
