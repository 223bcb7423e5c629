#pragma once

#include "time/DateTime.h"

namespace av {

// Number of entries of the block length list ("1 мин" ... "24 часа").
inline constexpr int BlockLengthCount = 14;

// Seconds of the block length list entry at an index; any other index raises EScheduleError
// "Unknown block size". Every length divides a day, so aligned ends fall on one daily grid.
int BlockLengthSeconds(int lengthIndex);

// The planned end of a file of lengthSeconds started at start. Without rounding start + length.
// With rounding the first multiple of the length after midnight that lies beyond s + 1, s being
// the whole seconds of the start: a start less than about a second before a grid point is not
// cut there but at the next one. A length of 0 or less raises EScheduleError.
TDateTime ComputeBlockEnd(int lengthSeconds, TDateTime start, bool roundTime);

} // namespace av
