// Start-up of the recorder: the deferred start, the start-up job, the timers and the jobs.
#include "service/AuravoxCore.h"

#include "app/RunMarker.h"
#include "audio/monitor/Beeper.h"
#include "audio/monitor/SignalMonitor.h"
#include "audio/recording/LeftoverRecords.h"
#include "language/Lang.h"
#include "service/web/WebAccess.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QFileInfo>
#include <QTimer>

#include <cmath>

namespace av {

void TAuravoxCore::Launch(std::function<void()> started) {
    // A short-lived thread asks the main thread to run ProgramStart once the event loop is
    // idle; whatever shows the start does not wait for it.
    TSys_ExecuteInThread(
        0, this,
        [this, started = std::move(started)] {
            try {
                ProgramStart();
            } catch (const std::exception& e) {
                ReportError(QString::fromUtf8(e.what()));
            }
            if (started)
                started();
        },
        true, [this](const QString& message) { ReportError(message); }, &FJobs);
}

void TAuravoxCore::ProgramStart() {
    try {
        ProgramStartSteps();
    } catch (...) {
        EndStart(false);
        throw;
    }
    EndStart(true);
}

void TAuravoxCore::EndStart(bool succeeded) {
    FStarted = true;
    if (FHeldClose) {
        // A close asked for while starting: carried out now, before any record can start.
        const TCloseCause cause = *FHeldClose;
        QMetaObject::invokeMethod(
            this, [this, cause] { RunClosingOrder(cause); }, Qt::QueuedConnection);
        return;
    }
    SetTimersEnabled(true);
    FWeb->Start();
    if (succeeded)
        StartJob(TJobKind::Startup);
}

void TAuravoxCore::ProgramStartSteps() {
    LoadSettings();
    // The folders' disks as they are now; another disk under the same path later is an outage.
    FStorageSpace->NoteFolders();
    // Records cut short by a crash are claimed before the timers, a key or the startup job can
    // start a new record: a later scan would take the new record's WAV for a leftover.
    auto leftovers = RecoverLeftoverRecords(Settings());
    FEventViewsActive = true;
    FProgramStartTime = Clock().Now();
    FProgramStartSteady = Clock().SteadyMs();
    Q_EMIT JournalChanged();
    WriteEvent(TEventKind::ProgStart, LangText(QStringLiteral("ProgramStart")), false);
    // Records whose finishing a close in order cut off are no sign of a crash.
    const bool cutOff = RunMarker().EndedWithFinishingCutOff();
    if (!cutOff)
        ReportUnfinishedRun(!leftovers.Records.empty() || !leftovers.Damaged.empty());
    RunMarker().Begin(FProgramStartTime);
    ReportLeftovers(leftovers, cutOff);
    for (auto& record : leftovers.Records)
        StartFinishJob(std::move(record));
}

TRunMarker TAuravoxCore::RunMarker() const {
    return TRunMarker(FSettings->IniFolder + QStringLiteral("Auravox.run"));
}

void TAuravoxCore::ReportUnfinishedRun(bool leftoversFound) {
    const std::optional<QString> started = RunMarker().Unfinished();
    if (!started && !leftoversFound)
        return;
    const QString when = started && !started->isEmpty()
                             ? *started
                             : LangText(QStringLiteral("PreviousRunStartUnknown"));
    WriteEvent(TEventKind::Error, LangFormat(QStringLiteral("PreviousRunNotEnded"), {when}), false);
}

void TAuravoxCore::ReportLeftovers(const TLeftovers& leftovers, bool finishingCutOff) {
    const QString found = finishingCutOff ? QStringLiteral("LeftoverAfterClose")
                                          : QStringLiteral("LeftoverRecovered");
    for (const auto& record : leftovers.Records) {
        const double seconds = DaysToSeconds(record->Duration());
        WriteEvent(TEventKind::Info,
                   LangFormat(found, {QFileInfo(record->WavFile).fileName(),
                                      QString::number(std::lround(seconds))}),
                   false);
    }
    for (const TLeftoverInUse& used : leftovers.InUse)
        WriteEvent(TEventKind::Info,
                   LangFormat(QStringLiteral("LeftoverInUse"), {used.FileName, used.Holder}),
                   false);
    for (const TDamagedLeftover& damaged : leftovers.Damaged)
        WriteEvent(
            TEventKind::Error,
            LangFormat(QStringLiteral("LeftoverDamaged"), {damaged.FileName, damaged.Reason}),
            false);
}

void TAuravoxCore::RunStartupJob() {
    // Closing may have begun while the job waited for the main thread.
    if (FClosing)
        return;
    // The job may run late on a busy machine: a record started meanwhile is left alone.
    const bool idle = !IsRecording() && !FRecorder->IsResuming();
    if (idle && (Options().AutoRecord_Checked() || (FStartWhenDue && RecordingDueNow())))
        FRecorder->StartRecording(true);
    StartJob(TJobKind::Retention);
    Q_EMIT StartupJobDone();
}

void TAuravoxCore::SetTimersEnabled(bool enabled) {
    for (QTimer* timer : {FRecTimer, FShowTimer}) {
        if (enabled && !FClosing)
            timer->start();
        else
            timer->stop();
    }
}

void TAuravoxCore::CreateTimers() {
    const auto make = [this](const char* name, int interval) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        return timer;
    };
    FRecTimer = make("RecTimer", 100);
    FShowTimer = make("ShowTimer", 1000);
    connect(FShowTimer, &QTimer::timeout, this, &TAuravoxCore::ShowTimerTimer);
    SetJobWork(TJobKind::Startup, [this] { return TJobWork{{}, [this] { RunStartupJob(); }}; });
}

bool TAuravoxCore::StartJob(TJobKind kind) {
    const auto it = FJobWork.find(kind);
    if (it == FJobWork.end())
        return false;
    TJobWork work = it->second();
    TLoggerThread::Start(
        kind, this, std::move(work.Worker), std::move(work.Main),
        [this](const QString& message) { ReportError(message); }, &FJobs);
    return true;
}

void TAuravoxCore::ShowTimerTimer() {
    FShowTimer->stop();
    try {
        RunPeriodicJobs();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    }
    // On again even after a failure, or the alarms and jobs would stop for good.
    if (!FClosing)
        FShowTimer->start();
}

void TAuravoxCore::RunPeriodicJobs() {
    const TSignalPanelView view = FSignalMonitor->ShowSignalState(IsRecording());
    if (view.Beep)
        FSpeakerAlarm->Sound();
    Q_EMIT SignalStateShown(view);
    if (!IsRecording())
        ResetLevels();
    // The space switch is asked only while recording, so it arms with the first record.
    if (IsRecording() && FSpaceSwitch.Check())
        StartJob(TJobKind::SpaceCheck);
    if (FRetentionSwitch.Check())
        StartJob(TJobKind::Retention);
    // Records that found their storage disk gone are stored once it is back.
    if (!FWaitingRecords.empty() && FStorageSwitch.Check())
        StoreWaitingRecords();
    Q_EMIT Tick();
}

} // namespace av
