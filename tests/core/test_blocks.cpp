/*
 * Tests schedule blocks: calendar helpers, next-occurrence rules per day kind, finding the block
 * running at a moment and the next one to start, duplicate detection, sort order, shared ownership
 * across lists, view filtering, column texts, and the block form's day-entry mapping. Blocks are
 * built with avtest::Block from designated fields. Day, date and start time decide when a block
 * runs: Day 0 is every day, 1–7 a weekday, and a Date ties it to one day. Moments are TDateTime
 * values counted in days, so adding 7 moves one week. Lookups depend on SortBlocks having ordered
 * the list.
 */
#include "language/Lang.h"
#include "schedule/BlockSearch.h"
#include "schedule/BlockView.h"
#include "schedule/LogBlock.h"
#include "support/Blocks.h"
#include "support/TestSupport.h"
#include "time/DateTime.h"
#include "time/TimeFunctions.h"

#include <gtest/gtest.h>

#include <string>

using namespace av;
using avtest::Block;

namespace {

// 25 December 2017 is a Monday.
TDateTime Dec(int day, int h, int n, int s, int ms = 0) {
    // All test moments fall in one month, so only the day and time of day vary.
    return EncodeDateTime(2017, 12, day, h, n, s, ms);
}

// Names as std::string, so that a failure prints them readably.
std::string NameOf(const TLogBlockPtr& block) {
    // A null result prints "-", which is what the cases expect when no block is found.
    return block ? block->Name.toStdString() : std::string("-");
}

QStringList Names(const TLogBlockList& list) {
    QStringList names;
    for (const TLogBlockPtr& b : list)
        names.append(b->Name);
    return names;
}

struct TFindCase {
    const char* What;
    TDateTime At;
    const char* Expected; // "-" for none
};

void ExpectFoundAt(const TLogBlockList& list, std::initializer_list<TFindCase> cases) {
    // Looks up the block running at each moment and labels any mismatch with the case's
    // description.
    for (const TFindCase& c : cases)
        EXPECT_EQ(NameOf(FindBlockAt(list, c.At)), c.Expected) << c.What;
}

} // namespace

TEST(BlockCalendar, WeekdaysAndNextDates) {
    // DayOfWeekOf numbers Monday 1 through Sunday 7; day zero of the TDateTime scale is a
    // Saturday, so it gives 6.
    EXPECT_EQ(DayOfWeekOf(0), 6); // 30 December 1899, a Saturday
    EXPECT_EQ(DayOfWeekOf(Dec(25, 23, 59, 59)), 1);
    EXPECT_EQ(DayOfWeekOf(Dec(31, 0, 0, 0)), 7);
    // NextWeekdayDate returns midnight of the first date on or after the given moment that falls
    // on that weekday; the same day counts even when its time has passed.
    EXPECT_EQ(NextWeekdayDate(1, Dec(25, 15, 0, 0)), Dec(25, 0, 0, 0));
    EXPECT_EQ(NextWeekdayDate(7, Dec(25, 15, 0, 0)), Dec(31, 0, 0, 0));
    // From Tuesday the 26th, the next Monday is six days later.
    EXPECT_EQ(NextWeekdayDate(1, Dec(26, 0, 0, 0)), Dec(26, 0, 0, 0) + 6);
    // NextTimeOfDay treats an exact match as still upcoming; one millisecond later moves it to the
    // next day.
    EXPECT_EQ(NextTimeOfDay(EncodeTime(10, 0, 0), Dec(25, 10, 0, 0)), Dec(25, 10, 0, 0));
    EXPECT_EQ(NextTimeOfDay(EncodeTime(10, 0, 0), Dec(25, 10, 0, 0, 1)), Dec(26, 10, 0, 0));
}

