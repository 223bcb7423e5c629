#pragma once

#include "schedule/LogBlock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace av {

// The filter of the block page: by an exact date, or by the pressed day buttons.
struct TBlockFilter {
    bool UseDate = false;       // Button_UseDate down
    TDateTime Date = 0;         // Edit_Date, used in date mode
    std::array<bool, 8> Days{}; // Button_Day0 ("every day") ... Button_Day7 (Sunday) down

    // Date mode: blocks of that date. Day mode: blocks whose day is pressed; a dated block
    // counts under its weekday.
    bool Shows(const TLogBlock& block) const;
    // The first pressed day button (0 to 7), or -1 when none is pressed.
    int FirstChosenDay() const;
    // The chosen date in date mode, otherwise 0.
    TDateTime FilterDate() const;
};

// The shown blocks: those of the list that the filter shows, in stored order.
TLogBlockList FilterBlocks(const TLogBlockList& blocks, const TBlockFilter& filter);

// Columns of the block view: "№", "Время", "День", "Дата", "Размер", "Название".
enum class TBlockColumn { Number, Time, Day, Date, Length, Name, Count };
// The texts of a block's item at a position of the view, one per column.
QStringList BlockColumnTexts(const TLogBlock& block, qsizetype position);

// Entries of the form's day choice: every day, an exact date, then Monday ... Sunday.
inline constexpr int DayEntryAny = 0;
inline constexpr int DayEntryDate = 1;
inline constexpr int DayEntryCount = 9;
// The texts of those entries ("AnyDay", "ExactDate", the weekday names).
QStringList DayEntryTexts();
// The entry that shows a block's days.
int DayEntryOf(const TLogBlock& block);
// Sets the block's date and day from an entry; date is the chosen date for the exact-date entry.
void ApplyDayEntry(TLogBlock& block, int entry, TDateTime date);

// A new block as the add button and the block offer prepare it: the given day, auto-delete
// flag, start (TLogBlock::CurrentTime follows the clock) and date, and the default block length.
TLogBlock NewBlock(int day, bool autoDelete, TDateTime startTime, TDateTime date,
                   int lengthSeconds);

// The activate and auto-delete buttons: every block takes the opposite of the first block's
// value. Nothing happens for an empty selection.
void ToggleActive(const QList<TLogBlockPtr>& selected);
void ToggleAutoDelete(const QList<TLogBlockPtr>& selected);

} // namespace av
