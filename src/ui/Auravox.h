#pragma once

#include "app/Prompt.h"
#include "audio/recording/Recorder.h"
#include "encoders/EncoderList.h"
#include "eventlog/EventLog.h"
#include "jobs/LoggerThread.h"
#include "jobs/TimerSwitch.h"
#include "journal/JournalRecList.h"
#include "language/LanguageFiles.h"
#include "options/FormStorage.h"
#include "options/Options.h"
#include "recording/CurrentRecord.h"
#include "settings/CommonSettings.h"
#include "storage/StorageSpace.h"

#include <QMainWindow>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTabWidget;
class QTimer;
class QPlainTextEdit;
class QTreeWidget;

namespace av {

class TLanguage;
class TPlaybackController;

class TIndicatorArea;
class TOptionBinder;
class TSettingsPage;
class TBlockPageController;
class TJournalPageController;
class TLptOutputs;
class TSignalMonitor;
class TSpeakerAlarm;
class TStatusBar;
class TTimeListsController;
class TTerminationSignals;
class TTopBar;
class TTrayControl;
struct TLeftovers;
class TRunMarker;

// The main window. It owns every long-lived object of the run, starting with the settings.
class TAuravox : public QMainWindow {
    Q_OBJECT

public:
    // Creates the settings first (they may raise ESettingsError), then the window.
    // backend: the sound-capture service; PulseAudio when none is given (tests pass a synthetic
    // one).
    explicit TAuravox(TSettingsSources sources, std::unique_ptr<TCaptureBackend> backend = nullptr,
                      QWidget* parent = nullptr);
    ~TAuravox() override;

    TSettings& Settings() { return *FSettings; }
    // The operator's options; every option control of the window is bound to them.
    TOptions& Options() { return *FOptions; }

    TTopBar* TopBar() const { return FTopBar; }
    TIndicatorArea* IndicatorArea() const { return FIndicatorArea; }
    QTabWidget* PageControl() const { return FPageControl; }
    TSettingsPage* SettingsPage() const { return FSettingsPage; }
    TStatusBar* StatusBar() const { return FStatusBar; }

    // --- Start-up ---
    // Shows the start-up window, runs ProgramStart on the main thread as soon as the event
    // loop is idle, then shows the main window and closes the start-up window.
    void Launch();
    // The deferred start-up work: options, timers, journal, the program-start event, job 0.
    void ProgramStart();
    // The main-thread work of the start-up job.
    void RunStartupJob();
    void SetTimersEnabled(bool enabled);

    // --- Persisted options ---
    // Restores options, folders, columns and lists; on trouble asks whether to go on (No ends
    // the process with exit code 1).
    void LoadSettings();
    // Writes options, window position, columns and lists; reports trouble.
    void SaveSettings();
    // How the process ends when the operator gives up after a failed load (tests replace it).
    void SetExitHandler(std::function<void(int)> handler) { FExit = std::move(handler); }

    // --- Status ---
    void RefreshStatus();
    void ShowRecordInfo();
    void RunPeriodicJobs();

    // --- Recording state ---
    bool IsRecording() const { return FRecorder->IsRecording(); }
    TRecorder& Recorder() { return *FRecorder; }
    // Replaces the items of DevList with the capture devices' names, in device order.
    void FillDeviceList();
    // Finished records waiting in the recording folder for their storage disk to return.
    int WaitingRecordCount() const { return static_cast<int>(FWaitingRecords.size()); }
    // Finishing jobs in progress; closing waits until none runs.
    std::atomic<int>& FinishingCount() { return FFinishingCount; }

