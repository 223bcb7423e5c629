#pragma once

#include "app/Prompt.h"
#include "audio/monitor/SignalPanel.h"
#include "audio/recording/Recorder.h"
#include "encoders/EncoderList.h"
#include "eventlog/EventLog.h"
#include "jobs/LoggerThread.h"
#include "jobs/TimerSwitch.h"
#include "journal/JournalRecList.h"
#include "options/Options.h"
#include "recording/CurrentRecord.h"
#include "schedule/ScheduleLists.h"
#include "settings/CommonSettings.h"
#include "storage/StorageSpace.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace av {

class TIniFile32;
class TLptOutputs;
class TRunMarker;
class TSignalMonitor;
class TSpeakerAlarm;
class TTerminationSignals;
class TWebAccess;
struct TLeftovers;
struct TSettingsDamage;

// What the recorder needs from whoever shows it: the window, or nothing at all when it runs as a
// service. Every hook may be left empty.
struct TCoreViewHooks {
    // The front end's own persisted values (window place, column widths, the play device),
    // read after the options; unreadable keys are added to the damage.
    std::function<void(const TIniFile32& ini, TSettingsDamage& damage)> LoadView;
    // Writes them; false when something failed (already reported).
    std::function<bool(TIniFile32& ini)> SaveView;
    // Block mode, manual start, no block now: lets the operator make one. True when added.
    std::function<bool()> CreateBlockForNow;
    // Shows an unexpected error to a person (the crash log has it already).
    std::function<void(const QString& message, const QString& details)> ShowError;
};

// Why the program closes. Only the operator's own request may be asked about; the others never
// wait for a person.
enum class TCloseCause { Operator, Signal, Restart };

// The recorder as one object, with or without a window: settings, options, event log, journal,
// schedule, capture and recorder, encoders, finishing, disk space and retention, the silence
// detector and its alarms, the background jobs and the periodic switches. It runs the start-up
// order, the periodic jobs and the closing order; every question and message goes through the
// prompter, so a front end decides how to ask. Main thread only, unless a method says otherwise.
class TAuravoxCore : public QObject {
    Q_OBJECT

public:
    // Creates the settings first (they may raise ESettingsError). backend: the sound-capture
    // service; PulseAudio when none is given (tests pass a synthetic one).
    explicit TAuravoxCore(TSettingsSources sources,
                          std::unique_ptr<TCaptureBackend> backend = nullptr,
                          QObject* parent = nullptr);
    ~TAuravoxCore() override;

    TSettings& Settings() { return *FSettings; }
    const TSettings& Settings() const { return *FSettings; }
    TOptions& Options() { return *FOptions; }
    TEventLog& EventLog() { return *FEventLog; }
    TJournalRecList& Journal() { return FJournal; }
    TStorageSpace& StorageSpace() { return *FStorageSpace; }
    TScheduleLists& Schedule() { return *FSchedule; }
    TRecorder& Recorder() { return *FRecorder; }
    TSignalMonitor& SignalMonitor() { return *FSignalMonitor; }
    TLptOutputs& LptOutputs() { return *FLpt; }
    const TEncoderList& EncoderList() const { return FEncoderList; }
    TPrompterProxy& Prompter() { return *FPrompter; }
    // The read-only web pages: off unless the options switch them on.
    TWebAccess& WebAccess() { return *FWeb; }
    void SetViewHooks(TCoreViewHooks hooks) { FView = std::move(hooks); }
    // How the journal measures a compressed file that has no usable description file; ffprobe
    // by default (a process that plays records has FFmpeg's decoder at hand instead).
    void SetSoundLengthReader(TSoundLengthReader reader) { FSoundLength = std::move(reader); }
    // How the process ends when loading the settings failed and nobody wants to go on (tests
    // replace it).
    void SetExitHandler(std::function<void(int)> handler) { FExit = std::move(handler); }

    // --- Start-up ---
    // Runs ProgramStart on the main thread as soon as the event loop is idle, then started (also
    // when ProgramStart failed: the error was reported).
    void Launch(std::function<void()> started = {});
    // The deferred start-up work: options, timers, journal, the program-start event, job 0.
    void ProgramStart();
    // The main-thread work of the start-up job.
    void RunStartupJob();
    // ProgramStart has run to its end.
    bool Started() const { return FStarted; }
    void SetTimersEnabled(bool enabled);
    // Records from now on whatever AutoRecord says when the schedule wants a record now (a
    // service has nobody to press start).
    void SetStartWhenDue(bool enabled) { FStartWhenDue = enabled; }
    // SIGHUP reloads the settings from now on (ReloadSettings) instead of ending the process.
    void WatchReloadSignal();