TEST(BlockCalendar, NextOccurrenceByDayKind) {
    const TLogBlock everyDay =
        Block({.Name = "E", .Start = EncodeTime(10, 0, 0), .Duration = EncodeTime(1, 0, 0)});
    const TLogBlock monday = Block(
        {.Name = "M", .Start = EncodeTime(10, 0, 0), .Duration = EncodeTime(1, 0, 0), .Day = 1});
    const TLogBlock dated = Block({.Name = "D",
                                   .Start = EncodeTime(10, 0, 0),
                                   .Duration = EncodeTime(1, 0, 0),
                                   .Day = 1,
                                   .Date = Dec(25, 0, 0, 0)});
    const struct {
        const TLogBlock& Block;
        TDateTime From;
        TDateTime Expected;
    } cases[] = {
        {everyDay, Dec(25, 9, 0, 0), Dec(25, 10, 0, 0)},
        {everyDay, Dec(25, 10, 0, 0), Dec(25, 10, 0, 0)},
        {everyDay, Dec(25, 10, 0, 1), Dec(26, 10, 0, 0)},
        {monday, Dec(25, 10, 0, 0), Dec(25, 10, 0, 0)},
        {monday, Dec(25, 10, 0, 1), Dec(25, 10, 0, 0) + 7},
        {monday, Dec(20, 23, 0, 0), Dec(25, 10, 0, 0)},
        // A dated block runs on its date only: not on the Monday before it, and its start
        // stays on that date once passed.
        {dated, Dec(18, 8, 0, 0), Dec(25, 10, 0, 0)},
        {dated, Dec(25, 11, 0, 0), Dec(25, 10, 0, 0)},
        {dated, Dec(26, 8, 0, 0), Dec(25, 10, 0, 0)},
    };
    // SameMoment is used instead of equality because the values are floating-point days.
    for (const auto& c : cases)
        EXPECT_TRUE(SameMoment(c.Block.ComputeNextOccurrence(c.From), c.Expected))
            << c.Block.Name.toStdString() << " from " << c.From;
}

TEST(BlockSearch, LaterStartWinsWhereBlocksOverlap) {
    // A every day 09:00 for 3 h, B on Mondays 10:00 for 15 min.
    TLogBlockList list;
    list.Add(Block(
        {.Name = "B", .Start = EncodeTime(10, 0, 0), .Duration = EncodeTime(0, 15, 0), .Day = 1}));
    list.Add(Block({.Name = "A", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(3, 0, 0)}));
    SortBlocks(list);
    // At Monday 10:05 both blocks cover the moment and B, which starts later, wins. At 10:20 B's
    // 15 minutes are over, so A is found. Moments are rounded to whole seconds: 11:59:59.400 stays
    // inside A, while .600 rounds to 12:00:00, A's end, which is excluded.
    ExpectFoundAt(list, {
                            {"Monday 10:05", Dec(25, 10, 5, 0), "B"},
                            {"Monday 10:00", Dec(25, 10, 0, 0), "B"},
                            {"Monday 10:20", Dec(25, 10, 20, 0), "A"},
                            {"Tuesday 10:05", Dec(26, 10, 5, 0), "A"},
                            {"before A", Dec(25, 8, 59, 59), "-"},
                            {"last second", Dec(25, 11, 59, 59, 400), "A"},
                            {"rounds to the end", Dec(25, 11, 59, 59, 600), "-"},
                        });
    // The record started at 10:20 inside A ends with A.
    const TDateTime now = Dec(25, 10, 20, 0);
    // The stop of a record started inside A is A's own end (09:00 + 3 h), not the end of B.
    EXPECT_TRUE(SameMoment(BlockRecordStop(*FindBlockAt(list, now), now), Dec(25, 12, 0, 0)));

    // After sorting, A (09:00) comes before B (10:00).
    ASSERT_EQ(list[0]->Name, QStringLiteral("A"));
    list[0]->Active = false;
    ExpectFoundAt(list, {{"inactive A", Dec(26, 10, 5, 0), "-"}});
    // An inactive block is skipped by both lookups, so from Tuesday 08:00 the next start is B on
    // the following Monday.
    EXPECT_EQ(NameOf(FindNextBlock(list, Dec(26, 8, 0, 0)).Block), "B");
}

TEST(BlockSearch, BlockOverMidnightIsFoundOnItsStartDayOnly) {
    TLogBlockList list;
    list.Add(
        Block({.Name = "Night", .Start = EncodeTime(23, 0, 0), .Duration = EncodeTime(2, 0, 0)}));
    // The block runs until 01:00 but is found only on its start day, so 00:30 the next morning
    // finds nothing.
    ExpectFoundAt(list,
                  {{"23:30", Dec(25, 23, 30, 0), "Night"}, {"00:30", Dec(26, 0, 30, 0), "-"}});
    const TDateTime now = Dec(25, 23, 30, 0);
    // The stop crosses midnight: 23:00 + 2 h gives 01:00 the next day.
    EXPECT_TRUE(SameMoment(BlockRecordStop(*list[0], now), Dec(26, 1, 0, 0)));
}

