#include "audio/monitor/SignalPanel.h"

#include "audio/monitor/Elapsed.h"
#include "language/Lang.h"

namespace av {

TSignalPanelView TSignalPanel::Tick(bool isRecording, bool signalMissing, bool sound,
                                    TDateTime now) {
    if (!isRecording || !signalMissing) {
        FView = TSignalPanelView();
        FLastNoSignalBeep = 0;
        return FView;
    }
    FView.Beep = false;
    if (FLastNoSignalBeep != 0 &&
        ElapsedMicros(FLastNoSignalBeep, now) <= qint64{RepeatSeconds} * 1000000)
        return FView;
    FLastNoSignalBeep = now;
    FView.Alarm = true;
    FView.Caption = LangText(QStringLiteral("NoSignal"));
    FView.Beep = sound;
    return FView;
}

} // namespace av
