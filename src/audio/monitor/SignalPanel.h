#pragma once

#include "time/DateTime.h"

#include <QString>

#include <optional>

namespace av {

// What the no-signal panel shows after a tick.
struct TSignalPanelView {
    // Colours of the alarm look as 0xRRGGBB.
    static constexpr unsigned AlarmColor = 0xFFFF00;     // panel: yellow
    static constexpr unsigned AlarmFontColor = 0xFF0000; // caption: red

    // true: AlarmColor with an AlarmFontColor caption; false: the system's button-face colour.
    bool Alarm = false;
    // Empty, or the "NoSignal" message.
    QString Caption;
    // Sound the speaker alarm now (the beeper's default sound).
    bool Beep = false;
};

// The no-signal panel, ticked once a second by the main window's display timer. While a record
// runs and the signal is lost it turns yellow with red text and raises the alarm at the first
// tick, then again at the first tick more than 5 seconds after the previous alarm.
class TSignalPanel {
public:
    // Seconds that must be exceeded before the alarm is raised again.
    static constexpr int RepeatSeconds = 5;

    // One tick (ShowSignalState) at the wall moment `now` and the steady moment `steadyMs`
    // (milliseconds of a monotonic clock), on which the repeat is timed. `sound`: the option
    // NoSignalSound.
    TSignalPanelView Tick(bool isRecording, bool signalMissing, bool sound, TDateTime now,
                          qint64 steadyMs);

    // What the panel shows now (unchanged by a tick that raises no alarm).
    const TSignalPanelView& View() const { return FView; }
    // When the alarm was last raised (wall time); 0 = never since the panel was last cleared.
    TDateTime LastNoSignalBeep() const { return FLastNoSignalBeep; }

private:
    TSignalPanelView FView;
    TDateTime FLastNoSignalBeep = 0;
    std::optional<qint64> FLastBeepMs; // the same moment on the steady clock
};

} // namespace av
