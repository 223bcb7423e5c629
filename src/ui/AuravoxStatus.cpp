// The status displays: state, clock, the current and the next record.
#include "ui/Auravox.h"

#include "language/Lang.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/mainwindow/TopBar.h"

#include <QLabel>
#include <QPushButton>

namespace av {

// Runs on every core state change, on every tick while the window is visible, and when the window
// comes back from being minimised. It updates the clock, the state texts, the packing mark and all
// the record figures.
void TAuravox::RefreshStatus() {
    FTopBar->ShowClock(Clock().Now());
    const bool recording = IsRecording();
    const QString state = LangText(recording ? QStringLiteral("Record") : QStringLiteral("Wait"));
    FStatusBar->Panel(0)->setText(state);
    FTopBar->ShowState(state, recording);
    // This branch only ever enables the button. Disabling it is left to the StateChanged handler,
    // which sets it from the same two conditions.
    if (recording || Recorder().IsResuming()) {
        FControls.Record.Button_StopRecord->setEnabled(true);
    }
    // The second panel reads "Pack" while at least one finishing job is counted, and is blank
    // otherwise.
    FStatusBar->Panel(1)->setText(FinishingCount().load() > 0 ? LangText(QStringLiteral("Pack"))
                                                              : QString());
    // The order matters because UpdateSaveInfo copies labels that UpdateRecordInfo writes.
    ShowRecordInfo();
    UpdateRecordInfo();
    UpdateSaveInfo();
}

void TAuravox::ShowRecordInfo() {
    const TRecordPageControls& page = FControls.Record;
    QString name, start, stop, duration;
    // When not recording, the four current-record labels are set to empty strings, clearing the
    // previous record's text.
    if (IsRecording()) {
        const TCurrentRecord* record = Recorder().CurrentRecord();
        name = record->Description;
        start = FormatDateTime(QStringLiteral("dd.mm.yyyy (dddd) hh:nn:ss"), record->Start);
        stop = Recorder().NextStopText();
        // Both spans are clamped at zero, so a clock set back before the record's start shows zero
        // instead of a negative time. The label reads "elapsed / planned".
        duration = DurationText(std::max(0.0, Clock().Now() - record->Start)) +
                   QStringLiteral(" / ") +
                   DurationText(std::max(0.0, record->Stop - record->Start));
    }
    page.Label_CurRecName_Value->setText(name);
    page.Label_CurRecStart_Value->setText(start);
    page.Label_CurRecStop_Value->setText(stop);
    page.Label_CurRecDuration_Value->setText(duration);
    page.Label_NextRecordName_Value->setText(Recorder().NextStartText());
}

} // namespace av
