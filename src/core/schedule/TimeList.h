#pragma once

#include "schedule/ScheduleFiles.h"
#include "time/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace av {

// The start or the stop times of continuous mode: texts "hh:nn:ss", sorted as text, each once.
// The separator is always ":", whatever the locale, so that the text order is the time order and
// a file written under one locale sorts the same under another.
class TTimeList {
public:
    // The time of day of a moment as a list entry ("hh:nn:ss"; whole days are dropped).
    static QString EntryText(TDateTime value);
    // A file line or typed text as an entry: "h:nn:ss" or "hh:nn:ss" with ":" or the locale's
    // separator, surrounding blanks ignored. Nothing when it is not a time of day.
    static std::optional<QString> ReadEntry(const QString& text);

    const QStringList& Items() const { return FItems; }
    qsizetype Count() const { return FItems.size(); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    qsizetype IndexOf(const QString& entry) const;
    bool Contains(const QString& entry) const { return IndexOf(entry) >= 0; }
    // The entry at a row as a time of day.
    TDateTime TimeAt(qsizetype row) const;

    // Adds the time of day of a moment at its sorted place. False when it is already listed.
    bool Add(TDateTime timeOfDay);
    // Adds a text read by ReadEntry. False when it is no time or already listed.
    bool AddText(const QString& text);
    // Removes the entries at the rows (any order; rows outside the list are ignored).
    void RemoveRows(QList<qsizetype> rows);
    void Clear() { FItems.clear(); }

    // Replaces the entries with those of a list file. A missing file gives an empty list;
    // blank lines are skipped, lines that are no time too, and those are named in read (with
    // the file's bytes); an old "hh:nn" line reads as "hh:nn:00".
    void Load(const QString& path, TScheduleFileRead& read);
    void Load(const QString& path);
    // Writes one entry per line. False when the file cannot be written: the entries then live
    // only in this object until the next successful save.
    bool Save(const QString& path) const;

private:
    QStringList FItems;
};

} // namespace av
