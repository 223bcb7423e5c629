// Start-up of the main window: deferred start, the start-up job and the timers.
#include "ui/Auravox.h"

#include "app/RunMarker.h"
#include "audio/recording/LeftoverRecords.h"
#include "jobs/LoggerThread.h"
#include "language/Lang.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"
#include "ui/StartupForm.h"
#include "ui/journal/JournalPageController.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace av {

void TAuravox::Launch() {
    QPointer<TStartupForm> startup = new TStartupForm(this);
    startup->ShowCentred();
    // A short-lived thread asks the main thread to run ProgramStart once the event loop is
    // idle; the start-up window does not wait for it.
    TSys_ExecuteInThread(
        0, this,
        [this, startup] {
            try {
                ProgramStart();
            } catch (const std::exception& e) {
                ReportError(QString::fromUtf8(e.what()));
            }
            // Shown even when ProgramStart failed, so that the operator sees the error.
            if (!FClosing && !(FTray && Options().ProgIcon_ItemIndex() == 1))
                show();
            if (startup)
                startup->close();
        },
        true, [this](const QString& message) { ReportError(message); }, &FJobs);
}

void TAuravox::ProgramStart() {
    LoadSettings();
    // The folders' disks as they are now; another disk under the same path later is an outage.
    FStorageSpace->NoteFolders();
    // Records cut short by a crash are claimed before the timers, a key or the startup job can
    // start a new record: a later scan would take the new record's WAV for a leftover.
    auto leftovers = RecoverLeftoverRecords(Settings());
    FEventViewsActive = true;
    SetTimersEnabled(true);
    FProgramStartTime = Clock().Now();
    FProgramStartSteady = Clock().SteadyMs();
    FJournalPage->RefreshJournal();
    WriteEvent(TEventKind::ProgStart, LangText(QStringLiteral("ProgramStart")), false);
    ReportUnfinishedRun(!leftovers.Records.empty() || !leftovers.Damaged.empty());
    RunMarker().Begin(FProgramStartTime);
    ReportLeftovers(leftovers);
    for (auto& record : leftovers.Records)
        StartFinishJob(std::move(record));
    StartJob(TJobKind::Startup);
}

TRunMarker TAuravox::RunMarker() const {
    return TRunMarker(FSettings->IniFolder + QStringLiteral("Auravox.run"));
}

void TAuravox::ReportUnfinishedRun(bool leftoversFound) {
    const std::optional<QString> started = RunMarker().Unfinished();
    if (!started && !leftoversFound)
        return;
    const QString when = started && !started->isEmpty()
                             ? *started
                             : LangText(QStringLiteral("PreviousRunStartUnknown"));
    WriteEvent(TEventKind::Error, LangFormat(QStringLiteral("PreviousRunNotEnded"), {when}), false);
}

void TAuravox::ReportLeftovers(const TLeftovers& leftovers) {
    for (const auto& record : leftovers.Records) {
        const double seconds = DaysToSeconds(record->Duration());
        WriteEvent(TEventKind::Info,
                   LangFormat(QStringLiteral("LeftoverRecovered"),
                              {QFileInfo(record->WavFile).fileName(),
                               QString::number(std::lround(seconds))}),
                   false);
    }
    for (const TDamagedLeftover& damaged : leftovers.Damaged)
        WriteEvent(
            TEventKind::Error,
            LangFormat(QStringLiteral("LeftoverDamaged"), {damaged.FileName, damaged.Reason}),
            false);
}

void TAuravox::RunStartupJob() {
    if (Options().AutoRecord_Checked())
        FRecorder->StartRecording(true);
    StartJob(TJobKind::Retention);
    if (Options().MAutoCheckUpdates_Checked())
        CheckForUpdates(false);
}

void TAuravox::SetTimersEnabled(bool enabled) {
    for (QTimer* timer : {FRecTimer, FShowTimer}) {
        if (enabled)
            timer->start();
        else
            timer->stop();
    }
}

void TAuravox::CreateTimers() {
    const auto make = [this](const char* name, int interval) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        return timer;
    };
    FRecTimer = make("RecTimer", 100);
    FShowTimer = make("ShowTimer", 1000);
    FPlayTimer = make("PlayTimer", 100);
    connect(FShowTimer, &QTimer::timeout, this, &TAuravox::ShowTimerTimer);
    SetJobWork(TJobKind::Startup, [this] { return TJobWork{{}, [this] { RunStartupJob(); }}; });
}

bool TAuravox::StartJob(TJobKind kind) {
    const auto it = FJobWork.find(kind);
    if (it == FJobWork.end())
        return false;
    TJobWork work = it->second();
    TLoggerThread::Start(
        kind, this, std::move(work.Worker), std::move(work.Main),
        [this](const QString& message) { ReportError(message); }, &FJobs);
    return true;
}

} // namespace av
