#pragma once

#include "journal/JournalRec.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>

#include <functional>
#include <memory>

namespace av {

// Records are shared between the list and the rows of the journal view, so a record removed by
// a worker stays valid for the view until its next refresh.
using TJournalRecPtr = std::shared_ptr<TJournalRec>;

// A description file that a load found damaged (unreadable, far too large, without a usable
// FileName or with dates no locale reads) and put aside, renamed to ".inf.bad".
struct TJournalLoadReport {
    QString InfFile; // where it was
    QString KeptAs;  // where it is now (InfFile when it could not be renamed)
};

// The stored records, ascending by Start after Sort. Every operation holds the list's lock,
// which the same thread may take again; used from the main thread and from finishing,
// retention and space-check workers.
class TJournalRecList {
public:
    // Appends; the list shares ownership from now on. A null pointer is ignored. A record of a
    // sound file already listed replaces that one.
    void Add(TJournalRecPtr record);
    int Count() const;
    // The record at the index, or nullptr outside 0 .. Count - 1.
    TJournalRecPtr Items(int index) const;
    // Position of the record, or -1.
    int IndexOf(const TJournalRec* record) const;
    // Takes the record out of the list; true when it was there. It lives on while a view row
    // still holds it.
    bool Remove(const TJournalRec* record);
    void Clear();
    // Ascending by Start; records with equal Start keep their order.
    void Sort();
    // The first record in list order with Start <= moment < Stop, or nullptr. Moments are
    // compared to the millisecond, so a start read back from a description file matches.
    TJournalRecPtr FindByTime(TDateTime moment) const;

    // Rebuilds the list from the folder and its subfolders (hidden files included, the
    // "TxtLog" tree left out), in name order, then sorts. A description file ("*.inf", any
    // letter case) whose sound file exists gives a record; one whose sound file is missing is
    // deleted from disk; a damaged one is put aside and reported. Every sound file of a day
    // folder ("yyyy/Month/dd/"; any file that is no description file, ".inf.bad" or ".log")
    // without a usable description is listed all the same, its times taken from the file
    // (TJournalRec::FillTimesFromSound).
    // Dates are read in the archive's locale, then in those whose month name the day folder
    // carries. The length reader tells the length of files that are not WAV.
    QList<TJournalLoadReport> LoadFromFolder(const QString& folder,
                                             const TSoundLengthReader& length = {});

    // All records, in list order.
    QList<TJournalRecPtr> Snapshot() const;
    // The records whose Start lies on the day of the moment, in list order.
    QList<TJournalRecPtr> RecordsOfDay(TDateTime day) const;
    // Choosing and removing in one hold, so two deleting threads never take the same record:
    // the record with the earliest Start (the first of equals in list order) among those the
    // filter accepts, taken out of the list; nullptr when the filter accepts none.
    TJournalRecPtr TakeOldest(const std::function<bool(const TJournalRec&)>& accept);

    // For a caller that needs several operations in one hold.
    QRecursiveMutex& Lock() const { return FLock; }

private:
    mutable QRecursiveMutex FLock;
    QList<TJournalRecPtr> FItems;
};

} // namespace av
