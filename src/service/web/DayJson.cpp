/*
 * Builds the JSON of a day's records and events for the web pages, and maps records to their
 * addresses and back. RecordAddress and RecordAt both walk RecordsOfDay for the day and count the
 * records with the same time key in that order. An address stays valid only while that list keeps
 * its order.
 */
#include "service/web/DayJson.h"

#include "eventlog/EventLog.h"
#include "journal/JournalRows.h"
#include "service/AuravoxCore.h"
#include "service/web/WebFigures.h"

#include <QJsonArray>

namespace av {

QString RecordAddress(const TJournalRecList& journal, const TJournalRecPtr& record) {
    const QString key = WebTimeKey(record->Start);
    int index = 0;
    // Counts earlier records of the day that share this record's time key. If three records
    // started in the same second, the first gets no suffix, the second "-1" and the third "-2".
    for (const TJournalRecPtr& other : journal.RecordsOfDay(record->Start)) {
        // This compares pointers, so the record must be the same object as the one in the journal,
        // not an equal copy.
        if (other == record)
            break;
        if (WebTimeKey(other->Start) == key)
            ++index;
    }
    QString address = QStringLiteral("/record/") + WebDateText(record->Start) + u'/' + key;
    if (index > 0)
        address += u'-' + QString::number(index);
    return address;
}

TJournalRecPtr RecordAt(const TJournalRecList& journal, TDateTime day, const QString& timeKey,
                        int sameSecondIndex) {
    int index = 0;
    // A sameSecondIndex of 0 names the first record with the key. A negative index never matches,
    // so it gives null.
    for (const TJournalRecPtr& record : journal.RecordsOfDay(day)) {
        if (WebTimeKey(record->Start) != timeKey)
            continue;
        if (index == sameSecondIndex)
            return record;
        ++index;
    }
    return nullptr;
}

QJsonObject DayJson(const TWebSources& sources, TDateTime day) {
    const TJournalRecList& journal = sources.Core.Journal();
    QJsonArray records;
    // JournalRows supplies the texts already formatted for display; only the moments and the
    // address are formatted here.
    for (const TJournalRow& row : JournalRows(journal, day)) {
        records.append(QJsonObject{{QStringLiteral("start"), row.StartText},
                                   {QStringLiteral("stop"), row.StopText},
                                   // The moments themselves: the exact start where it is known.
                                   {QStringLiteral("startTime"),
                                    row.Record->ExactStart ? WebExactMomentText(row.Record->Start)
                                                           : WebMomentText(row.Record->Start)},
                                   {QStringLiteral("stopTime"), WebMomentText(row.Record->Stop)},
                                   {QStringLiteral("length"), row.LengthText},
                                   {QStringLiteral("name"), row.Description},
                                   {QStringLiteral("format"), row.FormatText},
                                   {QStringLiteral("url"), RecordAddress(journal, row.Record)}});
    }
    // The neighbouring days are day - 1 and day + 1 with no check, so they are named even if no
    // records exist there.
    return {{QStringLiteral("date"), WebDateText(day)},
            {QStringLiteral("previous"), WebDateText(day - 1)},
            {QStringLiteral("next"), WebDateText(day + 1)},
            {QStringLiteral("records"), records}};
}

QJsonObject DayEventsJson(const TWebSources& sources, TDateTime day) {
    const TEventLogContents contents = ReadEventLogs(sources.Core.EventLog().LogFilesOf(day));
    QJsonArray events;
    for (const TEventLine& line : contents.Lines) {
        // A color of 0 stands for no color and gives an empty string. Any other value is written
        // as six hex digits padded with zeros, for example 0xff0000 gives "#ff0000".
        const unsigned color = EventKindColor(line.Kind);
        events.append(QJsonObject{
            {QStringLiteral("time"), WebMomentText(line.Time)},
            {QStringLiteral("kind"), EventKindName(line.Kind)},
            {QStringLiteral("color"),
             color == 0 ? QString() : QStringLiteral("#%1").arg(color, 6, 16, QLatin1Char('0'))},
            {QStringLiteral("text"), line.Text}});
    }
    QJsonObject result{{QStringLiteral("date"), WebDateText(day)},
                       {QStringLiteral("events"), events}};
    // The "error" key is present only when reading the log files reported an error.
    if (!contents.Error.isEmpty())
        result.insert(QStringLiteral("error"), contents.Error);
    return result;
}

} // namespace av
