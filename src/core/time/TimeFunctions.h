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
// The whole second of a record's start: the second its exact start falls in, counted in whole
// microseconds (a double of days steps by about 1 µs), where a start less than a millisecond
// before a second (a cut on the second, within the time map's precision) belongs to that
// second. Record names and "Start" are derived from the exact start by this one rule, so they
// agree.
TDateTime StartSecond(TDateTime value);
TDateTime SecondsToDays(double seconds);
double DaysToSeconds(TDateTime days);

} // namespace av
