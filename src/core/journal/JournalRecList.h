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

// The stored records, ascending by Start after Sort. Every operation holds the list's lock,
// which the same thread may take again; used from the main thread and from finishing,
// retention and space-check workers.
class TJournalRecList {
public:
    // Appends; the list shares ownership from now on. A null pointer is ignored.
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

    // Rebuilds the list from every "*.inf" (any letter case, hidden files included) in the
    // folder and its subfolders, in name order: a description file whose sound file exists
    // gives a record; one whose sound file is missing is deleted from disk. Then sorts.
    void LoadFromFolder(const QString& folder);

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
