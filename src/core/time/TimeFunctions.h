#pragma once

#include "time/DateTime.h"

#include <QString>

namespace av {

// Time of day as "hh:nn:ss" with the locale's separator; a whole-day part from 1 to 1000 is
// shown before it as "[d] " (calendar dates are far larger and get no prefix).
QString TimeText(TDateTime value);

// A length of time: "nn:ss" below one hour, else "hh:nn:ss"; whole days up to 1000 as "[d] ".
QString DurationText(TDateTime value);

// Reads "[d] hh:nn:ss.zzz" or "(d) ..." with fields missing on the left ("5:30" is 00:05:30).
// Empty text and text that is not a time give 0.
TDateTime ParseTime(const QString& text);

// True when the two moments are less than one millisecond apart.
bool SameMoment(TDateTime a, TDateTime b);

TDateTime RoundToMs(TDateTime value);
TDateTime RoundToSeconds(TDateTime value);
TDateTime SecondsToDays(double seconds);
double DaysToSeconds(TDateTime days);

} // namespace av
