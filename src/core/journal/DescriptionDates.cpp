#include "journal/DescriptionDates.h"

#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QLocale>
#include <QRegularExpression>

namespace av {

namespace {

// A Qt time format without its time-zone field, as LongTimeText writes it.
QString WithoutZone(const QString& format) {
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return QString(format).replace(zone, QStringLiteral(" ")).trimmed();
}

std::optional<TDateTime> ReadDate(const QString& text) {
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate date = locale.toDate(text, format);
    if (!date.isValid())
        return std::nullopt;
    if (!format.contains(QStringLiteral("yyyy")) && format.contains(QStringLiteral("yy"))) {
        const int now = ToQDate(Clock().Now()).year();
        int year = now - now % 100 + date.year() % 100;
        if (year > now + 49)
            year -= 100;
        else if (year < now - 50)
            year += 100;
        date = QDate(year, date.month(), date.day());
        if (!date.isValid()) // 29 February of the other century
            return std::nullopt;
    }
    return ToDateTime(date);
}

std::optional<TDateTime> ReadTime(const QString& text) {
    const QLocale locale;
    for (const QString& format : {WithoutZone(locale.timeFormat(QLocale::LongFormat)),
                                  WithoutZone(locale.timeFormat(QLocale::ShortFormat)),
                                  QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime time = locale.toTime(text, format);
        if (time.isValid())
            return time.msecsSinceStartOfDay() / MsPerDay;
    }
    return std::nullopt;
}

} // namespace

QString DescriptionDateText(TDateTime value) {
    const TDateTime rounded = RoundToSeconds(value);
    const TDateTimeParts parts = SplitDateTime(rounded);
    if (parts.Hour == 0 && parts.Minute == 0 && parts.Second == 0 && parts.Ms == 0)
        return ShortDateText(rounded);
    return DateTimeText(rounded);
}

std::optional<TDateTime> ReadDescriptionDate(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (const auto date = ReadDate(value))
        return date;
    // Short dates and times may hold blanks themselves, so every blank is tried as the border.
    for (qsizetype blank = value.indexOf(u' '); blank > 0; blank = value.indexOf(u' ', blank + 1)) {
        const auto date = ReadDate(value.left(blank).trimmed());
        if (!date)
            continue;
        if (const auto time = ReadTime(value.mid(blank + 1).trimmed()))
            return *date + *time;
    }
    return std::nullopt;
}

} // namespace av
