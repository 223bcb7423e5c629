/*
 * Converts between TDateTime day counts and Qt dates by offsetting Julian day numbers by the
 * epoch, and splits a value into fields after rounding to whole milliseconds. ToQDate and
 * ToQDateTime both go through SplitDateTime, so they round the same way.
 */
#include "time/DateTime.h"

#include <cmath>

namespace av {

namespace {

// Julian day number of 30 December 1899, day 0 of TDateTime.
constexpr qint64 EpochJulianDay = 2415019;

// Rounds toward minus infinity where C++ division truncates: FloorDiv(-5, 3) first gives -1, the
// remainder -2 is nonzero and the signs differ, so it returns -2.
qint64 FloorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

TDateTimeParts SplitDateTime(TDateTime value) {
    // Rounding first lets 23:59:59.9996 become 00:00:00.000 of the next day rather than a 1000 ms
    // field; 0.25 gives 21600000 ms, Days 0, Hour 6.
    const auto totalMs = static_cast<qint64>(std::llround(value * MsPerDay));
    const auto msPerDay = static_cast<qint64>(MsPerDay);
    TDateTimeParts parts;
    parts.Days = FloorDiv(totalMs, msPerDay);
    // FloorDiv keeps this in [0, 86400000), so it fits an int even for days before the epoch.
    auto inDay = static_cast<int>(totalMs - parts.Days * msPerDay);
    parts.Hour = inDay / 3600000;
    inDay %= 3600000;
    parts.Minute = inDay / 60000;
    inDay %= 60000;
    parts.Second = inDay / 1000;
    parts.Ms = inDay % 1000;
    return parts;
}

TDateTime ToDateTime(const QDate& date) {
    return static_cast<double>(date.toJulianDay() - EpochJulianDay);
}

TDateTime ToDateTime(const QDateTime& value) {
    // Converted to local time first, since TDateTime holds local time.
    const QDateTime local = value.toLocalTime();
    return ToDateTime(local.date()) + local.time().msecsSinceStartOfDay() / MsPerDay;
}

QDate ToQDate(TDateTime value) {
    return QDate::fromJulianDay(SplitDateTime(value).Days + EpochJulianDay);
}

QDateTime ToQDateTime(TDateTime value) {
    const TDateTimeParts p = SplitDateTime(value);
    return QDateTime(QDate::fromJulianDay(p.Days + EpochJulianDay),
                     QTime(p.Hour, p.Minute, p.Second, p.Ms), Qt::LocalTime);
}

TDateTime EncodeDate(int year, int month, int day) {
    return ToDateTime(QDate(year, month, day));
}

TDateTime EncodeTime(int hour, int minute, int second, int ms) {
    return ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + ms) / MsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, ms);
}

// floor, not truncation: -0.25 gives date -1 and time 0.75; unlike SplitDateTime, neither rounds
// to milliseconds.
TDateTime DateOf(TDateTime value) {
    return std::floor(value);
}

TDateTime TimeOf(TDateTime value) {
    return value - std::floor(value);
}

} // namespace av
