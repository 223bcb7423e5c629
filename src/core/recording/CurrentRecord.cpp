/*
 * Builds the one-line text of a record's time span, choosing a one-day or a two-day layout and
 * appending the description in brackets when there is one.
 */
#include "recording/CurrentRecord.h"

#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

namespace av {

QString RecordRangeText(TDateTime start, TDateTime stop, const QString& description) {
    QString text;
    // Whole days decide the layout: 23:00 to 01:00 of the next day takes the two-date form.
    if (SplitDateTime(start).Days == SplitDateTime(stop).Days)
        text = ShortDateText(start) + u' ' + LongTimeText(start) + QStringLiteral(" - ") +
               LongTimeText(stop);
    else
        text = DateTimeOrDateText(start) + QStringLiteral(" - ") + DateTimeOrDateText(stop);
    text += u' ';
    if (!description.isEmpty())
        text += QStringLiteral(" [") + description + u']';
    return text;
}

QString TCurrentRecord::RangeText() const {
    // An exact start shows the second of the record's name.
    return RecordRangeText(StartExact ? StartSecond(Start) : Start, Stop, Description);
}

} // namespace av
