/*
 * Builds the recorder's core and wires its parts together, then handles folder changes, journal
 * loading, the schedule-driven record timer, signal levels and the reporting of events and errors.
 * Event lines may come from any thread, and they are queued to the core's thread before they reach
 * the lists. Errors go to stderr, the event log and, if that fails, the live list, so a full disk
 * still leaves a trace.
 */
#include "service/AuravoxCore.h"

#include "service/ProbedLength.h"
#include "service/web/WebAccess.h"

#include "app/ErrorLog.h"
#include "app/TerminationSignals.h"
#include "audio/monitor/Beeper.h"
#include "audio/monitor/LptOutputs.h"
#include "audio/monitor/SignalMonitor.h"
#include "language/Lang.h"
#include "options/FolderOptions.h"
#include "schedule/BlockSearch.h"
#include "schedule/ScheduleDue.h"
#include "settings/PathUtils.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QTimer>

#include <cstdio>

namespace av {

// The parts are built in order of need. The event log comes before the recorder and signal monitor
// that take it. The recorder comes before the schedule that hands it its lists. Web access comes
// last because it reaches into the core.
TAuravoxCore::TAuravoxCore(TSettingsSources sources, std::unique_ptr<TCaptureBackend> backend,
                           QObject* parent)
    : QObject(parent), FSettings(std::make_unique<TSettings>(std::move(sources))),
      FOptions(new TOptions(this)), FPrompter(std::make_unique<TPrompterProxy>()),
      FSoundLength(ProbedSoundLength) {
    // The folder options show the settings' folders until stored ones are loaded.
    ShowFoldersInOptions(Settings(), *FOptions);
    // Event lines reach the lists through the main thread's queue; the writer never waits.
    FEventLog =
        std::make_unique<TEventLog>(Settings(), [this](TEventList list, const TEventLine& line) {
            // The lambda copies the list and the line, so the writer's thread goes on at once.
            // OnEventLine runs later in the core's event loop.
            QMetaObject::invokeMethod(
                this, [this, list, line] { OnEventLine(list, line); }, Qt::QueuedConnection);
        });
    CreateTimers();
    CreateSpacePart();
    CreateSignalMonitor();
    CreateRecorder(std::move(backend));
    CreateSchedule();
    ConnectFolderOptions();
    FTerminationSignals = new TTerminationSignals(this);
    connect(FTerminationSignals, &TTerminationSignals::CloseRequested, this,
            [this] { RequestClose(TCloseCause::Signal); });
    connect(FTerminationSignals, &TTerminationSignals::ReloadRequested, this,
            &TAuravoxCore::ReloadSettings);
    FWeb = std::make_unique<TWebAccess>(*this);
}

void TAuravoxCore::WatchReloadSignal() {
    FTerminationSignals->WatchHangup();
}

TAuravoxCore::~TAuravoxCore() {
    // No request may reach the parts that go below.
    FWeb.reset();
    // Background jobs use the core's members (journal, event log, options): they end first.
    FJobs.WaitForAll();
    // The capture stops first, so no chunk arrives while the rest comes apart.
    FRecorder.reset();
}

void TAuravoxCore::ConnectFolderOptions() {
    // The settings follow the folder options, also when they are loaded.
    connect(FOptions, &TOptions::Changed, this, [this](const QString& name) {
        // Only the two folder options concern the settings; other option changes are ignored here.
        if (name == QStringLiteral("DirEdit_Text") || name == QStringLiteral("TmpDirEdit_Text"))
            TakeFoldersFromOptions(*FOptions, Settings());
    });
}

void TAuravoxCore::ChangeFolder(bool storage, const QString& folder) {
    // If the operator declines, neither the record nor the folder changes.
    if (IsRecording()) {
        if (!FPrompter->Ask(LangText(QStringLiteral("StopRecordQuestion"))))
            return;
        FRecorder->StopRecording(false);
    }
    if (storage) {
        FOptions->SetDirEdit_Text(WithSlash(folder));
        // LoadJournal reads Settings().StorageFolder(), and the folder reaches the settings
        // through the options' Changed handler set in ConnectFolderOptions.
        LoadJournal();
        Q_EMIT JournalChanged();
    } else {
        FOptions->SetTmpDirEdit_Text(WithSlash(folder));
    }
    // The operator's choice is where the folders belong from now on.
    FStorageSpace->NoteFolders();
}

void TAuravoxCore::LoadJournal() {
    const QList<TJournalLoadReport> reports =
        FJournal.LoadFromFolder(Settings().StorageFolder(), FSoundLength);
    // Each damaged description file becomes one error event, named by where it was kept.
    for (const TJournalLoadReport& report : reports)
        ReportErrorEvent(LangFormat(QStringLiteral("DescriptionDamaged"), {report.KeptAs}));
}

// --- Recorder and schedule ---

void TAuravoxCore::CreateRecorder(std::unique_ptr<TCaptureBackend> backend) {
    FRecorder = std::make_unique<TRecorder>(Settings(), Options(), *FEventLog, *FPrompter,
                                            std::move(backend));
    TRecorderHooks hooks;
    hooks.StateChanged = [this] { Q_EMIT StateChanged(); };
    hooks.ReportError = [this](const QString& message) { ReportError(message); };
    hooks.Chunk = [this](QBuffer& chunk) { OnChunk(chunk); };
    hooks.ResetLevels = [this] { ResetLevels(); };
    hooks.Finish = [this](std::unique_ptr<TCurrentRecord> record) {
        StartFinishJob(std::move(record));
    };
    hooks.CreateBlockForNow = [this] {
        // With no hook set, the answer is false, so without a front end no block is made.
        return FView.CreateBlockForNow && FView.CreateBlockForNow();
    };
    hooks.RemoveBlock = [this](const TLogBlockPtr& block) { FSchedule->RemoveBlock(block.get()); };
    hooks.CheckRecordSpace = [this](bool showDialog) {
        return FStorageSpace->CheckRecordSpace(showDialog);
    };
    hooks.HasRoomToRecord = [this] { return FStorageSpace->HasRoomToRecord(); };
    hooks.StorageReady = [this] { return FStorageSpace->StorageReady(); };
    hooks.RecordFolderReady = [this] { return FStorageSpace->RecordFolderReady(); };
    hooks.DevicesChanged = [this] {
        ShowChosenDevice();
        Q_EMIT DevicesChanged();
    };
    FRecorder->SetHooks(std::move(hooks));

    connect(FRecTimer, &QTimer::timeout, this, [this] {
        // Off while the tick runs and on again afterwards, also after an error.
        FRecTimer->stop();
        // Once closing has begun, the timer stays stopped.
        if (FClosing)
            return;
        try {
            // This makes the start that a service needs. It is skipped while a record runs or is
            // resuming, so the same due time never starts it twice.
            if (FStartWhenDue && !IsRecording() && !FRecorder->IsResuming() && RecordingDueNow())
                FRecorder->StartRecording(true);
            FRecorder->RecTimerTick();
        } catch (const std::exception& e) {
            ReportError(QString::fromUtf8(e.what()));
        }
        if (!FClosing)
            FRecTimer->start();
    });
}

void TAuravoxCore::CreateSchedule() {
    FSchedule = new TScheduleLists(Settings().StartTimesFile, Settings().StopTimesFile,
                                   Settings().LogBlocksFile, this);
    // The recorder holds pointers into the schedule's lists. The destructor resets FRecorder
    // before the QObject parent deletes FSchedule, so the recorder goes first.
    FRecorder->SetSchedule(&FSchedule->StartTimes(), &FSchedule->StopTimes(), &FSchedule->Blocks());
    TRecorder* recorder = FRecorder.get();
    // The raw recorder pointer is safe here because these connections use the core as context and
    // end with it.
    connect(FSchedule, &TScheduleLists::StartListChanged, this,
            [recorder] { recorder->ComputeNextStart(); });
    connect(FSchedule, &TScheduleLists::StopListChanged, this,
            [recorder] { recorder->ComputeNextStop(); });
    connect(FSchedule, &TScheduleLists::BlocksChanged, this,
            [recorder] { recorder->ComputeNextStart(); });
    connect(FSchedule, &TScheduleLists::SaveFailed, this, &TAuravoxCore::ReportErrorEvent);
    connect(FSchedule, &TScheduleLists::LineUnreadable, this, &TAuravoxCore::ReportErrorEvent);
    connect(FOptions, &TOptions::Changed, this, [this, recorder](const QString& name) {
        // The next start and stop are recomputed only while event views are active, so restoring
        // the options does not do it.
        if (name == QStringLiteral("Group_RecordMode_ItemIndex") && FEventViewsActive) {
            recorder->ComputeNextStart();
            recorder->ComputeNextStop();
        }
    });
}

bool TAuravoxCore::RecordingDueNow() const {
    return ScheduleWantsRecording(FOptions->Group_RecordMode_ItemIndex(), FSchedule->StartTimes(),
                                  FSchedule->StopTimes(), FSchedule->Blocks(), Clock().Now());
}

// --- Signal ---

void TAuravoxCore::CreateSignalMonitor() {
    // The port's failure goes to the event log with a dialog: the operator sees it, and after
    // an unattended restart the log still says why no alarm reached the port.
    FLpt = std::make_unique<TLptOutputs>(
        Options(), TLptOutputs::MakePpdevDriver, [this](const QString&, const QString&) {
            // The driver's two texts are not used; the operator gets the fixed language text.
            const QString text = LangText(QStringLiteral("LptPortError"));
            try {
                WriteEvent(TEventKind::Error, text, true);
            } catch (const std::exception&) {
                // If writing the event fails, this fallback never raises.
                ReportErrorEvent(text);
            }
        });
    FSignalMonitor = std::make_unique<TSignalMonitor>(Options(), *FLpt, EventWriterOf(*FEventLog));
    FSpeakerAlarm = std::make_unique<TSpeakerAlarm>();
}

void TAuravoxCore::OnChunk(const QBuffer& chunk) {
    // When the monitor reports no new measurement, no levels are sent.
    if (!FSignalMonitor->OnCaptureData(QByteArrayView(chunk.data()),
                                       FRecorder->Capture().BitsPerSample()))
        return;
    Q_EMIT LevelsChanged(FSignalMonitor->Meter().VolumeLeft(),
                         FSignalMonitor->Meter().VolumeRight());
}

void TAuravoxCore::ResetLevels() {
    // The meter and the front end both drop to the lowest level, so a stopped capture shows
    // silence.
    FSignalMonitor->Meter().SetVolumes(TMeterLevels::MinVolume, TMeterLevels::MinVolume);
    Q_EMIT LevelsChanged(TMeterLevels::MinVolume, TMeterLevels::MinVolume);
}

// --- Events ---

void TAuravoxCore::WriteEvent(TEventKind kind, const QString& text, bool showDialog) {
    FEventLog->WriteEvent(kind, text, showDialog);
}

void TAuravoxCore::OnEventLine(TEventList list, const TEventLine& line) {
    // Live lines always reach EventWritten. The lists get them only while the views are active.
    if (list == TEventList::Live)
        Q_EMIT EventWritten(line);
    if (FEventViewsActive)
        Q_EMIT EventLine(list, line);
}

void TAuravoxCore::ReportErrorEvent(const QString& text) {
    // The text goes to stderr first, so it survives if the log write below fails.
    qWarning("%s", qUtf8Printable(text));
    try {
        WriteEvent(TEventKind::Error, text, false);
    } catch (const std::exception& e) {
        // The event log could not take it (the same full disk): the live list still shows it.
        qWarning("%s", e.what());
        // A line like the one the log would have written, stamped now and without a dialog.
        OnEventLine(TEventList::Live, TEventLine{TEventKind::Error, Clock().Now(), text, false});
    }
}

void TAuravoxCore::ReportError(const QString& message, const QString& details) {
    // The crash log sits in the data folder as "<AppName>_Errors.log".
    AppendErrorLog(Settings().DataFolder + Settings().AppName + QStringLiteral("_Errors.log"),
                   message, details);
    // Without a ShowError hook, as in a service, the message goes to stderr only.
    if (FView.ShowError)
        FView.ShowError(message, details);
    else
        std::fprintf(stderr, "auravox: %s\n", qUtf8Printable(message));
}

} // namespace av