TEST(BlockSearch, EqualStartsPreferDatedThenWeekdayBlocks) {
    TLogBlockList list;
    list.Add(Block({.Name = "dated",
                    .Start = EncodeTime(10, 0, 0),
                    .Duration = EncodeTime(1, 0, 0),
                    .Day = 1,
                    .Date = Dec(25, 0, 0, 0)}));
    list.Add(Block(
        {.Name = "every day", .Start = EncodeTime(10, 0, 0), .Duration = EncodeTime(1, 0, 0)}));
    list.Add(Block({.Name = "monday",
                    .Start = EncodeTime(10, 0, 0),
                    .Duration = EncodeTime(1, 0, 0),
                    .Day = 1}));
    SortBlocks(list);
    // With equal starts, a dated block wins on its own date, and a weekday block wins over an
    // every-day block.
    ExpectFoundAt(list, {
                            {"its date", Dec(25, 10, 30, 0), "dated"},
                            {"another Monday", Dec(18, 10, 30, 0), "monday"},
                            {"a Tuesday", Dec(26, 10, 30, 0), "every day"},
                        });
    const struct {
        TDateTime From;
        const char* Expected;
    } next[] = {
        {Dec(25, 9, 0, 0), "dated"},
        {Dec(18, 9, 0, 0), "monday"},
        {Dec(19, 9, 0, 0), "every day"},
        {Dec(25, 10, 0, 0, 400), "dated"}, // taken to whole seconds
        {Dec(25, 10, 0, 1), "every day"},  // the next day's 10:00
    };
    for (const auto& c : next)
        EXPECT_EQ(NameOf(FindNextBlock(list, c.From).Block), c.Expected) << c.Expected;
}

TEST(BlockSearch, ExactDateRunsOnThatDateOnly) {
    TLogBlockList list;
    list.Add(Block({.Name = "Christmas",
                    .Start = EncodeTime(10, 0, 0),
                    .Duration = EncodeTime(1, 0, 0),
                    .Day = 1,
                    .Date = Dec(25, 0, 0, 0)}));
    ExpectFoundAt(list, {{"its date", Dec(25, 10, 30, 0), "Christmas"},
                         {"Monday before", Dec(18, 10, 30, 0), "-"},
                         {"Monday after", Dec(25, 10, 30, 0) + 7, "-"}});
    const TNextBlock next = FindNextBlock(list, Dec(18, 11, 0, 0));
    ASSERT_TRUE(next);
    // From the Monday before, the next start is the block's own date.
    EXPECT_TRUE(SameMoment(next.Start, Dec(25, 10, 0, 0)));
    // Once its start has passed, a dated block has no further occurrence, so the result tests
    // false.
    EXPECT_FALSE(FindNextBlock(list, Dec(25, 10, 0, 1)));
    EXPECT_FALSE(FindNextBlock(TLogBlockList(), Dec(25, 10, 0, 0)));
}

