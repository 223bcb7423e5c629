#pragma once

#include "storage/DriveSpace.h"
#include "storage/FolderGuard.h"

#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QString>

#include <functional>

namespace av {

class TEventLog;
class TJournalRecList;
class TOptions;
class TSettings;
struct TJournalRec;

// Keeps the two folders the recorder writes to from filling their drives: the temporary folder
// (WAVs being recorded) and the storage folder (stored records and event logs), each with a
// reserve that is never used. It may delete the oldest stored records to make room, deletes
// records and event logs older than the retention time, and gives the figures the information
// panels show. Runs on worker threads and on the main thread.
class TStorageSpace {
public:
    TStorageSpace(const TSettings& settings, const TOptions& options, TJournalRecList& journal,
                  TEventLog& events, TDriveQuery query = QueryDrive);

    // The record the player holds; it is never deleted. Called from worker threads.
    void SetPlayingRecordSource(std::function<const TJournalRec*()> source);
    // Replaces how drives are asked (tests); set before any worker runs.
    void SetDriveQuery(TDriveQuery query) { FQuery = std::move(query); }
    // Called (on the deleting thread) after records left the journal to make room.
    void SetJournalChanged(std::function<void()> changed);

    // True when recording may go on in the temporary folder. Stored records are deleted for
    // it only when allowed and when both folders share a drive.
    bool CheckRecordSpace(bool showDialog);
    // True when the storage folder has room, or when it is unavailable: records then wait in
    // the recording folder and recording goes on.
    bool CheckSaveSpace(bool showDialog);

    // Notes the file systems the two folders are on now: at start and when the operator sets
    // them. Later checks count another file system under the same path as an outage.
    void NoteFolders();
    // Whether the storage folder can take records now. An outage writes one Error event when it
    // begins and one Info event when it ends.
    bool StorageReady();
    // The same for the recording folder; a record cannot start without it.
    bool RecordFolderReady();
    // StorageReady without any event: for the event log's own writes.
    bool StorageWritable() const;
    // True when freeSpace (free bytes less the reserve, negative when short) gives more than 0,
    // deleting the oldest records first when allowed until it does. When even deleting every
    // deletable record would not be enough, nothing is deleted and one event on the drive says
    // how much is missing. freeSpace gives nothing when the drive cannot be asked: the check is
    // then passed (a guess of 0 would delete records for nothing) and reported once.
    bool MakeRoom(bool allowDeleting, const QString& drive,
                  const std::function<std::optional<qint64>()>& freeSpace);
    // Whether recording could start now on both drives, deleting old records when allowed,
    // without writing the no-space events again (a stopped record waiting for room asks this).
    bool HasRoomToRecord();
    // Deletes the records that started at or before now less the retention days, the event
    // logs of the 366 days before that day, and the emptied folders. True when a record went.
    bool DeleteExpiredRecords();

    // Held for reading while a record is finished into its day folder, for writing while the
    // retention run sweeps empty folders: the sweep must not take a day folder that the
    // encoder is about to write into.
    QReadWriteLock& FolderLock() { return FFolderLock; }

    // The figures of the information panels; 0 when a drive cannot be asked.
    qint64 RecordFreeSpace() const;
    qint64 RecordTotalSpace() const;
    qint64 SaveFreeSpace() const;
    qint64 SaveTotalSpace() const;

private:
    std::optional<qint64> FreeOf(const QString& folder, int reserveMb);
    bool Check(const QString& folder, int reserveMb, bool allowDeleting, const char* errorKey,
               bool showDialog, bool report = true);
    bool RecordDeletingAllowed();
    // The bytes the records that may be deleted hold on disk.
    qint64 DeletableBytes();
    const TJournalRec* Playing() const;
    // One event when the folder's outage begins, one when it ends.
    bool FolderReady(const QString& folder, bool& outage, const char* lostKey, const char* backKey);

    const TSettings& FSettings;
    const TOptions& FOptions;
    TJournalRecList& FJournal;
    TEventLog& FEvents;
    TDriveQuery FQuery;
    std::function<const TJournalRec*()> FPlaying;
    std::function<void()> FJournalChanged;
    QReadWriteLock FFolderLock;
    TFolderGuard FGuard;
    QMutex FOutageLock;
    bool FStorageOutage = false; // reported and not yet over
    bool FRecordOutage = false;
    QMutex FUnknownLock;
    QSet<QString> FUnknownDrives; // drives reported as unanswering, until they answer again
};

} // namespace av
