#pragma once

#include "journal/JournalRecList.h"

#include <QString>
#include <QStringList>

namespace av {

// Background of the rows at odd positions (second, fourth, ...) of the journal view.
inline constexpr quint32 JournalOddRowColor = 0xEEEEEE;

// Heading of the journal page: the locale's long date of the day, " / ", the weekday name.
QString JournalHeading(TDateTime day);

// One row of the journal view.
struct TJournalRow {
    TJournalRecPtr Record;
    QString StartText;  // Start as "hh:nn:ss"
    QString StopText;   // Stop as "hh:nn:ss"
    QString LengthText; // Duration as "hh:nn:ss": hours of the day, so 24 hours show 00:00:00
    QString Description;
    QString FormatText; // Format + " / " + Encoder
};
TJournalRow JournalRowOf(const TJournalRecPtr& record);
// The rows of the day, in list order.
QList<TJournalRow> JournalRows(const TJournalRecList& journal, TDateTime day);

// The row to select after a refresh: the noted row while it still exists, else the first row;
// -1 when there are no rows.
int RowToSelectAfterRefresh(int notedRow, int rowCount);

// Text of the file-deletion event: "DeleteRecord" filled with the record's RangeText, a blank
// and the text of the reason key ("DeleteManual", "DeleteNoSpace" or "DeleteAge").
QString DeleteEventText(const TJournalRec& record, const QString& reasonKey);

} // namespace av
