/*
 * Turns the stored records of one day into the text rows of the journal view. JournalRows takes
 * the records whose Start lies on that day from the list, in list order, and formats each one
 * through JournalRowOf. The page heading, the row to select after a refresh and the text of the
 * deletion event are built from the same records and day.
 */
#include "journal/JournalRows.h"

#include "journal/DescriptionDates.h"
#include "language/Lang.h"
#include "time/LocaleFormat.h"

#include <QLocale>

namespace av {

QString JournalHeading(TDateTime day) {
    return LongDateText(day) + QStringLiteral(" / ") + FormatDateTime(QStringLiteral("dddd"), day);
}

TJournalRow JournalRowOf(const TJournalRecPtr& record) {
    static const QString clock = QStringLiteral("hh:nn:ss");
    TJournalRow row;
    row.Record = record;
    // The second the record's name and description file give.
    row.StartText = FormatDateTime(clock, StartSecond(record->Start));
    row.StopText = FormatDateTime(clock, record->Stop);
    row.LengthText = FormatDateTime(clock, record->Duration());
    row.Description = record->Description;
    row.FormatText = record->Format + QStringLiteral(" / ") + record->Encoder;
    return row;
}

QList<TJournalRow> JournalRows(const TJournalRecList& journal, TDateTime day) {
    QList<TJournalRow> rows;
    for (const TJournalRecPtr& record : journal.RecordsOfDay(day))
        rows.append(JournalRowOf(record));
    return rows;
}

int RowToSelectAfterRefresh(int notedRow, int rowCount) {
    if (rowCount <= 0)
        return -1;
    // A noted row of 5 with only 3 rows left falls back to row 0, and so does a noted row of -1.
    return notedRow >= 0 && notedRow < rowCount ? notedRow : 0;
}

QString DeleteEventText(const TJournalRec& record, const QString& reasonKey) {
    return LangFormat(QStringLiteral("DeleteRecord"),
                      {record.RangeText() + u' ' + LangText(reasonKey)});
}

} // namespace av
