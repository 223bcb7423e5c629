/*
 * Time arithmetic for blocks: whole-unit conversions, weekdays, and the next date or time of day a
 * block starts. TLogBlock uses these to decide which days it runs on and when it next starts.
 * TLogBlockList holds blocks by shared pointer, so several lists can hold the same blocks, and it
 * sorts them into stored order.
 */
#include "schedule/LogBlock.h"

#include "time/TimeFunctions.h"

#include <algorithm>
#include <cmath>

namespace av {

qint64 WholeMs(TDateTime value) {
    // Rounds to the nearest unit rather than truncating, so a value a hair below a boundary still
    // lands on it.
    return std::llround(value * MsPerDay);
}

qint64 WholeSeconds(TDateTime value) {
    return std::llround(value * SecondsPerDay);
}

int DayOfWeekOf(TDateTime moment) {
    // Day 0, 30 December 1899, was a Saturday (6).
    const auto days = static_cast<qint64>(std::floor(moment));
    // Day 0 gives (0+5)%7+1 = 6, Saturday; day 2 gives 1, Monday. The added 7 keeps negative days
    // in range.
    return static_cast<int>(((days + 5) % 7 + 7) % 7) + 1;
}

TDateTime NextWeekdayDate(int day, TDateTime date) {
    const TDateTime d = DateOf(date);
    if (day < 1 || day > 7)
        return d;
    // Wanting Monday (1) from a Wednesday (3) gives (1-3+7)%7 = 5 days later.
    return d + ((day - DayOfWeekOf(d) + 7) % 7);
}

TDateTime NextTimeOfDay(TDateTime t, TDateTime x) {
    const TDateTime d = DateOf(x);
    const qint64 xMs = WholeMs(x) - WholeMs(d);
    // Equal times count as not later, so x exactly at t gives today's start.
    return xMs <= WholeMs(t) ? d + t : d + 1 + t;
}

qint64 TLogBlock::DateDays() const {
    return static_cast<qint64>(std::floor(StartDate));
}

bool TLogBlock::RunsOn(TDateTime moment) const {
    // A dated block runs on its date only, not on its weekday in other weeks.
    if (HasDate())
        return DateDays() == static_cast<qint64>(std::floor(moment));
    return StartDay == 0 || StartDay == DayOfWeekOf(moment);
}

TDateTime TLogBlock::ComputeNextOccurrence(TDateTime x) const {
    TDateTime next = 0;
    if (HasDate()) {
        // Its date only (see RunsOn); a past date is left in the past.
        next = static_cast<double>(DateDays()) + StartTime;
    } else if (StartDay != 0) {
        next = NextWeekdayDate(StartDay, x) + StartTime;
        // The weekday is today but its start has passed, so the next week's occurrence is used.
        if (WholeMs(next) < WholeMs(x))
            next += 7;
    } else {
        next = NextTimeOfDay(StartTime, x);
    }
    return RoundToSeconds(next);
}

void TLogBlockList::Add(TLogBlockPtr block) {
    FItems.append(std::move(block));
}

TLogBlockPtr TLogBlockList::Add(const TLogBlock& values) {
    auto block = std::make_shared<TLogBlock>(values);
    FItems.append(block);
    return block;
}

bool TLogBlockList::Remove(const TLogBlock* block) {
    const qsizetype i = IndexOf(block);
    if (i < 0)
        return false;
    // Only this list drops the block; other lists sharing it keep it.
    FItems.removeAt(i);
    return true;
}

qsizetype TLogBlockList::IndexOf(const TLogBlock* block) const {
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (FItems[i].get() == block)
            return i;
    }
    return -1;
}

void TLogBlockList::Sort() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TLogBlockPtr& a, const TLogBlockPtr& b) {
                         const qint64 ta = WholeMs(a->StartTime);
                         const qint64 tb = WholeMs(b->StartTime);
                         if (ta != tb)
                             return ta < tb;
                         // Then by day: every-day blocks (0) come first, and a dated block sorts
                         // under its weekday.
                         if (a->StartDay != b->StartDay)
                             return a->StartDay < b->StartDay;
                         if (a->DateDays() != b->DateDays())
                             return a->DateDays() < b->DateDays();
                         return QString::compare(a->Name, b->Name, Qt::CaseSensitive) < 0;
                     });
}

} // namespace av
