#pragma once

#include "schedule/LogBlock.h"

namespace av {

// The active block that covers a moment, or none. Of several, the last in stored order wins:
// the latest start time, then a weekday block over an every-day one, a dated one over both.
// A block is found only on the day it starts: one that runs past midnight is not found after
// midnight.
TLogBlockPtr FindBlockAt(const TLogBlockList& list, TDateTime moment);

// The active block that starts next, with that start.
struct TNextBlock {
    TLogBlockPtr Block;           // none when nothing is scheduled
    TDateTime Start = NoDateTime; // the block's next occurrence, whole seconds
    explicit operator bool() const { return Block != nullptr; }
};

// The active block whose next occurrence is the earliest not before x (x taken to whole
// seconds). At equal starts a dated block comes first, then the higher weekday number.
TNextBlock FindNextBlock(const TLogBlockList& list, TDateTime x);

// The first block other than excluded with the same start (whole seconds), date (whole days) and
// day as the block; none when there is no such block. Names and durations do not count.
TLogBlockPtr FindDuplicate(const TLogBlockList& list, const TLogBlock& block,
                           const TLogBlock* excluded);

// The planned end of a record of the block started at now: the day of now + start + duration,
// so a block over midnight ends on the next day.
TDateTime BlockRecordStop(const TLogBlock& block, TDateTime now);

} // namespace av
