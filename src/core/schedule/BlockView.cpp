/*
 * Logic of the block page: which blocks the day buttons or the date filter show, and the texts of
 * a block's row. It also maps the form's day choice to a block's date and day, prepares new
 * blocks, and flips flags across a selection.
 */
#include "schedule/BlockView.h"

#include "language/Lang.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <cmath>

namespace av {

bool TBlockFilter::Shows(const TLogBlock& block) const {
    if (UseDate)
        return block.HasDate() && block.DateDays() == static_cast<qint64>(std::floor(Date));
    // The range check keeps a stray StartDay from indexing past the eight buttons; a dated block
    // shows under its stored weekday.
    return block.StartDay >= 0 && block.StartDay < static_cast<int>(Days.size()) &&
           Days[static_cast<std::size_t>(block.StartDay)];
}

int TBlockFilter::FirstChosenDay() const {
    for (std::size_t day = 0; day < Days.size(); ++day) {
        if (Days[day])
            return static_cast<int>(day);
    }
    return -1;
}

TDateTime TBlockFilter::FilterDate() const {
    return UseDate ? DateOf(Date) : 0;
}

TLogBlockList FilterBlocks(const TLogBlockList& blocks, const TBlockFilter& filter) {
    TLogBlockList shown;
    for (const TLogBlockPtr& block : blocks) {
        if (filter.Shows(*block))
            shown.Add(block);
    }
    return shown;
}

QStringList BlockColumnTexts(const TLogBlock& block, qsizetype position) {
    // The number column is 1-based, and day 0 leaves the day column empty.
    return {
        QString::number(position + 1),
        TimeText(block.StartTime),
        block.StartDay >= 1 && block.StartDay <= 7 ? DayName(block.StartDay) : QString(),
        block.HasDate() ? ShortDateText(static_cast<double>(block.DateDays())) : QString(),
        TimeText(block.Duration),
        block.Name,
    };
}

QStringList DayEntryTexts() {
    QStringList texts{LangText(QStringLiteral("AnyDay")), LangText(QStringLiteral("ExactDate"))};
    for (int day = 1; day <= 7; ++day)
        texts.append(DayName(day));
    return texts;
}

int DayEntryOf(const TLogBlock& block) {
    if (block.HasDate())
        return DayEntryDate;
    // Entries follow the days by one: Monday (1) is entry 2, and Sunday (7) is entry 8.
    return block.StartDay >= 1 && block.StartDay <= 7 ? block.StartDay + 1 : DayEntryAny;
}

void ApplyDayEntry(TLogBlock& block, int entry, TDateTime date) {
    if (entry == DayEntryDate) {
        block.StartDate = DateOf(date);
        block.StartDay = DayOfWeekOf(date);
    } else if (entry > DayEntryDate && entry < DayEntryCount) {
        block.StartDate = 0;
        block.StartDay = entry - 1;
    } else {
        // Any other entry, negative or too large, means every day.
        block.StartDate = 0;
        block.StartDay = 0;
    }
}

TLogBlock NewBlock(int day, bool autoDelete, TDateTime startTime, TDateTime date,
                   int lengthSeconds) {
    TLogBlock block;
    block.StartTime = startTime;
    block.StartDate = DateOf(date);
    block.StartDay = day;
    block.AutoDelete = autoDelete;
    // Duration is stored as a fraction of a day.
    block.Duration = SecondsToDays(lengthSeconds);
    return block;
}

namespace {

// The member pointer lets one routine flip either flag.
void Toggle(const QList<TLogBlockPtr>& selected, bool TLogBlock::*flag) {
    if (selected.isEmpty())
        return;
    // The new value comes from the first block only, so a mixed selection ends up uniform.
    const bool value = !((*selected.first()).*flag);
    for (const TLogBlockPtr& block : selected)
        (*block).*flag = value;
}

} // namespace

void ToggleActive(const QList<TLogBlockPtr>& selected) {
    Toggle(selected, &TLogBlock::Active);
}

void ToggleAutoDelete(const QList<TLogBlockPtr>& selected) {
    Toggle(selected, &TLogBlock::AutoDelete);
}

} // namespace av
