// Finishing stopped records, records waiting for their storage, disk space and retention.
#include "service/AuravoxCore.h"

#include "audio/recording/CaptureFormat.h"
#include "finishing/FinishRecord.h"
#include "service/web/WebAccess.h"

#include <QReadLocker>

#include <algorithm>
#include <cmath>

namespace av {

void TAuravoxCore::CreateSpacePart() {
    FStorageSpace = std::make_unique<TStorageSpace>(Settings(), Options(), FJournal, *FEventLog);
    // While the storage disk is away the day's log lines wait in memory, not on a bare mount
    // point.
    FEventLog->SetFileGate([this] { return FStorageSpace->StorageWritable(); });
    // Records deleted for space leave rows behind until the page is refreshed.
    FStorageSpace->SetJournalChanged([this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT JournalChanged(); }, Qt::QueuedConnection);
    });
    // Job 2: retention; the journal changed when a record went.
    SetJobWork(TJobKind::Retention, [this] {
        return TJobWork{[this] { return FStorageSpace->DeleteExpiredRecords(); },
                        [this] { Q_EMIT JournalChanged(); }};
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

void TAuravoxCore::StartFinishJob(std::unique_ptr<TCurrentRecord> record) {
    // Records waiting for their storage go first, once it is back.
    if (!FWaitingRecords.empty())
        StoreWaitingRecords();
    // The job reads only what it is given: the format is described here, on the main thread.
    const TCaptureFormatTexts format = CaptureFormatTextsOf(Options());
    const double seconds = std::round(record->Duration() * 86400.0);
    const TDateTime stop = record->Stop;
    auto held = std::make_shared<std::unique_ptr<TCurrentRecord>>(std::move(record));
    TProcessOutput output = [this](const QString& line) {
        QMetaObject::invokeMethod(
            this, [this, line] { Q_EMIT EncoderOutput(line); }, Qt::QueuedConnection);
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
        [this, held, seconds, stop] {
            if (*held)
                FWaitingRecords.push_back(std::move(*held));
            else
                Q_EMIT RecordStored(seconds, stop);
            Q_EMIT JournalChanged();
        },
        [this](const QString& message) { ReportError(message); }, &FJobs);
}

void TAuravoxCore::StoreWaitingRecords() {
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

} // namespace av
