/*
 * Parses, normalises and keeps the time-of-day entries of one list. Every text that enters goes
 * through ReadEntry, which produces the fixed "hh:nn:ss" shape. AddText inserts by binary search,
 * and that sorted order is what IndexOf and TimeAt rely on. Load rebuilds the list from a file
 * line by line and records every unusable line in the read record.
 */
#include "schedule/TimeList.h"

#include "schedule/ScheduleFiles.h"
#include "time/LocaleFormat.h"

#include <QRegularExpression>

#include <algorithm>

namespace av {

namespace {

// Zero-pads to two digits, so 7 gives "07" and text order matches numeric order.
QString Two(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString TTimeList::EntryText(TDateTime value) {
    const TDateTimeParts p = SplitDateTime(value);
    return Two(p.Hour) + u':' + Two(p.Minute) + u':' + Two(p.Second);
}

std::optional<QString> TTimeList::ReadEntry(const QString& text) {
    QString s = text.trimmed();
    // Lists written under a locale with another separator are still read.
    const QString sep = TimeSeparator();
    if (sep != QStringLiteral(":"))
        s.replace(sep, QStringLiteral(":"));
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2}):(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = shape.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int n = m.captured(2).toInt();
    const int sec = m.captured(3).toInt();
    // The pattern allows up to 99 in each field, so this check turns away values such as
    // "24:00:00" or "12:60:00".
    if (h > 23 || n > 59 || sec > 59)
        return std::nullopt;
    return Two(h) + u':' + Two(n) + u':' + Two(sec);
}

qsizetype TTimeList::IndexOf(const QString& entry) const {
    const auto it = std::lower_bound(FItems.cbegin(), FItems.cend(), entry);
    return it != FItems.cend() && *it == entry ? it - FItems.cbegin() : -1;
}

// Reads hours, minutes and seconds at fixed offsets 0, 3 and 6; this holds only because every
// stored entry is exactly "hh:nn:ss".
TDateTime TTimeList::TimeAt(qsizetype row) const {
    const QString& e = FItems.at(row);
    return EncodeTime(e.mid(0, 2).toInt(), e.mid(3, 2).toInt(), e.mid(6, 2).toInt());
}

bool TTimeList::Add(TDateTime timeOfDay) {
    return AddText(EntryText(timeOfDay));
}

bool TTimeList::AddText(const QString& text) {
    const std::optional<QString> entry = ReadEntry(text);
    if (!entry)
        return false;
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), *entry);
    if (it != FItems.end() && *it == *entry)
        return false;
    FItems.insert(it, *entry);
    return true;
}

// Sorting in descending order and removing duplicates means a row listed twice is removed only
// once.
void TTimeList::RemoveRows(QList<qsizetype> rows) {
    // From the bottom up, so that the rows not yet removed keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const qsizetype row : rows) {
        if (row >= 0 && row < FItems.size())
            FItems.removeAt(row);
    }
}

void TTimeList::Load(const QString& path, TScheduleFileRead& read) {
    FItems.clear();
    const QStringList lines = ReadScheduleLines(path, read);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text = lines[i].trimmed();
        if (text.isEmpty())
            continue;
        // Only five-character "hh:nn" lines get seconds added; "7:05" has four characters, stays
        // as it is, fails ReadEntry and is reported as unreadable.
        if (text.size() == 5)
            text += QStringLiteral(":00");
        // The number counts every line, blank ones included, and the untrimmed original text is
        // kept for the report.
        if (!ReadEntry(text))
            read.Unreadable.append({static_cast<int>(i + 1), lines[i]});
        else
            AddText(text);
    }
}

void TTimeList::Load(const QString& path) {
    TScheduleFileRead read;
    Load(path, read);
}

bool TTimeList::Save(const QString& path) const {
    return SaveScheduleLines(path, FItems);
}

} // namespace av
