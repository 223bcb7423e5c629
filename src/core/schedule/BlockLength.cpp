/*
 * Turns block length list indexes into seconds and computes a file's planned end, either simply
 * after the length or aligned to a daily grid of it.
 */
#include "schedule/BlockLength.h"

#include "schedule/ScheduleError.h"
#include "time/TimeFunctions.h"

#include <array>

namespace av {

namespace {

constexpr std::array<int, BlockLengthCount> LengthSeconds = {
    60, 300, 600, 900, 1200, 1800, 3600, 7200, 10800, 14400, 21600, 28800, 43200, 86400};

} // namespace

int BlockLengthSeconds(int lengthIndex) {
    if (lengthIndex < 0 || lengthIndex >= BlockLengthCount)
        throw EScheduleError(QStringLiteral("Unknown block size"));
    return LengthSeconds[static_cast<std::size_t>(lengthIndex)];
}

TDateTime ComputeBlockEnd(int lengthSeconds, TDateTime start, bool roundTime) {
    if (lengthSeconds <= 0)
        throw EScheduleError(QStringLiteral("Unknown block size"));
    if (!roundTime)
        return start + SecondsToDays(lengthSeconds);
    // Split at whole milliseconds: a start read as 10:07:31 must not become 10:07:30.999999.
    const TDateTimeParts p = SplitDateTime(start);
    const qint64 s = p.Hour * 3600 + p.Minute * 60 + p.Second;
    // Example with 600 s: 10:09:59 gives s 36599, k 61, and an end of 37200 s = 10:20:00, not
    // 10:10:00.
    const qint64 k = (s + 1) / lengthSeconds;
    // Adding to whole days lets the 86400 s length end at the next midnight.
    return static_cast<double>(p.Days) +
           SecondsToDays(static_cast<double>((k + 1) * lengthSeconds));
}

} // namespace av
