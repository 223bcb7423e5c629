// Disk space and retention in the window: the jobs that check and delete, and the information
// tab's figures.
#include "ui/Auravox.h"

#include "encoders/EncoderSelection.h"
#include "language/Lang.h"
#include "storage/SpaceFigures.h"
#include "time/Clock.h"
#include "ui/journal/JournalPageController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace av {

void TAuravox::CreateSpacePart() {
    FStorageSpace = std::make_unique<TStorageSpace>(Settings(), Options(), FJournal, *FEventLog);
    // While the storage disk is away the day's log lines wait in memory, not on a bare mount
    // point.
    FEventLog->SetFileGate([this] { return FStorageSpace->StorageWritable(); });
    // Records deleted for space leave rows behind until the page is refreshed.
    FStorageSpace->SetJournalChanged([this] {
        QMetaObject::invokeMethod(
            this, [this] { FJournalPage->RefreshJournal(); }, Qt::QueuedConnection);
    });
    // Job 2: retention; the page is refreshed when a record went.
    SetJobWork(TJobKind::Retention, [this] {
        return TJobWork{[this] { return FStorageSpace->DeleteExpiredRecords(); },
                        [this] { FJournalPage->RefreshJournal(); }};
    });
    // Job 3: while recording; the storage folder is asked only when the temporary one passed.
    // A record stopped for room starts again by itself once both drives have it.
    SetJobWork(TJobKind::SpaceCheck, [this] {
        return TJobWork{[this] {
                            return !FStorageSpace->CheckRecordSpace(false) ||
                                   !FStorageSpace->CheckSaveSpace(false);
                        },
                        [this] { FRecorder->StopForNoRoom(); }};
    });
}

void TAuravox::StoreWaitingRecords() {
    if (FWaitingRecords.empty() || !FStorageSpace->StorageReady())
        return;
    auto waiting = std::move(FWaitingRecords);
    FWaitingRecords.clear();
    // Oldest first, so the journal and the encoders see them in the order they were made.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const auto& a, const auto& b) { return a->Start < b->Start; });
    for (auto& record : waiting)
        StartFinishJob(std::move(record));
}

namespace {

QString ComboText(const QWidget* window, const char* name) {
    const auto* box = window->findChild<QComboBox*>(QString::fromLatin1(name));
    return box ? box->currentText() : QString();
}

void SetLabel(const QWidget* window, const char* name, const QString& text) {
    if (auto* label = window->findChild<QLabel*>(QString::fromLatin1(name)))
        label->setText(text);
}

QString LabelText(const QWidget* window, const char* name) {
    const auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

QString RateText(qint64 bytesPerSec) {
    return QStringLiteral(" (") + QString::number(bytesPerSec / 1024) + u' ' +
           LangText(QStringLiteral("KbSec")) + u')';
}

} // namespace

void TAuravox::UpdateRecordInfo() {
    const qint64 rate =
        PcmBytesPerSec(Options().InFreqBox_ItemIndex(), Options().InBitBox_ItemIndex(),
                       Options().InMonoBox_ItemIndex());
    SetLabel(this, "Label_RecFolder_Value", Settings().RecordTempFolder());
    SetLabel(this, "Label_RecSpace_Value", SpaceText(FStorageSpace->RecordTotalSpace(), rate));
    SetLabel(this, "Label_RecFreeSpace_Value", SpaceText(FStorageSpace->RecordFreeSpace(), rate));
    SetLabel(this, "Label_RecFormat_Value",
             QStringLiteral("PCM  ") + ComboText(this, "InFreqBox") + u' ' +
                 ComboText(this, "InBitBox") + u' ' + ComboText(this, "InMonoBox") +
                 RateText(rate));
}

void TAuravox::UpdateSaveInfo() {
    SetLabel(this, "Label_SaveFolder_Value", Settings().RecordFolder(Clock().Now()));
    if (Options().MP3Check_Checked()) {
        const qint64 rate =
            EncodedBytesPerSec(SelectedFormat(FEncoderList, Options().EncoderBox_ItemIndexSave(),
                                              Options().FormatBox_ItemIndexSave()));
        SetLabel(this, "Label_SaveSpace_Value", SpaceText(FStorageSpace->SaveTotalSpace(), rate));
        SetLabel(this, "Label_SaveFreeSpace_Value",
                 SpaceText(FStorageSpace->SaveFreeSpace(), rate));
        SetLabel(this, "Label_SaveFormat_Value",
                 QStringLiteral("MP3  ") + ComboText(this, "EncoderBox") + u' ' +
                     ComboText(this, "FormatBox") + RateText(rate));
        return;
    }
    SetLabel(this, "Label_SaveSpace_Value", LabelText(this, "Label_RecSpace_Value"));
    SetLabel(this, "Label_SaveFreeSpace_Value", LabelText(this, "Label_RecFreeSpace_Value"));
    SetLabel(this, "Label_SaveFormat_Value", LabelText(this, "Label_RecFormat_Value"));
}

} // namespace av
