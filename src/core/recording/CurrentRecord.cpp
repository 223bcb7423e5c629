#include "recording/CurrentRecord.h"

#include "time/LocaleFormat.h"

namespace av {

namespace {

// Short date and long time; the time is left out when it is exactly midnight.
QString DateTimeOrDate(TDateTime value) {
    const TDateTimeParts p = SplitDateTime(value);
    if (p.Hour == 0 && p.Minute == 0 && p.Second == 0 && p.Ms == 0)
        return ShortDateText(value);
    return DateTimeText(value);
}

} // namespace

QString RecordRangeText(TDateTime start, TDateTime stop, const QString& description) {
    QString text;
    if (SplitDateTime(start).Days == SplitDateTime(stop).Days)
        text = ShortDateText(start) + u' ' + LongTimeText(start) + QStringLiteral(" - ") +
               LongTimeText(stop);
    else
        text = DateTimeOrDate(start) + QStringLiteral(" - ") + DateTimeOrDate(stop);
    text += u' ';
    if (!description.isEmpty())
        text += QStringLiteral(" [") + description + u']';
    return text;
}

QString TCurrentRecord::RangeText() const {
    return RecordRangeText(Start, Stop, Description);
}

} // namespace av
