/*
 * Answers schedule questions over a block list: which active block covers a moment, which starts
 * next, which would clash with a block, and when a block's record ends. Starts and durations are
 * compared as whole seconds.
 */
#include "schedule/BlockSearch.h"

#include "time/TimeFunctions.h"

#include <algorithm>
#include <vector>

namespace av {

TLogBlockPtr FindBlockAt(const TLogBlockList& list, TDateTime moment) {
    const qint64 t = WholeSeconds(TimeOf(moment));
    for (qsizetype i = list.Count() - 1; i >= 0; --i) {
        const TLogBlockPtr& block = list[i];
        if (!block->Active)
            continue;
        const qint64 start = WholeSeconds(block->StartTime);
        if (start <= t && t < start + WholeSeconds(block->Duration) && block->RunsOn(moment))
            return block;
    }
    return nullptr;
}

TNextBlock FindNextBlock(const TLogBlockList& list, TDateTime x) {
    const TDateTime from = RoundToSeconds(x);
    std::vector<TNextBlock> candidates;
    for (const TLogBlockPtr& block : list) {
        if (block->Active)
            candidates.push_back({block, block->ComputeNextOccurrence(from)});
    }
    // A stable sort keeps stored order between candidates with equal keys.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TNextBlock& a, const TNextBlock& b) {
                         const qint64 sa = WholeSeconds(a.Start);
                         const qint64 sb = WholeSeconds(b.Start);
                         if (sa != sb)
                             return sa < sb;
                         if (a.Block->DateDays() != b.Block->DateDays())
                             return a.Block->DateDays() > b.Block->DateDays();
                         return a.Block->StartDay > b.Block->StartDay;
                     });
    const qint64 fromSeconds = WholeSeconds(from);
    for (const TNextBlock& c : candidates) {
        // ComputeNextOccurrence returns a past date's start unchanged; it is skipped here.
        if (WholeSeconds(c.Start) >= fromSeconds)
            return c;
    }
    // An empty result has no block, so its bool test is false.
    return {};
}

TLogBlockPtr FindDuplicate(const TLogBlockList& list, const TLogBlock& block,
                           const TLogBlock* excluded) {
    for (const TLogBlockPtr& other : list) {
        if (other.get() != excluded &&
            WholeSeconds(other->StartTime) == WholeSeconds(block.StartTime) &&
            other->DateDays() == block.DateDays() && other->StartDay == block.StartDay)
            return other;
    }
    return nullptr;
}

TDateTime BlockRecordStop(const TLogBlock& block, TDateTime now) {
    // Uses the day of now, not of the block's start: a record begun at 23:30 for a 23:00 block of
    // 2 h still ends at 01:00.
    return DateOf(now) + block.StartTime + block.Duration;
}

} // namespace av
