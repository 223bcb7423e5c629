#pragma once

#include "time/DateTime.h"
#include "time/TimeFunctions.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace av {

// A date-time as a description file holds it: rounded to the nearest second, the locale's short
// date, a blank and its long time; only the date when the time is exactly midnight.
QString DescriptionDateText(TDateTime value);

// Reads a date, or a date and a time, written by the locale's conventions (short date; long or
// short time). Nothing when the text is not such a date. A two-digit year is put in the century
// that brings it within 50 years of the current year, since Qt alone would read "17" as 1917.
// Read in the archive's locale, or in the given one. A text too long to be a date is none.
std::optional<TDateTime> ReadDescriptionDate(const QString& text);
std::optional<TDateTime> ReadDescriptionDate(const QString& text, const QLocale& locale);

// A moment to the microsecond with the local zone's offset, as "StartExact" keeps it:
// "yyyy-mm-dd hh:nn:ss.zzzzzz+hh:mm". Read back to the same local moment, also when the zone
// changed since (the offset says which instant it was).
QString ExactMomentText(TDateTime value);
std::optional<TDateTime> ReadExactMoment(const QString& text);

} // namespace av