    // --- Persisted options ---
    // Restores options, folders and lists; on trouble asks whether to go on (No ends the
    // process with exit code 1).
    void LoadSettings();
    // Writes options, the front end's values and lists; reports trouble.
    void SaveSettings();
    // Reads the encoder list; EncodersLoaded tells the front end.
    void LoadEncoders();
    // Reads the settings, lists, blocks and encoder list again and recomputes the next start
    // and stop; a running record goes on.
    void ReloadSettings();
    // Rebuilds the journal list from the description files under the storage folder.
    void LoadJournal();
    // A folder chosen by the operator; a running record is stopped after a question first.
    void ChangeFolder(bool storage, const QString& folder);

    // --- Recording ---
    bool IsRecording() const { return FRecorder->IsRecording(); }
    // Finished records waiting in the recording folder for their storage disk to return.
    int WaitingRecordCount() const { return static_cast<int>(FWaitingRecords.size()); }
    // Finishing jobs in progress; closing waits until none runs.
    std::atomic<int>& FinishingCount() { return FFinishingCount; }
    // True when the schedule says a record should be running at this moment.
    bool RecordingDueNow() const;

    // --- Events ---
    // Writes an event to the day's log and the event lists. Callable from any thread.
    void WriteEvent(TEventKind kind, const QString& text, bool showDialog);
    // An Error event without a dialog, and the same text on stderr. Never raises: the event
    // log may lie on the very disk whose failure is reported.
    void ReportErrorEvent(const QString& text);
    // Keeps an unexpected error in the crash log and shows it where a person may see it.
    void ReportError(const QString& message, const QString& details = {});
    // Event lines reach the lists only while true (not while the options are restored).
    bool EventViewsActive() const { return FEventViewsActive; }

    // --- Jobs ---
    struct TJobWork {
        TLoggerThread::TWorkerPart Worker;
        TLoggerThread::TMainPart Main;
    };
    void SetJobWork(TJobKind kind, std::function<TJobWork()> make) {
        FJobWork[kind] = std::move(make);
    }
    // Lets the main thread's events run until no background job runs. Main thread only.
    void WaitForJobs() { FJobs.WaitForAll(); }
    // The count of job threads that use the core; a front end's own jobs join it.
    TRunningJobs& Jobs() { return FJobs; }
    // Starts a background job of the kind when its work is known.
    bool StartJob(TJobKind kind);
    // The once-a-second work: signal state and alarms, periodic jobs, then Tick.
    void RunPeriodicJobs();