TEST(BlockSearch, DuplicatesShareStartDateAndDay) {
    TLogBlockList list;
    const TLogBlock* monday = list.Add(Block({.Name = "M",
                                              .Start = EncodeTime(10, 0, 0),
                                              .Duration = EncodeTime(1, 0, 0),
                                              .Day = 1}))
                                  .get();
    list.Add(Block({.Name = "D",
                    .Start = EncodeTime(10, 0, 0),
                    .Duration = EncodeTime(1, 0, 0),
                    .Day = 1,
                    .Date = Dec(25, 0, 0, 0)}));
    // Candidates match when start second, day and date agree: name and duration are ignored, 0.3 s
    // rounds into the same second, the excluded block is skipped, and dates compare by day only
    // (12:00 still matches D).
    const struct {
        const char* What;
        TLogBlock Candidate;
        const TLogBlock* Excluded;
        const char* Expected;
    } cases[] = {
        {"other name and length",
         Block({.Name = "x",
                .Start = EncodeTime(10, 0, 0) + SecondsToDays(0.3),
                .Duration = EncodeTime(2, 0, 0),
                .Day = 1}),
         nullptr, "M"},
        {"other day",
         Block({.Name = "x",
                .Start = EncodeTime(10, 0, 0),
                .Duration = EncodeTime(1, 0, 0),
                .Day = 2}),
         nullptr, "-"},
        {"other second",
         Block({.Name = "x",
                .Start = EncodeTime(10, 0, 1),
                .Duration = EncodeTime(1, 0, 0),
                .Day = 1}),
         nullptr, "-"},
        {"the edited block itself",
         Block({.Name = "M",
                .Start = EncodeTime(10, 0, 0),
                .Duration = EncodeTime(1, 0, 0),
                .Day = 1}),
         monday, "-"},
        {"same date",
         Block({.Name = "x",
                .Start = EncodeTime(10, 0, 0),
                .Duration = 0,
                .Day = 1,
                .Date = Dec(25, 12, 0, 0)}),
         nullptr, "D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(FindDuplicate(list, c.Candidate, c.Excluded)), c.Expected) << c.What;
}

TEST(BlockList, SortOrderAndSharedBlocks) {
    TLogBlockList list;
    list.Add(Block({.Name = "b", .Start = EncodeTime(10, 0, 0), .Duration = 0}));
    list.Add(Block({.Name = "late", .Start = EncodeTime(11, 0, 0), .Duration = 0}));
    list.Add(Block({.Name = "dated",
                    .Start = EncodeTime(10, 0, 0),
                    .Duration = 0,
                    .Day = 1,
                    .Date = Dec(25, 0, 0, 0)}));
    list.Add(Block({.Name = "B", .Start = EncodeTime(10, 0, 0), .Duration = 0}));
    list.Add(Block({.Name = "monday", .Start = EncodeTime(10, 0, 0), .Duration = 0, .Day = 1}));
    list.Add(Block({.Name = "early", .Start = EncodeTime(9, 0, 0), .Duration = 0, .Day = 7}));
    SortBlocks(list);
    // The sort orders by start time first (early at 09:00 and late at 11:00 bracket the rest).
    // Among the 10:00 blocks, every-day ones come before the weekday block, which comes before the
    // dated one, and uppercase "B" sorts before "b".
    EXPECT_EQ(Names(list), (QStringList{"early", "B", "b", "monday", "dated", "late"}));

    // The shown list refers to the same blocks; removing from the main list releases a block
    // once no list holds it.
    TLogBlockList shown;
    // After the sort, list[2] is "b"; both lists now hold shared pointers to the same block.
    shown.Add(list[2]);
    std::weak_ptr<TLogBlock> watch = list[2];
    // Removing it from the main list does not free it while the shown list still holds a
    // reference.
    EXPECT_TRUE(list.Remove(list[2].get()));
    EXPECT_FALSE(list.Contains(shown[0].get()));
    EXPECT_FALSE(watch.expired());
    shown.Clear();
    EXPECT_TRUE(watch.expired());
}

TEST(BlockView, FilterByDateOrByDayButtons) {
    TLogBlockList list;
    list.Add(Block({.Name = "every", .Start = EncodeTime(8, 0, 0), .Duration = 0}));
    list.Add(Block({.Name = "monday", .Start = EncodeTime(9, 0, 0), .Duration = 0, .Day = 1}));
    list.Add(Block({.Name = "christmas",
                    .Start = EncodeTime(10, 0, 0),
                    .Duration = 0,
                    .Day = 1,
                    .Date = Dec(25, 0, 0, 0)}));
    list.Add(Block({.Name = "friday", .Start = EncodeTime(11, 0, 0), .Duration = 0, .Day = 5}));

    TBlockFilter filter;
    // With no day chosen, FirstChosenDay is −1 and the filter matches nothing.
    EXPECT_EQ(filter.FirstChosenDay(), -1);
    EXPECT_TRUE(FilterBlocks(list, filter).IsEmpty());
    // Days[1] is Monday and Days[5] is Friday; the dated block (Day 1) passes under Monday, while
    // the every-day block needs Days[0].
    filter.Days[1] = true;
    filter.Days[5] = true;
    EXPECT_EQ(Names(FilterBlocks(list, filter)), (QStringList{"monday", "christmas", "friday"}));
    EXPECT_EQ(filter.FirstChosenDay(), 1);
    // Without UseDate, FilterDate is 0.
    EXPECT_EQ(filter.FilterDate(), 0.0);
    filter.Days[0] = true;
    EXPECT_EQ(filter.FirstChosenDay(), 0);
    EXPECT_EQ(FilterBlocks(list, filter).Count(), 4);

    // With a date, only blocks dated that day pass; the weekday block is excluded even though the
    // date is a Monday, and the time of day is dropped from the filter date.
    filter.UseDate = true;
    filter.Date = Dec(25, 14, 0, 0);
    EXPECT_EQ(Names(FilterBlocks(list, filter)), QStringList{"christmas"});
    EXPECT_EQ(filter.FilterDate(), Dec(25, 0, 0, 0));
    filter.Date = Dec(18, 0, 0, 0);
    EXPECT_TRUE(FilterBlocks(list, filter).IsEmpty());
}

TEST(BlockView, ColumnTexts) {
    // Russian locale with the message table reset, so day names and date format follow that
    // language.
    avtest::TLocaleGuard russian(QLocale(QLocale::Russian, QLocale::Russia));
    MessageTable().Reset();
    // Columns: row number (index + 1), start, weekday name, date, duration, name; an every-day
    // block leaves the weekday and date columns empty.
    EXPECT_EQ(
        BlockColumnTexts(
            Block({.Name = "Утро", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(3, 0, 0)}),
            0),
        (QStringList{"1", "09:00:00", "", "", "03:00:00", "Утро"}));
    EXPECT_EQ(BlockColumnTexts(Block({.Name = "",
                                      .Start = EncodeTime(10, 0, 0),
                                      .Duration = EncodeTime(0, 15, 0),
                                      .Day = 1,
                                      .Date = Dec(25, 0, 0, 0)}),
                               4),
              (QStringList{"5", "10:00:00", "Понедельник", "25.12.2017", "00:15:00", ""}));
}

TEST(BlockView, DayEntriesOfTheBlockForm) {
    const struct {
        int Day;
        TDateTime Date;
        int Entry;
    } shown[] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 2}, {7, 0, 8}, {8, 0, 0}, {3, Dec(25, 0, 0, 0), 1}};
    for (const auto& c : shown) {
        TLogBlock b;
        b.StartDay = c.Day;
        b.StartDate = c.Date;
        EXPECT_EQ(DayEntryOf(b), c.Entry) << c.Day;
    }

    const struct {
        int Entry;
        int Day;
        TDateTime Date;
    } applied[] = {{0, 0, 0}, {1, 5, Dec(29, 0, 0, 0)}, {2, 1, 0}, {8, 7, 0}, {-1, 0, 0}};
    for (const auto& c : applied) {
        TLogBlock b =
            Block({.Name = "x", .Start = 0, .Duration = 0, .Day = 4, .Date = Dec(1, 0, 0, 0)});
        ApplyDayEntry(b, c.Entry, Dec(29, 16, 0, 0)); // a Friday
        EXPECT_EQ(b.StartDay, c.Day) << c.Entry;
        EXPECT_EQ(b.StartDate, c.Date) << c.Entry;
    }
    EXPECT_EQ(DayEntryTexts().size(), DayEntryCount);
}

