#pragma once

#include <QDate>
#include <QDateTime>

namespace av {

// A moment in local time: days since 30 December 1899, the time of day as the fraction
// (one second is 1/86400). -1 stands for "none" where a caller says so.
using TDateTime = double;

inline constexpr double SecondsPerDay = 86400.0;
inline constexpr double MsPerDay = 86400000.0;
inline constexpr double UsPerDay = MsPerDay * 1000.0;
inline constexpr TDateTime NoDateTime = -1.0;

// Conversions to and from Qt's local date-time, to the nearest millisecond.
TDateTime ToDateTime(const QDateTime& value);
TDateTime ToDateTime(const QDate& date);
QDateTime ToQDateTime(TDateTime value);
QDate ToQDate(TDateTime value);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int ms = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int ms = 0);

// The date (whole days) and the time of day (fraction) of a moment.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// A moment split into its fields, after rounding to whole milliseconds.
struct TDateTimeParts {
    qint64 Days = 0; // whole days since 1899-12-30
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Ms = 0;
};
TDateTimeParts SplitDateTime(TDateTime value);

} // namespace av
