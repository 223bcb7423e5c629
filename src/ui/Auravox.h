#pragma once

#include "service/AuravoxCore.h"
#include "ui/mainwindow/WindowControls.h"

#include <QMainWindow>

#include <chrono>
#include <functional>
#include <memory>

class QTabWidget;
class QTimer;
class QPlainTextEdit;
class QTreeWidget;

namespace av {

class TIniFile32;
class TLanguage;
class TLanguages;
class TExportDialog;
class TPlaybackController;
class TIndicatorArea;
class TOptionBinder;
class TSettingsPage;
class TBlockPageController;
class TJournalPageController;
class TStatusBar;
class TTimeListsController;
class TTopBar;
class TTrayControl;
struct TSettingsDamage;

// The main window: a view of the recorder's core object. It builds the controls, binds them to
// the options, shows the core's state and forwards the operator's actions; everything that
// records, stores and keeps time lives in the core.
class TAuravox : public QMainWindow {
    Q_OBJECT

public:
    // Creates the core first (its settings may raise ESettingsError), then the window.
    // backend: the sound-capture service; PulseAudio when none is given (tests pass a synthetic
    // one).
    explicit TAuravox(TSettingsSources sources, std::unique_ptr<TCaptureBackend> backend = nullptr,
                      QWidget* parent = nullptr);
    ~TAuravox() override;

    TAuravoxCore& Core() { return *FCore; }
    TSettings& Settings() { return FCore->Settings(); }
    // The operator's options; every option control of the window is bound to them.
    TOptions& Options() { return FCore->Options(); }

    TTopBar* TopBar() const { return FTopBar; }
    TIndicatorArea* IndicatorArea() const { return FIndicatorArea; }
    QTabWidget* PageControl() const { return FPageControl; }
    TSettingsPage* SettingsPage() const { return FSettingsPage; }
    TStatusBar* StatusBar() const { return FStatusBar; }
    // The controls the window works with, as their builders made them.
    const TWindowControls& Controls() const { return FControls; }

    // --- Start-up ---
    // Shows the start-up window, lets the core run ProgramStart once the event loop is idle,
    // then shows the main window and closes the start-up window.
    void Launch();
    void ProgramStart() { FCore->ProgramStart(); }
    void RunStartupJob() { FCore->RunStartupJob(); }
    void SetTimersEnabled(bool enabled) { FCore->SetTimersEnabled(enabled); }

    // --- Persisted options ---
    void LoadSettings() { FCore->LoadSettings(); }
    void SaveSettings() { FCore->SaveSettings(); }
    void SetExitHandler(std::function<void(int)> handler) {
        FCore->SetExitHandler(std::move(handler));
    }

    // --- Status ---
    void RefreshStatus();
    void ShowRecordInfo();
    void RunPeriodicJobs() { FCore->RunPeriodicJobs(); }

    // --- Recording state ---
    bool IsRecording() const { return FCore->IsRecording(); }
    TRecorder& Recorder() { return FCore->Recorder(); }
    // Replaces the items of DevList with the capture devices' names, in device order.
    void FillDeviceList();
    int WaitingRecordCount() const { return FCore->WaitingRecordCount(); }
    std::atomic<int>& FinishingCount() { return FCore->FinishingCount(); }

    // --- Events ---
    void WriteEvent(TEventKind kind, const QString& text, bool showDialog) {
        FCore->WriteEvent(kind, text, showDialog);
    }
    void ReportErrorEvent(const QString& text) { FCore->ReportErrorEvent(text); }
    TEventLog& EventLog() { return FCore->EventLog(); }
    TJournalRecList& Journal() { return FCore->Journal(); }
    TStorageSpace& StorageSpace() { return FCore->StorageSpace(); }
    TPlaybackController* Playback() const { return FPlayback; }
    TLptOutputs& LptOutputs() { return FCore->LptOutputs(); }
    TJournalPageController* JournalPage() const { return FJournalPage; }
    bool EventViewsActive() const { return FCore->EventViewsActive(); }
    // Main thread: puts one event line in a list (and shows its dialog when asked).
    void AddEventLine(TEventList list, const TEventLine& line);

