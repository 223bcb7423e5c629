#pragma once

#include "schedule/LogBlock.h"
#include "schedule/TimeList.h"

namespace av {

// Whether the schedule wants a record running at a moment, for a recorder that nobody starts
// by hand. Continuous mode (index 0): when there is no stop time at all, or when the most recent
// start time (looking back up to a day) is not older than the most recent stop time. Block mode
// (index 1): when an active block covers the moment.
bool ScheduleWantsRecording(int recordModeIndex, const TTimeList& startTimes,
                            const TTimeList& stopTimes, const TLogBlockList& blocks, TDateTime now);

} // namespace av
