// The recorder in the window: its hooks, the device list, the record buttons and keys.
#include "ui/Auravox.h"

#include "schedule/BlockSearch.h"
#include "time/Clock.h"
#include "ui/schedule/BlockPageController.h"
#include "ui/schedule/TimeListsController.h"

#include <QComboBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace av {

void TAuravox::CreateRecorder(std::unique_ptr<TCaptureBackend> backend) {
    FRecorder = std::make_unique<TRecorder>(Settings(), Options(), *FEventLog, *FPrompter,
                                            std::move(backend));
    TRecorderHooks hooks;
    hooks.StateChanged = [this] {
        if (auto* stop = findChild<QPushButton*>(QStringLiteral("Button_StopRecord")))
            // While the recorder waits for lost sound to return, Stop ends the waiting.
            stop->setEnabled(FRecorder->IsRecording() || FRecorder->IsResuming());
        RefreshStatus();
    };
    hooks.ReportError = [this](const QString& message) { ReportError(message); };
    hooks.Chunk = [this](QBuffer& chunk) {
        ShowLevels(chunk.data(), FRecorder->Capture().BitsPerSample());
    };
    hooks.ResetLevels = [this] { ResetLevels(); };
    hooks.Finish = [this](std::unique_ptr<TCurrentRecord> record) {
        StartFinishJob(std::move(record));
    };
    hooks.CreateBlockForNow = [this] {
        const TDateTime now = Clock().Now();
        return FBlockPage->AddBlock(DayOfWeekOf(now), true, TLogBlock::CurrentTime, DateOf(now));
    };
    hooks.RemoveBlock = [this](const TLogBlockPtr& block) { FBlockPage->RemoveBlock(block.get()); };
    hooks.CheckRecordSpace = [this](bool showDialog) {
        return FStorageSpace->CheckRecordSpace(showDialog);
    };
    hooks.HasRoomToRecord = [this] { return FStorageSpace->HasRoomToRecord(); };
    hooks.StorageReady = [this] { return FStorageSpace->StorageReady(); };
    hooks.RecordFolderReady = [this] { return FStorageSpace->RecordFolderReady(); };
    FRecorder->SetHooks(std::move(hooks));
    FillDeviceList();

    connect(FRecTimer, &QTimer::timeout, this, [this] {
        // Off while the tick runs and on again afterwards, also after an error.
        FRecTimer->stop();
        try {
            FRecorder->RecTimerTick();
        } catch (const std::exception& e) {
            ReportError(QString::fromUtf8(e.what()));
        }
        if (!FClosing)
            FRecTimer->start();
    });
    const auto start = [this] { FRecorder->StartRecording(false); };
    const auto stop = [this] { FRecorder->StopRecording(false); };
    connect(findChild<QPushButton*>(QStringLiteral("Button_StartRecord")), &QPushButton::clicked,
            this, start);
    connect(findChild<QPushButton*>(QStringLiteral("Button_StopRecord")), &QPushButton::clicked,
            this, stop);
    // Window shortcuts work whichever control has the focus.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this, start);
    f5->setObjectName(QStringLiteral("Key_F5"));
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this, stop);
    f6->setObjectName(QStringLiteral("Key_F6"));
}

void TAuravox::CreateScheduleEditors() {
    FTimeLists =
        new TTimeListsController(this, Settings().StartTimesFile, Settings().StopTimesFile, this);
    FBlockPage = new TBlockPageController(
        this, Settings(), *FOptions, [this]() -> TPrompter& { return Prompter(); }, this);
    FBlockPage->SetViewsActive([this] { return FEventViewsActive; });
    FRecorder->SetSchedule(&FTimeLists->StartTimes(), &FTimeLists->StopTimes(),
                           &FBlockPage->Blocks());
    TRecorder* recorder = FRecorder.get();
    connect(FTimeLists, &TTimeListsController::StartListChanged, this,
            [recorder] { recorder->ComputeNextStart(); });
    connect(FTimeLists, &TTimeListsController::StopListChanged, this,
            [recorder] { recorder->ComputeNextStop(); });
    connect(FBlockPage, &TBlockPageController::BlocksChanged, this,
            [recorder] { recorder->ComputeNextStart(); });
    connect(FTimeLists, &TTimeListsController::SaveFailed, this, &TAuravox::ReportErrorEvent);
    connect(FBlockPage, &TBlockPageController::SaveFailed, this, &TAuravox::ReportErrorEvent);
    connect(FOptions, &TOptions::Changed, this, [this, recorder](const QString& name) {
        if (name == QStringLiteral("Group_RecordMode_ItemIndex") && FEventViewsActive) {
            recorder->ComputeNextStart();
            recorder->ComputeNextStop();
        }
    });
}

void TAuravox::FillDeviceList() {
    auto* list = findChild<QComboBox*>(QStringLiteral("DevList"));
    if (!list)
        return;
    list->clear();
    for (const TDSDevice& device : FRecorder->Capture().Devices())
        list->addItem(device.Name);
}

} // namespace av
