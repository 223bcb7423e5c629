// The once-a-second status refresh and the periodic jobs.
#include "ui/Auravox.h"

#include "language/Lang.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/mainwindow/TopBar.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace av {

void TAuravox::ShowTimerTimer() {
    FShowTimer->stop();
    try {
        RefreshStatus();
        ShowSignalState();
        RunPeriodicJobs();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    }
    // On again even after a failure, or the displays would freeze for good.
    if (!FClosing)
        FShowTimer->start();
}

void TAuravox::RefreshStatus() {
    FTopBar->ShowClock(Clock().Now());
    const bool recording = IsRecording();
    const QString state = LangText(recording ? QStringLiteral("Record") : QStringLiteral("Wait"));
    FStatusBar->Panel(0)->setText(state);
    FTopBar->ShowState(state, recording);
    if (recording || FRecorder->IsResuming()) {
        if (auto* stop = findChild<QPushButton*>(QStringLiteral("Button_StopRecord")))
            stop->setEnabled(true);
    }
    if (!recording)
        ResetLevels();
    FStatusBar->Panel(1)->setText(FFinishingCount.load() > 0 ? LangText(QStringLiteral("Pack"))
                                                             : QString());
    ShowRecordInfo();
    UpdateRecordInfo();
    UpdateSaveInfo();
}

void TAuravox::ShowRecordInfo() {
    const auto label = [this](const char* name) {
        return findChild<QLabel*>(QString::fromLatin1(name));
    };
    QString name, start, stop, duration;
    if (IsRecording()) {
        const TCurrentRecord* record = FRecorder->CurrentRecord();
        name = record->Description;
        start = FormatDateTime(QStringLiteral("dd.mm.yyyy (dddd) hh:nn:ss"), record->Start);
        stop = FRecorder->NextStopText();
        duration = DurationText(std::max(0.0, Clock().Now() - record->Start)) +
                   QStringLiteral(" / ") +
                   DurationText(std::max(0.0, record->Stop - record->Start));
    }
    label("Label_CurRecName_Value")->setText(name);
    label("Label_CurRecStart_Value")->setText(start);
    label("Label_CurRecStop_Value")->setText(stop);
    label("Label_CurRecDuration_Value")->setText(duration);
    label("Label_NextRecordName_Value")->setText(FRecorder->NextStartText());
}

void TAuravox::RunPeriodicJobs() {
    // The space switch is asked only while recording, so it arms with the first record.
    if (IsRecording() && FSpaceSwitch.Check())
        StartJob(TJobKind::SpaceCheck);
    if (FRetentionSwitch.Check())
        StartJob(TJobKind::Retention);
    // Records that found their storage disk gone are stored once it is back.
    if (!FWaitingRecords.empty() && FStorageSwitch.Check())
        StoreWaitingRecords();
}

} // namespace av
