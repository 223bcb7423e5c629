#pragma once

#include "time/DateTime.h"

#include <QList>
#include <QString>

#include <memory>

namespace av {

// A recording block of block mode: when recording starts, for how long, on which days.
// Copying a block is the form's "Assign": every field is taken.
struct TLogBlock {
    // Marks a start time that follows the clock; exists only while the block form is open.
    static constexpr TDateTime CurrentTime = -1.0;

    QString Name;            // shown in the lists and given to the record as its description
    TDateTime StartTime{};   // time of day; whole seconds once read from the file
    TDateTime StartDate{};   // whole days; 0 = no exact date
    int StartDay = 0;        // 0 every day, 1 Monday ... 7 Sunday; for a dated block its weekday
    TDateTime Duration{};    // under one day
    bool Active = true;      // only active blocks are scheduled and recorded
    bool AutoDelete = false; // removed after it has been recorded

    void Clear() { *this = TLogBlock(); }
    bool HasDate() const { return DateDays() != 0; }
    // StartDate as whole days.
    qint64 DateDays() const;
    // True when the block records on the day of a moment (its date or weekday, or every day).
    bool RunsOn(TDateTime moment) const;
    // The block's next start relative to x, in whole seconds. A dated block gives its date's
    // start even when that lies before x; the caller skips it then.
    TDateTime ComputeNextOccurrence(TDateTime x) const;
};

using TLogBlockPtr = std::shared_ptr<TLogBlock>;

// A list of blocks in stored order. Blocks are shared: the window's "Blocks" list holds every
// block and is the one the file and the schedule use; "ShownBlocks" is a filtered list of the
// same blocks. A block removed from "Blocks" is released once no list refers to it any more.
class TLogBlockList {
public:
    using const_iterator = QList<TLogBlockPtr>::const_iterator;

    qsizetype Count() const { return FItems.size(); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    const TLogBlockPtr& At(qsizetype i) const { return FItems.at(i); }
    const TLogBlockPtr& operator[](qsizetype i) const { return FItems.at(i); }
    const_iterator begin() const { return FItems.cbegin(); }
    const_iterator end() const { return FItems.cend(); }

    // Appends a block (at the end; SortBlocks puts it in place).
    void Add(TLogBlockPtr block);
    // Appends a new block holding a copy of the values and returns it.
    TLogBlockPtr Add(const TLogBlock& values);
    // Removes the block itself (found by identity). False when it is not in the list.
    bool Remove(const TLogBlock* block);
    void Clear() { FItems.clear(); }
    // Position of the block itself, or -1.
    qsizetype IndexOf(const TLogBlock* block) const;
    bool Contains(const TLogBlock* block) const { return IndexOf(block) >= 0; }

    // Stored order: start time, then day, then date, then name (case matters).
    void Sort();

private:
    QList<TLogBlockPtr> FItems;
};

inline void SortBlocks(TLogBlockList& list) {
    list.Sort();
}

// Weekday of a moment's date: 1 Monday ... 7 Sunday.
int DayOfWeekOf(TDateTime moment);

// The date itself when it falls on the weekday (1 Monday ... 7 Sunday), otherwise the next date
// that does (at most 6 days later). Another day number gives the date unchanged.
TDateTime NextWeekdayDate(int day, TDateTime date);

// The date of x + t when the time of day of x is not later than t, otherwise the next day + t.
TDateTime NextTimeOfDay(TDateTime t, TDateTime x);

// Moments as whole milliseconds and seconds, so that comparisons do not hang on the last bit
// of a double.
qint64 WholeMs(TDateTime value);
qint64 WholeSeconds(TDateTime value);

} // namespace av
