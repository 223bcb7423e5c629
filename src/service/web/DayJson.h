#pragma once

#include "journal/JournalRecList.h"
#include "service/web/WebSources.h"

#include <QJsonObject>

namespace av {

// A day of the archive as the journal page shows it: its records (start, stop, length, name,
// format) with their addresses, and the neighbouring days.
QJsonObject DayJson(const TWebSources& sources, TDateTime day);
// The events of a day's log files, in time order.
QJsonObject DayEventsJson(const TWebSources& sources, TDateTime day);

// The address of a record: "/record/yyyy-mm-dd/hhmmss", with "-n" for the n-th later record
// that started within the same second.
QString RecordAddress(const TJournalRecList& journal, const TJournalRecPtr& record);
// The record an address names, looked up in the journal; null when none.
TJournalRecPtr RecordAt(const TJournalRecList& journal, TDateTime day, const QString& timeKey,
                        int sameSecondIndex);

} // namespace av
