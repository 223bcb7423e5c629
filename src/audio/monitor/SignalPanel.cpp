/*
 * Steps the no-signal panel once per display tick, raising the alarm at most once per repeat
 * interval.
 */
#include "audio/monitor/SignalPanel.h"

#include "language/Lang.h"

namespace av {

TSignalPanelView TSignalPanel::Tick(bool isRecording, bool signalMissing, bool sound, TDateTime now,
                                    qint64 steadyMs) {
    if (!isRecording || !signalMissing) {
        FView = TSignalPanelView();
        FLastNoSignalBeep = 0;
        FLastBeepMs.reset();
        return FView;
    }
    FView.Beep = false;
    // With an alarm at 10000 ms, a tick at 15000 stays quiet (5000 is not above 5000), and one at
    // 16000 alarms again.
    if (FLastBeepMs && steadyMs - *FLastBeepMs <= qint64{RepeatSeconds} * 1000)
        return FView;
    FLastNoSignalBeep = now;
    FLastBeepMs = steadyMs;
    FView.Alarm = true;
    FView.Caption = LangText(QStringLiteral("NoSignal"));
    FView.Beep = sound;
    return FView;
}

} // namespace av