    // --- Events ---
    // Writes an event to the day's log and the event lists. Callable from any thread.
    void WriteEvent(TEventKind kind, const QString& text, bool showDialog);
    // An Error event without a dialog, and the same text on stderr. Never raises: the event
    // log may lie on the very disk whose failure is reported.
    void ReportErrorEvent(const QString& text);
    TEventLog& EventLog() { return *FEventLog; }
    TJournalRecList& Journal() { return FJournal; }
    TStorageSpace& StorageSpace() { return *FStorageSpace; }
    TPlaybackController* Playback() const { return FPlayback; }
    // The parallel-port alarm pins (tests give them an in-memory port).
    TLptOutputs& LptOutputs() { return *FLpt; }
    TJournalPageController* JournalPage() const { return FJournalPage; }
    bool EventViewsActive() const { return FEventViewsActive; }
    // Main thread: puts one event line in a list (and shows its dialog when asked).
    void AddEventLine(TEventList list, const TEventLine& line);

    // --- Jobs ---
    // Starts a background job of the kind when its work is known. The worker part runs on
    // the job's thread; the main part on the main thread.
    struct TJobWork {
        TLoggerThread::TWorkerPart Worker;
        TLoggerThread::TMainPart Main;
    };
    void SetJobWork(TJobKind kind, std::function<TJobWork()> make) {
        FJobWork[kind] = std::move(make);
    }
    bool StartJob(TJobKind kind);
    // Shows an unexpected error in the error-report window and keeps it in the crash log.
    void ReportError(const QString& message, const QString& details = {});

    // --- Closing ---
    // A close request that never asks (termination signal, service manager).
    void CloseWithoutQuestion();
    // Closes and starts the program again with the argument "restart".
    void RestartProgram();
    bool RestartRequested() const { return FRestartRequested; }
    // How long closing waits for running encoders after the last record was handed over
    // before it stops them (their WAVs stay for the next start); tests shorten it.
    void SetCloseEncoderWait(std::chrono::milliseconds wait) { FCloseEncoderWait = wait; }
    TDateTime ProgramStartTime() const { return FProgramStartTime; }

    TPrompter& Prompter() { return *FPrompter; }
    // Replaces the dialogs (tests answer questions without a person).
    void SetPrompter(std::unique_ptr<TPrompter> prompter) {
        FPrompter->SetTarget(std::move(prompter));
    }

Q_SIGNALS:
    // The closing order has run to its end; the application may quit.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BindOptions();
    void CreateTimers();
    void ConnectGeneralControls();
    void CreateRecorder(std::unique_ptr<TCaptureBackend> backend);
    void CreateScheduleEditors();
    void CreateSignalMonitor();
    void CreateStoragePart();
    // The language files in the "Language" menu; loads the chosen file's messages.
    void BuildLanguageMenu();
    void LanguageChosen(const QString& file);
    // The version check: manual from the menu, automatic at start when enabled.
    void ConnectUpdateCheck();
    void CheckForUpdates(bool manual);
    // The about box, what is new, and the vendor's help and contact pages.
    void ConnectAboutMenu();
    void OpenVendorPage(const QString& page);
    // The player of the journal page, its keys, and the playing record for the deleters.
    void CreatePlaybackPart();
    // Disk space checks (start of a record, job 3), retention (job 2) and the information tab.
    void CreateSpacePart();
    void UpdateRecordInfo();
    void UpdateSaveInfo();
    // Reads the encoder list and fills EncoderBox; EncoderBoxChange refills FormatBox.
    void LoadEncoders();
    void EncoderBoxChange();
    // Job 1: finishes a stopped record on a worker thread, then refreshes the journal page.
    void StartFinishJob(std::unique_ptr<TCurrentRecord> record);
    // Hands the records that wait for their storage to finishing, oldest first, once the
    // storage folder is back.
    void StoreWaitingRecords();
    // The file that exists while the program runs ("Auravox.run" in the INI folder).
    TRunMarker RunMarker() const;
    // An Error event when the previous run did not end in order: its marker is still there, or
    // it left WAVs behind.
    void ReportUnfinishedRun(bool leftoversFound);
    // One event per WAV left by a crash: taken up (Info) or left damaged (Error).
    void ReportLeftovers(const TLeftovers& leftovers);

