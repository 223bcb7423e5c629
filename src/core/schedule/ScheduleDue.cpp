#include "schedule/ScheduleDue.h"

#include "schedule/BlockSearch.h"
#include "schedule/NextMoments.h"
#include "time/TimeFunctions.h"

#include <cmath>

namespace av {

namespace {

// The latest moment not after now at which one of the list's times of day came; NoDateTime
// for an empty list. Compared in whole seconds, so a time equal to now's second counts.
TDateTime LatestPassed(const TTimeList& list, TDateTime now) {
    const TDateTime today = DateOf(now);
    const double nowSeconds = std::floor(DaysToSeconds(now - today) + 1e-6);
    TDateTime latest = NoDateTime;
    for (qsizetype row = 0; row < list.Count(); ++row) {
        const TDateTime time = list.TimeAt(row);
        const double seconds = std::round(DaysToSeconds(time));
        const TDateTime moment = seconds <= nowSeconds ? today + time : today - 1 + time;
        if (latest == NoDateTime || moment > latest)
            latest = moment;
    }
    return latest;
}

} // namespace

bool ScheduleWantsRecording(int recordModeIndex, const TTimeList& startTimes,
                            const TTimeList& stopTimes, const TLogBlockList& blocks,
                            TDateTime now) {
    if (RecordModeOf(recordModeIndex) == TRecordMode::Blocks)
        return FindBlockAt(blocks, now) != nullptr;
    if (stopTimes.IsEmpty())
        return true;
    const TDateTime start = LatestPassed(startTimes, now);
    if (start == NoDateTime)
        return false;
    return start >= LatestPassed(stopTimes, now);
}

} // namespace av
