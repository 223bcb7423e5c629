// Encoders, finishing of stopped records and the journal page in the window.
#include "ui/Auravox.h"

#include "encoders/EncoderSelection.h"
#include "finishing/FinishRecord.h"
#include "ui/journal/JournalPageController.h"
#include "ui/widgets/SPComboBox.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QReadLocker>

namespace av {

void TAuravox::CreateStoragePart() {
    FJournalPage = new TJournalPageController(
        this, FJournal, Settings(), *FEventLog, [this]() -> TPrompter& { return Prompter(); },
        this);
    FJournalPage->SetErrorReporter([this](const QString& message) { ReportError(message); });
    // Restoring or choosing an encoder refills its presets.
    auto* encoders = findChild<TSPComboBox*>(QStringLiteral("EncoderBox"));
    connect(encoders, &TSPComboBox::Change, this, &TAuravox::EncoderBoxChange);
    connect(encoders, &QComboBox::currentIndexChanged, this, &TAuravox::EncoderBoxChange);
}

void TAuravox::LoadEncoders() {
    FEncoderList.LoadFromFile(Settings().EncodersFile);
    auto* box = findChild<QComboBox*>(QStringLiteral("EncoderBox"));
    const TEncoderBoxFill fill = EncoderBoxFill(FEncoderList);
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(fill.Items);
    box->setCurrentIndex(fill.ItemIndex);
    Options().SetEncoderBox_ItemIndexSave(fill.ItemIndex);
    EncoderBoxChange();
}

void TAuravox::EncoderBoxChange() {
    auto* box = findChild<QComboBox*>(QStringLiteral("FormatBox"));
    const TFormatBoxFill fill = FormatBoxFill(FEncoderList, Options().EncoderBox_ItemIndexSave());
    box->clear();
    box->addItems(fill.Items);
    if (fill.DropDownCount)
        box->setMaxVisibleItems(*fill.DropDownCount);
    // Another encoder's presets start at its first: keeping the old position would silently
    // change the bitrate. A stored format is restored after the encoder, so it still wins.
    box->setCurrentIndex(fill.ItemIndex);
}

void TAuravox::StartFinishJob(std::unique_ptr<TCurrentRecord> record) {
    // Records waiting for their storage go first, once it is back.
    if (!FWaitingRecords.empty())
        StoreWaitingRecords();
    const auto text = [this](const char* name) {
        auto* box = findChild<QComboBox*>(QString::fromLatin1(name));
        return box ? box->currentText() : QString();
    };
    // Widgets are read here, on the main thread; the job reads only what it is given.
    const TCaptureFormatTexts format{text("InFreqBox"), text("InBitBox"), text("InMonoBox")};
    auto held = std::make_shared<std::unique_ptr<TCurrentRecord>>(std::move(record));
    TProcessOutput output = [this](const QString& line) {
        QMetaObject::invokeMethod(
            this, [this, line] { ShowEncoderOutput(line); }, Qt::QueuedConnection);
    };
    TLoggerThread::Start(
        TJobKind::Finish, this,
        [this, held, format, output] {
            const QReadLocker finishing(&FStorageSpace->FolderLock());
            TFinishLimits limits;
            limits.StopEncoders = &FStopEncoders;
            limits.StorageReady = [this] { return FStorageSpace->StorageReady(); };
            // A record handed back waits in the recording folder for its storage.
            *held = FinishRecord(std::move(*held), Options(), FEncoderList, FJournal, *FEventLog,
                                 FFinishingCount, format, output, limits);
            return true;
        },
        [this, held] {
            if (*held)
                FWaitingRecords.push_back(std::move(*held));
            FJournalPage->RefreshJournal();
        },
        [this](const QString& message) { ReportError(message); }, &FJobs);
}

void TAuravox::ShowEncoderOutput(const QString& line) {
    // Linux has no console window to show: the encoder's live output goes to a small window.
    if (!FEncoderOutput) {
        FEncoderOutput = new QPlainTextEdit(this);
        FEncoderOutput->setObjectName(QStringLiteral("EncoderOutput"));
        FEncoderOutput->setWindowFlag(Qt::Tool);
        FEncoderOutput->setWindowTitle(QStringLiteral("Auravox"));
        FEncoderOutput->setReadOnly(true);
        FEncoderOutput->setMaximumBlockCount(2000);
        FEncoderOutput->resize(560, 240);
    }
    FEncoderOutput->appendPlainText(line);
    FEncoderOutput->show();
}

} // namespace av
