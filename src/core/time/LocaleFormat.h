#pragma once

#include "time/DateTime.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace av {

// All locale-dependent texts of dates and times come from here. The locale is the archive's
// (see ArchiveLocale), so folder names, description files and event logs do not change with the
// environment a process happens to run in.

// The locale of the archive's texts: the one set with SetArchiveLocale, else Qt's default locale
// (the user's, unless a test sets another with QLocale::setDefault). Any thread.
QLocale ArchiveLocale();
// Sets it (from the settings); nothing follows Qt's default locale again.
void SetArchiveLocale(const std::optional<QLocale>& locale);

// The locale's separator between hours, minutes and seconds (":" for most locales).
QString TimeSeparator();
// The locale's separator between the fields of a short date ("." for Russian, "/" for US).
QString DateSeparator();

// The locale's short date, e.g. "11.12.2017".
QString ShortDateText(TDateTime value);
// The locale's long date without the weekday, e.g. "11 декабря 2017 г.".
QString LongDateText(TDateTime value);
// The locale's time with seconds and without a time zone, e.g. "9:05:03".
QString LongTimeText(TDateTime value);
// Short date, a blank and the long time.
QString DateTimeText(TDateTime value);

// DateTimeText rounded to whole seconds; the short date alone when the time is midnight.
QString DateTimeOrDateText(TDateTime value);

// A time of day as LongTimeText writes it, or in the locale's short time, or as "H:mm:ss" or
// "H:mm"; nothing when the text is not one.
std::optional<TDateTime> ReadLocaleTime(const QString& text);
std::optional<TDateTime> ReadLocaleTime(const QString& text, const QLocale& locale);
// A date in the locale's short format (a two-digit year is put within 50 years of now); nothing
// when the text is not one.
std::optional<TDateTime> ReadLocaleDate(const QString& text);
std::optional<TDateTime> ReadLocaleDate(const QString& text, const QLocale& locale);

// Full month name as it stands alone (nominative), first letter upper-case: "Декабрь".
QString MonthName(int month);
QString MonthNameIn(int month, const QLocale& locale);

// A month folder's name read back: the month and the locales that spell it so (the archive's
// and the process's first when they do), whatever the letter case. Nothing for a name that is
// no full month name of any locale.
struct TMonthSpelling {
    int Month = 0;
    QList<QLocale> Locales;
};
std::optional<TMonthSpelling> MonthOfName(const QString& name);
// The month alone; cheap for the archive's and the process's own spelling.
std::optional<int> MonthNumberOfName(const QString& name);
// Full weekday name for Qt's day of week (1 = Monday ... 7 = Sunday).
QString WeekdayName(int dayOfWeek);

// Formats a moment with a fixed pattern. Fields (case-insensitive): "yyyy", "yy", "mmmm"
// (full month name), "mmm", "mm", "m", "dddd" (full weekday name), "ddd", "dd", "d", "hh", "h",
// "nn", "n", "ss", "s", "zzz", "z". ":" is the time separator and "/" the date separator of the
// locale; text in double or single quotes is copied as it is; every other character too.
QString FormatDateTime(const QString& pattern, TDateTime value);

} // namespace av