    void ShowEncoderOutput(const QString& line);
    // Measures a written chunk, feeds the silence detector and shows the levels.
    void ShowLevels(const QByteArray& chunk, int bitsPerSample);
    void ResetLevels();
    // The silence detector's panel and alarm, once a second.
    void ShowSignalState();
    void ShowTimerTimer();
    void RunClosingOrder();
    void FolderPicked(bool storage, const QString& folder);
    QTreeWidget* EventList(TEventList list) const;
    // damage receives what was wrong with the settings file as soon as it has been read.
    void LoadSettingsSteps(TSettingsDamage& damage);
    // False when a file could not be written; that failure is already reported as an event.
    bool SaveSettingsSteps();
    // Reports a damaged settings file and keeps a copy of it beside it.
    void ReportDamagedSettings(const TSettingsDamage& damage);
    // The list views whose column widths are kept, with their sections in the columns file.
    QList<std::pair<QString, QTreeWidget*>> ColumnViews() const;
    void RestoreDeviceByName(const QString& control, const QString& storedName);

    std::unique_ptr<TSettings> FSettings;
    TOptions* FOptions;
    TTopBar* FTopBar;
    QTabWidget* FPageControl;
    TSettingsPage* FSettingsPage;
    TIndicatorArea* FIndicatorArea;
    TStatusBar* FStatusBar;
    TOptionBinder* FBinder;

    // Everything that asks holds this proxy; its answering part can be replaced.
    std::unique_ptr<TPrompterProxy> FPrompter;
    std::unique_ptr<TEventLog> FEventLog;
    QTimer* FRecTimer = nullptr;  // 100 ms: starts and stops records by the schedule
    QTimer* FShowTimer = nullptr; // 1000 ms: status displays and periodic jobs
    QTimer* FPlayTimer = nullptr; // 100 ms: playback displays
    TTimerSwitch FRetentionSwitch{600000};
    TTimerSwitch FSpaceSwitch{60000};
    TTimerSwitch FStorageSwitch{60000}; // asks for the storage while records wait for it
    std::map<TJobKind, std::function<TJobWork()>> FJobWork;
    TTerminationSignals* FTerminationSignals = nullptr;
    TTrayControl* FTray = nullptr;

    std::function<void(int)> FExit;
    std::unique_ptr<TRecorder> FRecorder;
    std::unique_ptr<TLptOutputs> FLpt;
    std::unique_ptr<TSignalMonitor> FSignalMonitor;
    std::unique_ptr<TSpeakerAlarm> FSpeakerAlarm;
    TJournalRecList FJournal; // the stored records, locked by itself
    std::unique_ptr<TStorageSpace> FStorageSpace;
    TPlaybackController* FPlayback = nullptr;
    TLanguage* FLanguage = nullptr; // the main window's translator; its messages are the program's
    std::unique_ptr<TLanguages> FLanguages;
    TEncoderList FEncoderList; // read once while the options load
    TJournalPageController* FJournalPage = nullptr;
    QPlainTextEdit* FEncoderOutput = nullptr;   // the encoder's live output, made on first use
    TTimeListsController* FTimeLists = nullptr; // start and stop lists of continuous mode
    TBlockPageController* FBlockPage = nullptr; // the blocks and their page
    std::atomic<int> FFinishingCount{0};
    std::atomic<bool> FStopEncoders{false}; // set by closing when it waited long enough
    // Finished records whose storage disk was gone; main thread only.
    std::vector<std::unique_ptr<TCurrentRecord>> FWaitingRecords;
    std::chrono::milliseconds FCloseEncoderWait{std::chrono::seconds(60)};
    TRunningJobs FJobs; // every job thread that uses the window, waited for when it goes
    bool FEventViewsActive = false; // event lines reach the lists only while true
    bool FClosing = false;          // the closing order has begun
    bool FAskOnClose = true;        // false for close requests that must not ask
    bool FRestartRequested = false;
    TDateTime FProgramStartTime = 0;
    qint64 FProgramStartSteady = 0; // Clock().SteadyMs() at the same moment
};

} // namespace av