    // --- Jobs ---
    bool StartJob(TJobKind kind) { return FCore->StartJob(kind); }
    void ReportError(const QString& message, const QString& details = {}) {
        FCore->ReportError(message, details);
    }

    // --- Closing ---
    // A close request that never asks (termination signal, service manager).
    void CloseWithoutQuestion() { FCore->RequestClose(TCloseCause::Signal); }
    // Closes and starts the program again with the argument "restart".
    void RestartProgram() { FCore->RequestClose(TCloseCause::Restart); }
    bool RestartRequested() const { return FCore->RestartRequested(); }
    void SetCloseEncoderWait(std::chrono::milliseconds wait) { FCore->SetCloseEncoderWait(wait); }
    TDateTime ProgramStartTime() const { return FCore->ProgramStartTime(); }

    // The export dialog of the journal page, prefilled from the selected records; not shown.
    TExportDialog* MakeExportDialog();

    TPrompter& Prompter() { return FCore->Prompter(); }
    // Replaces the dialogs (tests answer questions without a person).
    void SetPrompter(std::unique_ptr<TPrompter> prompter) {
        FCore->Prompter().SetTarget(std::move(prompter));
    }

Q_SIGNALS:
    // The closing order has run to its end; the application may quit.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BindOptions();
    void ConnectCore();
    void ConnectGeneralControls();
    void ConnectRecordControls();
    void CreateScheduleEditors();
    void CreateSignalPanel();
    // The language files in the "Language" menu; loads the chosen file's messages.
    void BuildLanguageMenu();
    void LanguageChosen(const QString& file);
    // The version check: manual from the menu, automatic at start when enabled.
    void ConnectUpdateCheck();
    void CheckForUpdates(bool manual);
    // The about box, what is new, and the vendor's help and contact pages.
    void ConnectAboutMenu();
    void OpenVendorPage(const QString& page);
    // The journal page and the player, its keys, and the playing record for the deleters.
    void CreateJournalPart();
    void CreatePlaybackPart();
    // The journal page's export button and its dialog.
    void CreateExportPart();
    void ShowExportDialog();
    void UpdateRecordInfo();
    void UpdateSaveInfo();
    // Fills EncoderBox from the core's encoder list; EncoderBoxChange refills FormatBox.
    void FillEncoderBoxes();
    void EncoderBoxChange();
    void ShowEncoderOutput(const QString& line);
    void ShowLevels(double left, double right);
    void ShowSignalState(const TSignalPanelView& view);
    // The window's own persisted values: place and size, column widths, the play device.
    void LoadView(const TIniFile32& ini, TSettingsDamage& damage);
    bool SaveView(TIniFile32& ini);
    QTreeWidget* EventList(TEventList list) const;
    // The error-report window (the core has put the error in the crash log already).
    void ShowErrorReport(const QString& message, const QString& details);
    // The list views whose column widths are kept, with their sections in the columns file.
    QList<std::pair<QString, QTreeWidget*>> ColumnViews() const;
    // Whether anybody can see the window; the displays rest while nobody can.
    bool Visible() const;

    std::unique_ptr<TAuravoxCore> FCore;
    TWindowControls FControls;
    TTopBar* FTopBar;
    QTabWidget* FPageControl;
    TSettingsPage* FSettingsPage;
    TIndicatorArea* FIndicatorArea;
    TStatusBar* FStatusBar;
    TOptionBinder* FBinder;
    QTimer* FPlayTimer = nullptr; // 100 ms: playback displays
    TTrayControl* FTray = nullptr;
    TPlaybackController* FPlayback = nullptr;
    TLanguage* FLanguage = nullptr; // the main window's translator; its messages are the program's
    std::unique_ptr<TLanguages> FLanguages;
    TJournalPageController* FJournalPage = nullptr;
    QPlainTextEdit* FEncoderOutput = nullptr;   // the encoder's live output, made on first use
    TTimeListsController* FTimeLists = nullptr; // start and stop lists of continuous mode
    TBlockPageController* FBlockPage = nullptr; // the blocks and their page
};

} // namespace av
