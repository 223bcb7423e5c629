#include "time/LocaleFormat.h"

#include "time/Clock.h"
#include "time/DateTimePattern.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <memory>

#include <cmath>

namespace av {

namespace {

// The numeric forms of a date and a time, with the digits 0-9 whatever the locale.
const QString FixedDateFormat = QStringLiteral("yyyy-MM-dd");
const QString FixedTimeFormat = QStringLiteral("HH:mm:ss");

// The first character in a Qt format pattern that separates two fields.
QString SeparatorOf(const QString& format, const QString& fallback) {
    bool quoted = false;
    bool seenField = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c.isLetter()) {
            seenField = true;
        } else if (seenField && !c.isSpace()) {
            return QString(c);
        }
    }
    return fallback;
}

// Qt's long time format without the time zone field, so that "9:05:03 MSK" becomes "9:05:03".
QString LongTimeFormatOf(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    format.replace(zone, QStringLiteral(" "));
    format = format.trimmed();
    if (!format.contains(u's'))
        format = QStringLiteral("HH:mm:ss");
    return format;
}

QString Pad(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Length of the run of the same letter (case-insensitive) starting at i, at most max.
int RunLength(const QString& s, qsizetype i, int max) {
    int n = 0;
    const QChar c = s[i].toLower();
    while (i + n < s.size() && n < max && s[i + n].toLower() == c)
        ++n;
    return n;
}

// The reading formats of one locale, compiled once: a journal load reads thousands of dates.
struct TReadingFormats {
    QLocale Locale;
    QString DateFormat;
    std::optional<TDateTimePattern> Date;
    QStringList TimeFormats; // without time zone fields
    QList<std::optional<TDateTimePattern>> Times;
    // Whether the locale's own short date and long time read back as written. Qt 6.4 cannot
    // read some (digits outside the Basic Multilingual Plane, AM/PM texts it does not match):
    // such a field is written in the fixed numeric form instead.
    bool DateReadsBack = true;
    bool TimeReadsBack = true;
};

std::optional<QDate> ReadDateIn(const TReadingFormats& formats, const QString& value) {
    QDate date;
    if (formats.Date) {
        const TDateTimePattern::TDateResult read = formats.Date->ReadDate(value);
        date = read.NeedsQt ? formats.Locale.toDate(value, formats.DateFormat)
                            : read.Date.value_or(QDate());
    } else {
        date = formats.Locale.toDate(value, formats.DateFormat);
    }
    if (date.isValid() && !formats.DateFormat.contains(QStringLiteral("yyyy"))) {
        // Qt reads "yy" as 19yy; the year goes to the century that puts it nearest to now.
        const int now = ToQDate(Clock().Now()).year();
        int year = now - now % 100 + date.year() % 100;
        if (year > now + 49)
            year -= 100;
        else if (year < now - 50)
            year += 100;
        date =
            QDate(year, date.month(), date.day()); // invalid for 29 February of the other century
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> ReadTimeIn(const TReadingFormats& formats, const QString& value) {
    for (qsizetype i = 0; i < formats.TimeFormats.size(); ++i) {
        const QTime time = formats.Times[i] ? formats.Times[i]->ReadTime(value).value_or(QTime())
                                            : formats.Locale.toTime(value, formats.TimeFormats[i]);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

// Whether dates and times written in the locale's own form are read back the same; a few
// moments stand for all (a two-field day and month, afternoon, the hours around midnight).
void CheckReadingBack(TReadingFormats& formats) {
    const int year = ToQDate(Clock().Now()).year();
    for (const QDate date : {QDate(year, 12, 11), QDate(year, 1, 2)}) {
        if (ReadDateIn(formats, formats.Locale.toString(date, QLocale::ShortFormat)) != date)
            formats.DateReadsBack = false;
    }
    for (const QTime time : {QTime(9, 5, 3), QTime(21, 45, 59), QTime(0, 0, 1), QTime(12, 0, 1)}) {
        if (ReadTimeIn(formats, formats.Locale.toString(time, LongTimeFormatOf(formats.Locale))) !=
            time)
            formats.TimeReadsBack = false;
    }
}

const TReadingFormats& ReadingFormatsOf(const QLocale& locale) {
    // Per thread, so that loads on worker threads share nothing. A few locales are kept, since
    // an archive written under several locales is read with each of them in turn.
    constexpr qsizetype Kept = 8;
    thread_local QList<std::shared_ptr<const TReadingFormats>> cached;
    for (qsizetype i = 0; i < cached.size(); ++i) {
        if (cached[i]->Locale == locale) {
            if (i > 0)
                cached.move(i, 0);
            return *cached.first();
        }
    }
    auto formats = std::make_shared<TReadingFormats>();
    formats->Locale = locale;
    formats->DateFormat = locale.dateFormat(QLocale::ShortFormat);
    formats->Date = TDateTimePattern::Compile(formats->DateFormat, locale);
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    for (QString format :
         {locale.timeFormat(QLocale::LongFormat), locale.timeFormat(QLocale::ShortFormat),
          QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        format = format.replace(zone, QStringLiteral(" ")).trimmed();
        formats->TimeFormats.append(format);
        formats->Times.append(TDateTimePattern::Compile(format, locale));
    }
    CheckReadingBack(*formats);
    cached.prepend(std::move(formats));
    if (cached.size() > Kept)
        cached.removeLast();
    return *cached.first();
}

} // namespace

QString TimeSeparator() {
    return SeparatorOf(ArchiveLocale().timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
}

QString DateSeparator() {
    return SeparatorOf(ArchiveLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
}

QString ShortDateText(TDateTime value) {
    const TReadingFormats& formats = ReadingFormatsOf(ArchiveLocale());
    if (!formats.DateReadsBack)
        return ToQDate(value).toString(FixedDateFormat);
    return formats.Locale.toString(ToQDate(value), QLocale::ShortFormat);
}

QString LongDateText(TDateTime value) {
    // Qt's long formats mostly begin or end with the weekday ("dddd, d MMMM yyyy"); it is
    // dropped with the separator that joins it.
    static const QRegularExpression leading(QStringLiteral("^\\s*dddd[\\s,\u060C]*"));
    static const QRegularExpression trailing(QStringLiteral("[\\s,\u060C]*dddd\\s*$"));
    QString format = ArchiveLocale().dateFormat(QLocale::LongFormat);
    format.remove(leading).remove(trailing);
    return ArchiveLocale().toString(ToQDate(value), format);
}

QString LongTimeText(TDateTime value) {
    const TReadingFormats& formats = ReadingFormatsOf(ArchiveLocale());
    const QTime time = ToQDateTime(value).time();
    if (!formats.TimeReadsBack)
        return time.toString(FixedTimeFormat);
    return formats.Locale.toString(time, LongTimeFormatOf(formats.Locale));
}

QString DateTimeText(TDateTime value) {
    return ShortDateText(value) + u' ' + LongTimeText(value);
}

QString DateTimeOrDateText(TDateTime value) {
    const TDateTime rounded = std::round(value * SecondsPerDay) / SecondsPerDay;
    const TDateTimeParts p = SplitDateTime(rounded);
    if (p.Hour == 0 && p.Minute == 0 && p.Second == 0 && p.Ms == 0)
        return ShortDateText(rounded);
    return DateTimeText(rounded);
}

namespace {

struct TArchiveLocaleState {
    QMutex Lock;
    std::optional<QLocale> Locale;
};

TArchiveLocaleState& ArchiveLocaleState() {
    static TArchiveLocaleState state;
    return state;
}

QString CapitalFirst(QString name) {
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// Every month name of every locale Qt knows (and of "C"), folded for comparing without case,
// with the locales that spell it; built once, on the first folder that needs it.
struct TMonthSpellings {
    QHash<QString, QList<std::pair<int, QLocale>>> ByName;
};

const TMonthSpellings& AllMonthSpellings() {
    static const TMonthSpellings spellings = [] {
        TMonthSpellings all;
        QList<QLocale> locales{QLocale::c()};
        locales += QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                            QLocale::AnyTerritory);
        for (const QLocale& locale : std::as_const(locales)) {
            for (int month = 1; month <= 12; ++month) {
                for (const QString& name : {locale.standaloneMonthName(month, QLocale::LongFormat),
                                            locale.monthName(month, QLocale::LongFormat)}) {
                    if (name.isEmpty())
                        continue;
                    auto& entry = all.ByName[name.toCaseFolded()];
                    if (entry.isEmpty() || entry.constLast().second != locale)
                        entry.append({month, locale});
                }
            }
        }
        return all;
    }();
    return spellings;
}

} // namespace

QLocale ArchiveLocale() {
    TArchiveLocaleState& state = ArchiveLocaleState();
    QMutexLocker lock(&state.Lock);
    return state.Locale ? *state.Locale : QLocale();
}

void SetArchiveLocale(const std::optional<QLocale>& locale) {
    TArchiveLocaleState& state = ArchiveLocaleState();
    QMutexLocker lock(&state.Lock);
    state.Locale = locale;
}

std::optional<int> MonthNumberOfName(const QString& name) {
    const QString folded = name.trimmed().toCaseFolded();
    if (folded.isEmpty())
        return std::nullopt;
    for (const QLocale& locale : {ArchiveLocale(), QLocale::system()})
        for (int month = 1; month <= 12; ++month)
            if (locale.standaloneMonthName(month, QLocale::LongFormat).toCaseFolded() == folded ||
                locale.monthName(month, QLocale::LongFormat).toCaseFolded() == folded)
                return month;
    const std::optional<TMonthSpelling> spelling = MonthOfName(name);
    return spelling ? std::optional<int>(spelling->Month) : std::nullopt;
}

std::optional<TMonthSpelling> MonthOfName(const QString& name) {
    const QString folded = name.trimmed().toCaseFolded();
    if (folded.isEmpty())
        return std::nullopt;
    // The archive's own locale and the process's first: a name that means different months in
    // two languages ("listopad") is read as the archive means it.
    for (const QLocale& locale : {ArchiveLocale(), QLocale::system()}) {
        for (int month = 1; month <= 12; ++month) {
            if (locale.standaloneMonthName(month, QLocale::LongFormat).toCaseFolded() == folded ||
                locale.monthName(month, QLocale::LongFormat).toCaseFolded() == folded) {
                TMonthSpelling spelling{month, {locale}};
                for (const auto& [m, other] : AllMonthSpellings().ByName.value(folded))
                    if (m == month && !spelling.Locales.contains(other))
                        spelling.Locales.append(other);
                return spelling;
            }
        }
    }
    const auto found = AllMonthSpellings().ByName.constFind(folded);
    if (found == AllMonthSpellings().ByName.constEnd() || found->isEmpty())
        return std::nullopt;
    TMonthSpelling spelling{found->constFirst().first, {}};
    for (const auto& [month, locale] : *found)
        if (month == spelling.Month)
            spelling.Locales.append(locale);
    return spelling;
}

QString MonthNameIn(int month, const QLocale& locale) {
    return CapitalFirst(locale.standaloneMonthName(month, QLocale::LongFormat));
}

std::optional<TDateTime> ReadLocaleTime(const QString& text) {
    return ReadLocaleTime(text, ArchiveLocale());
}

std::optional<TDateTime> ReadLocaleTime(const QString& text, const QLocale& locale) {
    const QString value = text.trimmed();
    std::optional<QTime> time = ReadTimeIn(ReadingFormatsOf(locale), value);
    if (!time) {
        // The fixed form, written where the locale's own does not read back.
        const QTime fixed = QTime::fromString(value, FixedTimeFormat);
        if (fixed.isValid())
            time = fixed;
    }
    if (!time)
        return std::nullopt;
    return time->msecsSinceStartOfDay() / MsPerDay;
}

std::optional<TDateTime> ReadLocaleDate(const QString& text) {
    return ReadLocaleDate(text, ArchiveLocale());
}

std::optional<TDateTime> ReadLocaleDate(const QString& text, const QLocale& locale) {
    const QString value = text.trimmed();
    std::optional<QDate> date = ReadDateIn(ReadingFormatsOf(locale), value);
    if (!date) {
        const QDate fixed = QDate::fromString(value, FixedDateFormat);
        if (fixed.isValid())
            date = fixed;
    }
    if (!date)
        return std::nullopt;
    return ToDateTime(*date);
}

QString MonthName(int month) {
    return MonthNameIn(month, ArchiveLocale());
}

QString WeekdayName(int dayOfWeek) {
    return ArchiveLocale().dayName(dayOfWeek, QLocale::LongFormat);
}

QString FormatDateTime(const QString& pattern, TDateTime value) {
    const TDateTimeParts p = SplitDateTime(value);
    const QDate date = ToQDate(value);
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        const char16_t lc = c.toLower().unicode();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int n = 1;
        switch (lc) {
        case u'y':
            n = RunLength(pattern, i, 4);
            out += n >= 3 ? Pad(date.year(), 4) : Pad(date.year() % 100, 2);
            break;
        case u'm':
            n = RunLength(pattern, i, 4);
            if (n == 4)
                out += MonthName(date.month());
            else if (n == 3)
                out += ArchiveLocale().standaloneMonthName(date.month(), QLocale::ShortFormat);
            else
                out += Pad(date.month(), n);
            break;
        case u'd':
            n = RunLength(pattern, i, 4);
            if (n == 4)
                out += WeekdayName(date.dayOfWeek());
            else if (n == 3)
                out += ArchiveLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += Pad(date.day(), n);
            break;
        case u'h':
            n = RunLength(pattern, i, 2);
            out += Pad(p.Hour, n);
            break;
        case u'n':
            n = RunLength(pattern, i, 2);
            out += Pad(p.Minute, n);
            break;
        case u's':
            n = RunLength(pattern, i, 2);
            out += Pad(p.Second, n);
            break;
        case u'z':
            n = RunLength(pattern, i, 3);
            out += n == 3 ? Pad(p.Ms, 3) : QString::number(p.Ms);
            break;
        case u':':
            out += TimeSeparator();
            break;
        case u'/':
            out += DateSeparator();
            break;
        default:
            out += c;
            break;
        }
        i += n;
    }
    return out;
}

} // namespace av
