#include "journal/JournalRecList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace av {

namespace {

qint64 Milliseconds(TDateTime value) {
    return static_cast<qint64>(std::llround(value * MsPerDay));
}

} // namespace

void TJournalRecList::Add(TJournalRecPtr record) {
    if (!record)
        return;
    QMutexLocker lock(&FLock);
    FItems.append(std::move(record));
}

int TJournalRecList::Count() const {
    QMutexLocker lock(&FLock);
    return static_cast<int>(FItems.size());
}

TJournalRecPtr TJournalRecList::Items(int index) const {
    QMutexLocker lock(&FLock);
    if (index < 0 || index >= FItems.size())
        return nullptr;
    return FItems[index];
}

int TJournalRecList::IndexOf(const TJournalRec* record) const {
    QMutexLocker lock(&FLock);
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (FItems[i].get() == record)
            return static_cast<int>(i);
    }
    return -1;
}

bool TJournalRecList::Remove(const TJournalRec* record) {
    QMutexLocker lock(&FLock);
    const int index = IndexOf(record);
    if (index < 0)
        return false;
    FItems.removeAt(index);
    return true;
}

void TJournalRecList::Clear() {
    QMutexLocker lock(&FLock);
    FItems.clear();
}

void TJournalRecList::Sort() {
    QMutexLocker lock(&FLock);
    std::stable_sort(
        FItems.begin(), FItems.end(),
        [](const TJournalRecPtr& a, const TJournalRecPtr& b) { return a->Start < b->Start; });
}

TJournalRecPtr TJournalRecList::FindByTime(TDateTime moment) const {
    const qint64 t = Milliseconds(moment);
    QMutexLocker lock(&FLock);
    for (const TJournalRecPtr& record : FItems) {
        if (Milliseconds(record->Start) <= t && Milliseconds(record->Stop) > t)
            return record;
    }
    return nullptr;
}

void TJournalRecList::LoadFromFolder(const QString& folder) {
    QMutexLocker lock(&FLock);
    FItems.clear();
    // An empty folder would make the search run through the current folder instead.
    if (folder.isEmpty())
        return;
    QStringList found;
    // Without QDir::CaseSensitive the pattern also matches ".INF".
    QDirIterator it(folder, {QStringLiteral("*.inf")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    std::sort(found.begin(), found.end());
    for (const QString& path : found) {
        auto record = std::make_shared<TJournalRec>();
        record->LoadFromFile(path);
        if (!record->FilePath.isEmpty() && QFileInfo(record->FilePath).isFile())
            Add(std::move(record));
        else
            QFile::remove(path);
    }
    Sort();
}

QList<TJournalRecPtr> TJournalRecList::Snapshot() const {
    QMutexLocker lock(&FLock);
    return FItems;
}

QList<TJournalRecPtr> TJournalRecList::RecordsOfDay(TDateTime day) const {
    const TDateTime date = DateOf(day);
    QList<TJournalRecPtr> result;
    QMutexLocker lock(&FLock);
    for (const TJournalRecPtr& record : FItems) {
        if (DateOf(record->Start) == date)
            result.append(record);
    }
    return result;
}

TJournalRecPtr TJournalRecList::TakeOldest(const std::function<bool(const TJournalRec&)>& accept) {
    QMutexLocker lock(&FLock);
    qsizetype best = -1;
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (accept(*FItems[i]) && (best < 0 || FItems[i]->Start < FItems[best]->Start))
            best = i;
    }
    if (best < 0)
        return nullptr;
    return FItems.takeAt(best);
}

} // namespace av
