#include "journal/DescriptionDates.h"

#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace av {

namespace {

// A date and a time of any locale fit in far fewer characters; a longer value is no date.
constexpr qsizetype LongestDateText = 100;

} // namespace

QString DescriptionDateText(TDateTime value) {
    return DateTimeOrDateText(value);
}

std::optional<TDateTime> ReadDescriptionDate(const QString& text) {
    return ReadDescriptionDate(text, ArchiveLocale());
}

std::optional<TDateTime> ReadDescriptionDate(const QString& text, const QLocale& locale) {
    const QString value = text.trimmed();
    if (value.isEmpty() || value.size() > LongestDateText)
        return std::nullopt;
    if (const auto date = ReadLocaleDate(value, locale))
        return date;
    // Short dates and times may hold blanks themselves, so the border between them is one of
    // the first blanks: no more than the date format has, and one more.
    thread_local QLocale blanksOf = QLocale::c();
    thread_local qsizetype blanks = QLocale::c().dateFormat(QLocale::ShortFormat).count(u' ');
    if (!(blanksOf == locale)) {
        blanksOf = locale;
        blanks = locale.dateFormat(QLocale::ShortFormat).count(u' ');
    }
    const qsizetype formatBlanks = blanks;
    int tried = 0;
    for (qsizetype blank = value.indexOf(u' '); blank > 0 && tried <= formatBlanks;
         blank = value.indexOf(u' ', blank + 1), ++tried) {
        const auto date = ReadLocaleDate(value.left(blank).trimmed(), locale);
        if (!date)
            continue;
        if (const auto time = ReadLocaleTime(value.mid(blank + 1).trimmed(), locale))
            return *date + *time;
    }
    return std::nullopt;
}

namespace {

constexpr qint64 MicrosPerSecond = 1000000;

// The moment in whole microseconds since the epoch of TDateTime; exact enough for a double of
// days in this century (its step is about 1 µs).
qint64 TotalMicros(TDateTime value) {
    return std::llround(value * SecondsPerDay * static_cast<double>(MicrosPerSecond));
}

qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

QString ExactMomentText(TDateTime value) {
    const qint64 micros = TotalMicros(value);
    const qint64 seconds = FloorDiv(micros, MicrosPerSecond);
    const qint64 fraction = micros - seconds * MicrosPerSecond;
    const QDateTime local = ToQDateTime(static_cast<double>(seconds) / SecondsPerDay);
    const int offset = local.offsetFromUtc();
    const int offsetMinutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'.' +
           QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0')) +
           (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(offsetMinutes / 60, 2, 10, QLatin1Char('0'))
               .arg(offsetMinutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<TDateTime> ReadExactMoment(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\.(\\d{6})([+-])(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime wall =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int hours = match.captured(4).toInt();
    const int minutes = match.captured(5).toInt();
    if (!wall.isValid() || hours > 14 || minutes > 59)
        return std::nullopt;
    const int offset = (match.captured(3) == u"-" ? -1 : 1) * (hours * 3600 + minutes * 60);
    const QDateTime instant(wall.date(), wall.time(), Qt::OffsetFromUTC, offset);
    const TDateTime second = ToDateTime(instant.toLocalTime());
    return second + static_cast<double>(match.captured(2).toLongLong()) /
                        static_cast<double>(MicrosPerSecond) / SecondsPerDay;
}

} // namespace av
