// The recorder in the window: the core's news, the device list, the record buttons and keys,
// and the schedule's editors.
#include "ui/Auravox.h"

#include "time/Clock.h"
#include "ui/journal/JournalPageController.h"
#include "ui/mainwindow/TopBar.h"
#include "ui/schedule/BlockPageController.h"
#include "ui/schedule/TimeListsController.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace av {

void TAuravox::ConnectCore() {
    TAuravoxCore* core = FCore.get();
    connect(core, &TAuravoxCore::EventLine, this, &TAuravox::AddEventLine);
    connect(core, &TAuravoxCore::StateChanged, this, [this] {
        // While the recorder waits for lost sound to return, Stop ends the waiting.
        FControls.Record.Button_StopRecord->setEnabled(IsRecording() || Recorder().IsResuming());
        RefreshStatus();
    });
    connect(core, &TAuravoxCore::Tick, this, [this] {
        // Nobody sees a hidden or minimised window: its displays rest.
        if (Visible())
            RefreshStatus();
    });
    connect(core, &TAuravoxCore::SignalStateShown, this, &TAuravox::ShowSignalState);
    connect(core, &TAuravoxCore::LevelsChanged, this, &TAuravox::ShowLevels);
    connect(core, &TAuravoxCore::JournalChanged, this, [this] { FJournalPage->RefreshJournal(); });
    connect(core, &TAuravoxCore::EncodersLoaded, this, &TAuravox::FillEncoderBoxes);
    connect(core, &TAuravoxCore::EncoderOutput, this, &TAuravox::ShowEncoderOutput);
    connect(core, &TAuravoxCore::DevicesChanged, this, &TAuravox::FillDeviceList);
    connect(core, &TAuravoxCore::StartupJobDone, this, [this] {
        if (Options().MAutoCheckUpdates_Checked())
            CheckForUpdates(false);
    });
    connect(core, &TAuravoxCore::ClosingStarted, this, [this] {
        FPlayTimer->stop();
        hide();
    });
    connect(core, &TAuravoxCore::Closed, this, &TAuravox::Closed);

    TCoreViewHooks hooks;
    hooks.LoadView = [this](const TIniFile32& ini, TSettingsDamage& damage) {
        LoadView(ini, damage);
    };
    hooks.SaveView = [this](TIniFile32& ini) { return SaveView(ini); };
    hooks.CreateBlockForNow = [this] {
        const TDateTime now = Clock().Now();
        return FBlockPage->AddBlock(DayOfWeekOf(now), true, TLogBlock::CurrentTime, DateOf(now));
    };
    hooks.ShowError = [this](const QString& message, const QString& details) {
        ShowErrorReport(message, details);
    };
    FCore->SetViewHooks(std::move(hooks));
}

bool TAuravox::Visible() const {
    return isVisible() && !isMinimized();
}

void TAuravox::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Back from the taskbar: the displays catch up at once.
    if (event->type() == QEvent::WindowStateChange && Visible())
        RefreshStatus();
}

void TAuravox::ConnectRecordControls() {
    FillDeviceList();
    const auto start = [this] { Recorder().StartRecording(false); };
    const auto stop = [this] { Recorder().StopRecording(false); };
    connect(FControls.Record.Button_StartRecord, &QPushButton::clicked, this, start);
    connect(FControls.Record.Button_StopRecord, &QPushButton::clicked, this, stop);
    // Window shortcuts work whichever control has the focus.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this, start);
    f5->setObjectName(QStringLiteral("Key_F5"));
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this, stop);
    f6->setObjectName(QStringLiteral("Key_F6"));
}

void TAuravox::CreateScheduleEditors() {
    const TModePanelControls& mode = FControls.Settings.Mode;
    FTimeLists = new TTimeListsController(mode.StartTimes, mode.StopTimes, FCore->Schedule(), this);
    FBlockPage =
        new TBlockPageController(this, mode.Blocks, FCore->Schedule(), Options(), Prompter(), this);
    FBlockPage->SetViewsActive([this] { return EventViewsActive(); });
}

void TAuravox::FillDeviceList() {
    QComboBox* list = FControls.Settings.Record.DevList;
    {
        // Emptying the box is no choice of the operator's.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const TDSDevice& device : Recorder().Capture().Devices())
            list->addItem(device.Name);
        // The index set below is then always a change the options hear of.
        list->setCurrentIndex(-1);
    }
    // The recorder's choice: the stored device by its name, wherever the list now has it; with
    // none yet, the first device. None while a stored device is away: the recorder waits for
    // it, and no other one is shown as chosen.
    const int chosen = Recorder().ChosenDeviceIndex();
    list->setCurrentIndex(chosen >= 0                                             ? chosen
                          : Recorder().AwaitsStoredDevice() || list->count() == 0 ? -1
                                                                                  : 0);
}

} // namespace av
