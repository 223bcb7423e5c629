/*
 * Guards the recording and storage folders against full drives and lost mounts. Check runs
 * MakeRoom with FreeOf as its free-space source. MakeRoom takes the oldest journal records through
 * TakeOldest, skipping the playing one, until the drive has room. FolderReady turns TFolderGuard
 * states into one event per outage start and end under FOutageLock. FUnknownDrives, under
 * FUnknownLock, keeps a drive that does not answer from being reported on every check.
 */
#include "storage/StorageSpace.h"

#include "eventlog/EventLog.h"
#include "files/FileOperations.h"
#include "journal/JournalRows.h"
#include "journal/JournalRecList.h"
#include "language/Lang.h"
#include "options/Options.h"
#include "settings/CommonSettings.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QFileInfo>

namespace av {

TStorageSpace::TStorageSpace(const TSettings& settings, const TOptions& options,
                             TJournalRecList& journal, TEventLog& events, TDriveQuery query)
    : FSettings(settings), FOptions(options), FJournal(journal), FEvents(events),
      FQuery(std::move(query)) {}

void TStorageSpace::SetPlayingRecordSource(std::function<const TJournalRec*()> source) {
    FPlaying = std::move(source);
}

void TStorageSpace::SetJournalChanged(std::function<void()> changed) {
    FJournalChanged = std::move(changed);
}

const TJournalRec* TStorageSpace::Playing() const {
    // Without a source no record counts as playing, so every record may be deleted.
    return FPlaying ? FPlaying() : nullptr;
}

std::optional<qint64> TStorageSpace::FreeOf(const QString& folder, int reserveMb) {
    const TDriveInfo drive = FQuery(folder);
    const QMutexLocker lock(&FUnknownLock);
    if (!drive.Available) {
        // Reported once; again only after the drive has answered in between.
        if (!FUnknownDrives.contains(drive.Root)) {
            FUnknownDrives.insert(drive.Root);
            FEvents.WriteEvent(TEventKind::Error,
                               LangFormat(QStringLiteral("DriveUnknown"), {drive.Root}), false);
        }
        return std::nullopt;
    }
    // The drive answered, so it will be reported again if it stops answering later.
    FUnknownDrives.remove(drive.Root);
    // The result is negative when short: 10 MB free with a 20 MB reserve gives -10485760.
    return *drive.Available - ReserveBytes(reserveMb);
}

qint64 TStorageSpace::DeletableBytes() {
    qint64 bytes = 0;
    for (const TJournalRecPtr& record : FJournal.Snapshot()) {
        // Compared by address. The playing record is left out of the count just as it is left out
        // of deleting.
        if (record.get() == Playing())
            continue;
        for (const QString& path : {record->FilePath, record->InfFileName}) {
            const QFileInfo file(path);
            // Only existing regular files count, so a record whose files are already gone adds 0.
            if (file.isFile())
                bytes += file.size();
        }
    }
    return bytes;
}

bool TStorageSpace::MakeRoom(bool allowDeleting, const QString& drive,
                             const std::function<std::optional<qint64>()>& freeSpace) {
    const std::optional<qint64> free = freeSpace();
    // No answer passes the check, while exactly 0 bytes left is not enough.
    if (!free || *free > 0)
        return true;
    if (!allowDeleting)
        return false;
    // A drive full of other data: emptying the archive would not help, so it stays.
    const qint64 deletable = DeletableBytes();
    // Example: free is -500 MB and deletable is 200 MB. The sum, -300 MB, stays at or below 0, so
    // missing is 300 MB plus one byte, which rounds up to 301 in the event. With deletable at 0
    // the loop still runs.
    if (deletable > 0 && *free + deletable <= 0) {
        const qint64 missing = -(*free + deletable) + 1;
        FEvents.WriteEvent(TEventKind::Error,
                           LangFormat(QStringLiteral("NoRoomByDeleting"),
                                      {drive, QString::number((missing + 1048575) / 1048576)}),
                           false);
        return false;
    }
    bool result = false;
    bool deleted = false;
    // The starting count bounds the loop, so records added meanwhile cannot keep it going. The
    // loop stops early when no record can be taken.
    for (int left = FJournal.Count(); left > 0; --left) {
        // Chosen and removed in one hold of the list, so two deleters never share a record.
        // The playing record is asked for each record: the player may have moved on meanwhile.
        const TJournalRecPtr record =
            FJournal.TakeOldest([this](const TJournalRec& r) { return &r != Playing(); });
        if (!record)
            break;
        record->DeleteFiles();
        deleted = true;
        FEvents.WriteEvent(TEventKind::FileDelete,
                           DeleteEventText(*record, QStringLiteral("DeleteNoSpace")), false);
        // Free space is asked again after each record, so no more records are deleted than the
        // shortfall needs.
        const std::optional<qint64> now = freeSpace();
        if (!now || *now > 0) {
            result = true;
            break;
        }
    }
    // Called once after the loop rather than once per record.
    if (deleted && FJournalChanged)
        FJournalChanged();
    return result;
}

bool TStorageSpace::Check(const QString& folder, int reserveMb, bool allowDeleting,
                          const char* errorKey, bool showDialog, bool report) {
    const bool ok =
        MakeRoom(allowDeleting, FQuery(folder).Root, [&] { return FreeOf(folder, reserveMb); });
    if (!ok && report)
        FEvents.WriteEvent(TEventKind::Error,
                           LangFormat(QString::fromLatin1(errorKey), {FQuery(folder).Root}),
                           showDialog);
    return ok;
}

bool TStorageSpace::RecordDeletingAllowed() {
    // Deleting stored records cannot help a drive that holds none.
    const bool sameDrive =
        FQuery(FSettings.RecordTempFolder()).Device == FQuery(FSettings.StorageFolder()).Device;
    return FOptions.Check_DeleteRecordsOnNoSpace_Checked() && sameDrive;
}

void TStorageSpace::NoteFolders() {
    FGuard.Note(FSettings.StorageFolder());
    FGuard.Note(FSettings.RecordTempFolder());
}

bool TStorageSpace::FolderReady(const QString& folder, bool& outage, const char* lostKey,
                                const char* backKey) {
    const TFolderGuard::TState state = FGuard.Check(folder);
    const bool ready = state == TFolderGuard::TState::Ready;
    const QMutexLocker lock(&FOutageLock);
    // No change since the last call, so nothing is reported. For example, with no outage and a
    // ready folder the call returns at once.
    if (ready == !outage)
        return ready;
    outage = !ready;
    if (ready)
        FEvents.WriteEvent(TEventKind::Info, LangFormat(QString::fromLatin1(backKey), {folder}),
                           false);
    else
        FEvents.WriteEvent(
            TEventKind::Error,
            LangFormat(QString::fromLatin1(lostKey), {folder, TFolderGuard::StateText(state)}),
            false);
    return ready;
}

bool TStorageSpace::StorageReady() {
    return FolderReady(FSettings.StorageFolder(), FStorageOutage, "StorageUnavailable",
                       "StorageBack");
}

bool TStorageSpace::StorageWritable() const {
    return FGuard.Check(FSettings.StorageFolder()) == TFolderGuard::TState::Ready;
}

bool TStorageSpace::RecordFolderReady() {
    return FolderReady(FSettings.RecordTempFolder(), FRecordOutage, "RecordFolderUnavailable",
                       "RecordFolderBack");
}

bool TStorageSpace::CheckRecordSpace(bool showDialog) {
    // A lost recording folder fails here, before any space check or deleting.
    if (!RecordFolderReady())
        return false;
    return Check(FSettings.RecordTempFolder(), FOptions.Edit_RecordFolder_Reserv_Value(),
                 RecordDeletingAllowed(), "NoRecordSpaceError", showDialog);
}

bool TStorageSpace::HasRoomToRecord() {
    // Neither check writes its no-space event. The storage check runs only when the recording
    // check passes, because && stops early.
    return Check(FSettings.RecordTempFolder(), FOptions.Edit_RecordFolder_Reserv_Value(),
                 RecordDeletingAllowed(), "NoRecordSpaceError", false, false) &&
           Check(FSettings.StorageFolder(), FOptions.Edit_SaveFolder_Reserv_Value(),
                 FOptions.Check_DeleteRecordsOnNoSpace_Checked(), "NoSaveSpaceError", false, false);
}

bool TStorageSpace::CheckSaveSpace(bool showDialog) {
    // StorageReady writes the outage events itself, and no space check or deleting runs against a
    // folder that is not there.
    if (!StorageReady())
        return true;
    return Check(FSettings.StorageFolder(), FOptions.Edit_SaveFolder_Reserv_Value(),
                 FOptions.Check_DeleteRecordsOnNoSpace_Checked(), "NoSaveSpaceError", showDialog);
}

bool TStorageSpace::DeleteExpiredRecords() {
    const int days = FOptions.DaysCount_Value();
    if (days <= 0 || !StorageReady())
        return false;
    const TDateTime limit = Clock().Now() - days;
    bool deleted = false;
    for (int left = FJournal.Count(); left > 0; --left) {
        const TJournalRecPtr record = FJournal.TakeOldest([this, limit](const TJournalRec& r) {
            // Takes a record only when its start is before the limit, or when SameMoment finds the
            // two equal, and never the playing record.
            return &r != Playing() && (r.Start < limit || SameMoment(r.Start, limit));
        });
        if (!record)
            break;
        record->DeleteFiles();
        FEvents.WriteEvent(TEventKind::FileDelete,
                           DeleteEventText(*record, QStringLiteral("DeleteAge")), false);
        deleted = true;
    }
    // The logs of the limit's own day stay; older ones went in earlier runs.
    const TDateTime limitDay = DateOf(limit);
    // Example: with limit day D, the logs of D-366 through D-1 are deleted and the logs of D
    // itself stay.
    for (int back = 366; back >= 1; --back)
        for (const QString& log : FEvents.LogFilesOf(limitDay - back))
            DeleteFileIfExists(log);
    {
        // Held for writing so that no record is being finished into a day folder that the sweep
        // would remove.
        const QWriteLocker sweeping(&FFolderLock);
        RemoveEmptyFolders(FSettings.StorageFolder());
    }
    return deleted;
}

qint64 TStorageSpace::RecordFreeSpace() const {
    const TDriveInfo drive = FQuery(FSettings.RecordTempFolder());
    // A drive that does not answer shows as 0. The reserve is then taken off, and the result never
    // goes below 0.
    return FreeAfterReserve(drive.Available.value_or(0), FOptions.Edit_RecordFolder_Reserv_Value());
}

qint64 TStorageSpace::RecordTotalSpace() const {
    return FQuery(FSettings.RecordTempFolder()).Total.value_or(0);
}

qint64 TStorageSpace::SaveFreeSpace() const {
    const TDriveInfo drive = FQuery(FSettings.StorageFolder());
    return FreeAfterReserve(drive.Available.value_or(0), FOptions.Edit_SaveFolder_Reserv_Value());
}

qint64 TStorageSpace::SaveTotalSpace() const {
    return FQuery(FSettings.StorageFolder()).Total.value_or(0);
}

} // namespace av