TEST(BlockView, NewBlocksAndToggles) {
    // Arguments land in StartDay, AutoDelete, StartTime, then the date of the given moment
    // (midnight) and a duration in seconds: 900 s is 15 minutes. The new block is active.
    const TLogBlock b = NewBlock(3, true, TLogBlock::CurrentTime, Dec(27, 15, 30, 0), 900);
    EXPECT_EQ(b.StartDay, 3);
    EXPECT_TRUE(b.AutoDelete);
    EXPECT_TRUE(b.Active);
    EXPECT_EQ(b.StartTime, TLogBlock::CurrentTime);
    EXPECT_EQ(b.StartDate, Dec(27, 0, 0, 0));
    EXPECT_TRUE(SameMoment(b.Duration, EncodeTime(0, 15, 0)));

    TLogBlockList list;
    list.Add(Block({.Name = "a", .Start = 0, .Duration = 0}));
    list.Add(Block({.Name = "b", .Start = 0, .Duration = 0}));
    list[1]->Active = false;
    // With one active and one inactive block, both end up active, so blocks are not flipped one by
    // one; an empty selection is accepted without effect.
    ToggleActive({list[1], list[0]});
    EXPECT_TRUE(list[0]->Active);
    EXPECT_TRUE(list[1]->Active);
    ToggleAutoDelete({list[0]});
    EXPECT_TRUE(list[0]->AutoDelete);
    EXPECT_FALSE(list[1]->AutoDelete);
    ToggleActive({});
}