    // --- Closing ---
    // A close request. Before ProgramStart has finished it is held and carried out once it
    // has; a request during closing changes nothing (a signal is acknowledged on stderr).
    void RequestClose(TCloseCause cause);
    // The closing order: stop the record, save, wait for finishing, the program-stop event.
    void RunClosingOrder(TCloseCause cause);
    bool Closing() const { return FClosing; }
    // A close was asked for: closing runs, or waits for the start to end.
    bool CloseRequested() const { return FClosing || FHeldClose.has_value(); }
    bool RestartRequested() const { return FRestartRequested; }
    // How long closing waits for running encoders after the last record was handed over
    // before it stops them (their WAVs stay for the next start); tests shorten it.
    void SetCloseEncoderWait(std::chrono::milliseconds wait) { FCloseEncoderWait = wait; }
    TDateTime ProgramStartTime() const { return FProgramStartTime; }

Q_SIGNALS:
    // An event line for a list (Live: every event; History: the shown day's), main thread.
    void EventLine(TEventList list, const TEventLine& line);
    // Every event written, also before the lists are active (a service's log), main thread.
    void EventWritten(const TEventLine& line);
    // Recording state, next start or stop changed.
    void StateChanged();
    // Once a second after the periodic work.
    void Tick();
    // The signal panel's state, once a second.
    void SignalStateShown(const TSignalPanelView& view);
    // New levels measured from a chunk (dB), or none after a stop.
    void LevelsChanged(double left, double right);
    // The stored records changed; the journal page refreshes.
    void JournalChanged();
    // The encoder list was read again.
    void EncodersLoaded();
    // A line of an encoder's output.
    void EncoderOutput(const QString& line);
    // The capture devices changed.
    void DevicesChanged();
    // The start-up job's main part has run (the window then checks for a new version).
    void StartupJobDone();
    // Closing began; a window hides itself.
    void ClosingStarted();
    // The closing order has run to its end; the application may quit.
    void Closed();
    // A finished record reached its storage folder: its length in seconds and its end.
    void RecordStored(double seconds, TDateTime stop);

private:
    void ProgramStartSteps();
    // The start has ended: a held close runs now, else the timers and the start-up job.
    void EndStart(bool succeeded);
    void CreateTimers();
    void CreateRecorder(std::unique_ptr<TCaptureBackend> backend);
    void CreateSchedule();
    void CreateSignalMonitor();
    void CreateSpacePart();
    void ConnectFolderOptions();
    void LoadSettingsSteps(TSettingsDamage& damage);
    bool SaveSettingsSteps();
    void ReportDamagedSettings(const TSettingsDamage& damage);
    // Sets DevList's index to the device the recorder chose.
    void ShowChosenDevice();
    // Job 1: finishes a stopped record on a worker thread, then the journal changed.
    void StartFinishJob(std::unique_ptr<TCurrentRecord> record);
    void StoreWaitingRecords();
    TRunMarker RunMarker() const;
    void ReportUnfinishedRun(bool leftoversFound);
    // finishingCutOff: the last run closed in order but left them (a slow encoder stopped).
    void ReportLeftovers(const TLeftovers& leftovers, bool finishingCutOff);
    void OnChunk(const QBuffer& chunk);
    void ResetLevels();
    void OnEventLine(TEventList list, const TEventLine& line);
    void ShowTimerTimer();

    std::unique_ptr<TSettings> FSettings;
    TOptions* FOptions;
    // Everything that asks holds this proxy; its answering part can be replaced.
    std::unique_ptr<TPrompterProxy> FPrompter;
    std::unique_ptr<TEventLog> FEventLog;
    TCoreViewHooks FView;
    TSoundLengthReader FSoundLength;
    QTimer* FRecTimer = nullptr;  // 100 ms: starts and stops records by the schedule
    QTimer* FShowTimer = nullptr; // 1000 ms: signal state, periodic jobs, status
    TTimerSwitch FRetentionSwitch{600000};
    TTimerSwitch FSpaceSwitch{60000};
    TTimerSwitch FStorageSwitch{60000}; // asks for the storage while records wait for it
    std::map<TJobKind, std::function<TJobWork()>> FJobWork;
    TTerminationSignals* FTerminationSignals = nullptr;
    std::function<void(int)> FExit;
    TScheduleLists* FSchedule = nullptr;
    std::unique_ptr<TRecorder> FRecorder;
    std::unique_ptr<TLptOutputs> FLpt;
    std::unique_ptr<TSignalMonitor> FSignalMonitor;
    std::unique_ptr<TSpeakerAlarm> FSpeakerAlarm;
    TJournalRecList FJournal; // the stored records, locked by itself
    std::unique_ptr<TStorageSpace> FStorageSpace;
    TEncoderList FEncoderList; // read while the options load and on a reload
    std::atomic<int> FFinishingCount{0};
    std::atomic<bool> FStopEncoders{false}; // set by closing when it waited long enough
    // Finished records whose storage disk was gone; main thread only.
    std::vector<std::unique_ptr<TCurrentRecord>> FWaitingRecords;
    std::chrono::milliseconds FCloseEncoderWait{std::chrono::seconds(60)};
    TRunningJobs FJobs; // every job thread that uses the core, waited for when it goes
    bool FEventViewsActive = false;
    bool FOptionsLoaded = false; // the options hold the settings file's values (or it had none)
    bool FStarted = false;       // ProgramStart has run to its end
    bool FClosing = false;       // the closing order has begun
    bool FStartWhenDue = false;
    std::optional<TCloseCause> FHeldClose; // a close requested before the start ended
    bool FRestartRequested = false;
    TDateTime FProgramStartTime = 0;
    qint64 FProgramStartSteady = 0; // Clock().SteadyMs() at the same moment
    // Last, so it goes first: it reads every part above.
    std::unique_ptr<TWebAccess> FWeb;
};

} // namespace av
