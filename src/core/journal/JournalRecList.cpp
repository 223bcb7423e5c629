#include "journal/JournalRecList.h"

#include "files/FileReplacing.h"

#include "settings/PathUtils.h"
#include "time/LocaleFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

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
    // A load may have listed the sound file alone before its record was finished and added.
    if (!record->FilePath.isEmpty()) {
        for (TJournalRecPtr& item : FItems) {
            if (item->FilePath == record->FilePath) {
                item = std::move(record);
                return;
            }
        }
    }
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

namespace {

bool IsDescriptionFile(const QString& name) {
    return name.endsWith(QStringLiteral(".inf"), Qt::CaseInsensitive);
}

// Not a sound file: description files, those put aside (".inf.bad") and what a save left
// half-written (".inf.XXXXXX"), event logs, and what finishing had not completed when it was
// cut off (a kill, a power cut): those are removed when the record is stored again.
bool IsSoundFileName(const QString& name) {
    if (name.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive) || IsUnfinishedFileName(name))
        return false;
    const qsizetype inf = name.lastIndexOf(QStringLiteral(".inf"), -1, Qt::CaseInsensitive);
    return inf < 0 || (inf + 4 < name.size() && name[inf + 4] != u'.');
}

// What a day folder ("yyyy/Month/dd/") tells: its day, and the locales whose month name it
// carries, for dates the archive's locale cannot read.
struct TFolderFacts {
    std::optional<TDateTime> Day;
    QString MonthFolder; // the folder's month name, when it is one

    // The archive's locale, then those that spell the month folder so; worked out only for a
    // date the archive's locale cannot read.
    const QList<QLocale>& Locales() {
        if (FLocales)
            return *FLocales;
        FLocales = QList<QLocale>{ArchiveLocale()};
        const std::optional<TMonthSpelling> month =
            MonthFolder.isEmpty() ? std::nullopt : MonthOfName(MonthFolder);
        if (!month)
            return *FLocales;
        // Locales that write dates alike read them alike: each way of writing is tried once.
        const auto wayOf = [](const QLocale& locale) {
            return locale.dateFormat(QLocale::ShortFormat) + u'|' +
                   locale.timeFormat(QLocale::LongFormat);
        };
        QSet<QString> ways{wayOf(FLocales->constFirst())};
        for (const QLocale& locale : month->Locales) {
            if (!ways.contains(wayOf(locale))) {
                ways.insert(wayOf(locale));
                FLocales->append(locale);
            }
        }
        return *FLocales;
    }

private:
    std::optional<QList<QLocale>> FLocales;
};

TFolderFacts FactsOf(const QString& folder) {
    TFolderFacts facts;
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return facts;
    const QString& year = parts[parts.size() - 3];
    const QString& day = parts[parts.size() - 1];
    const std::optional<int> month = MonthNumberOfName(parts[parts.size() - 2]);
    bool yearOk = false;
    bool dayOk = false;
    const int y = year.size() == 4 ? year.toInt(&yearOk) : 0;
    const int d = day.size() == 2 ? day.toInt(&dayOk) : 0;
    if (!month || !yearOk || !dayOk)
        return facts;
    facts.MonthFolder = parts[parts.size() - 2];
    const QDate date(y, *month, d);
    if (date.isValid())
        facts.Day = ToDateTime(date);
    return facts;
}

// Puts a damaged description file aside under ".bad", replacing one put there before.
QString PutAside(const QString& path) {
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    return QFile::rename(path, bad) ? bad : path;
}

} // namespace

QList<TJournalLoadReport> TJournalRecList::LoadFromFolder(const QString& folder,
                                                          const TSoundLengthReader& length) {
    QMutexLocker lock(&FLock);
    FItems.clear();
    QList<TJournalLoadReport> reports;
    // An empty folder would make the search run through the current folder instead.
    if (folder.isEmpty())
        return reports;
    const QString root = QDir(folder).absolutePath() + u'/';
    const QString logTree = root + QStringLiteral("TxtLog/");
    QStringList descriptions;
    QStringList sounds;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(logTree))
            continue;
        const QString name = it.fileName();
        if (IsDescriptionFile(name))
            descriptions.append(path);
        else if (IsSoundFileName(name))
            sounds.append(path);
    }
    std::sort(descriptions.begin(), descriptions.end());
    const QSet<QString> found(sounds.cbegin(), sounds.cend());

    QHash<QString, TFolderFacts> folders;
    const auto factsOf = [&folders](const QString& path) -> TFolderFacts& {
        const QString dir = FolderOf(path);
        auto facts = folders.find(dir);
        if (facts == folders.end())
            facts = folders.insert(dir, FactsOf(dir));
        return *facts;
    };

    QSet<QString> listed;
    for (const QString& path : std::as_const(descriptions)) {
        TFolderFacts& facts = factsOf(path);
        auto record = std::make_shared<TJournalRec>();
        const QList<QLocale> archive{ArchiveLocale()};
        TDescriptionCheck check = record->ReadDescription(path, archive, facts.Day);
        // Written under another locale: read again in those the month folder's name suggests.
        if (check.Readable && !check.DatesRead && facts.Locales().size() > 1)
            check = record->ReadDescription(path, facts.Locales(), facts.Day);
        // The walk has seen every sound file; only a name it has not seen needs a look.
        const bool soundThere = check.NameUsable && found.contains(record->FilePath);
        if (check.Readable && check.NameUsable && !soundThere &&
            !QFileInfo::exists(record->FilePath)) {
            // The sound is gone; its description is of no use any more.
            QFile::remove(path);
            continue;
        }
        if (check.Usable() && soundThere) {
            record->FillTimesFromSound(check, length, facts.Day);
            listed.insert(record->FilePath);
            FItems.append(std::move(record));
            continue;
        }
        // Damaged: kept aside for a person to look at; its sound is listed all the same.
        const QString bad = PutAside(path);
        reports.append({path, bad});
        if (soundThere && !listed.contains(record->FilePath)) {
            record->InfFileName = bad;
            record->FillTimesFromSound(check, length, facts.Day);
            listed.insert(record->FilePath);
            FItems.append(std::move(record));
        }
    }
    // Sound files of day folders without a usable description, in name order.
    sounds.removeIf([&listed](const QString& path) { return listed.contains(path); });
    std::sort(sounds.begin(), sounds.end());
    for (const QString& path : std::as_const(sounds)) {
        const TFolderFacts& facts = factsOf(path);
        // Only day folders hold records; other files of the tree are the operator's own.
        if (!facts.Day)
            continue;
        auto record = std::make_shared<TJournalRec>();
        const QString inf = InfFileNameOf(path);
        record->InfFileName =
            QFileInfo::exists(inf + QStringLiteral(".bad")) ? inf + QStringLiteral(".bad") : inf;
        record->FilePath = path;
        record->FileName = QFileInfo(path).fileName();
        record->FillTimesFromSound(TDescriptionCheck(), length, facts.Day);
        listed.insert(path);
        FItems.append(std::move(record));
    }
    Sort();
    return reports;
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
