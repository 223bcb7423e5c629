/*
 * Tests the scheduler's parts: time lists read from and written to text files, the table of block
 * lengths and the block end computed from it. It also covers the next start and stop moments,
 * worked out from a time list, log blocks, the record mode and an optional running record. Helpers
 * place moments on a known Monday, which makes weekday rules testable. ExpectMoment checks both
 * the moment and the text shown for it.
 */
#include "schedule/BlockLength.h"
#include "schedule/LogBlock.h"
#include "schedule/NextMoments.h"
#include "schedule/ScheduleError.h"
#include "schedule/TimeList.h"
#include "support/Blocks.h"
#include "support/TestSupport.h"
#include "time/DateTime.h"
#include "time/TimeFunctions.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using namespace av;

namespace {

// 11 December 2017 is a Monday.
constexpr int Y = 2017, M = 12, D = 11;

// Moments on the fixed Monday above; ms allows cases a fraction of a second past a whole second.
TDateTime Today(int h, int n, int s, int ms = 0) {
    return EncodeDateTime(Y, M, D, h, n, s, ms);
}

TDateTime Tomorrow(int h, int n, int s) {
    // TDateTime counts in days, so adding 1 gives the same time on the next day.
    return Today(h, n, s) + 1;
}

// AddText results are ignored here, so a rejected entry is simply absent from the list.
TTimeList ListOf(std::initializer_list<const char*> entries) {
    TTimeList list;
    for (const char* e : entries)
        list.AddText(QString::fromLatin1(e));
    return list;
}

// NoDateTime as the expectation means no next moment at all, which must also leave the text empty.
void ExpectMoment(const TNextMoment& next, TDateTime expected, const char* what) {
    if (expected == NoDateTime) {
        EXPECT_TRUE(next.IsNone()) << what;
        EXPECT_TRUE(next.Text.isEmpty()) << what;
        return;
    }
    EXPECT_TRUE(SameMoment(next.Moment, expected))
        << what << ": " << next.Text.toStdString() << " / "
        << NextMomentText(expected).toStdString();
    // Block mode appends " [name]", checked on its own.
    EXPECT_TRUE(next.Text.startsWith(NextMomentText(expected))) << what;
}

} // namespace

// Load replaces what the list held, so the earlier 23:00:00 is gone. Lines may end in CRLF or LF
// and carry spaces. 07:30 and 7:05:00 are completed to hh:mm:ss, and the repeated 06:00:00 is kept
// once. Noise, the blank line, 25:00:00, 12:61:00 and 5:30 are dropped.
TEST(TimeList, FileLinesAreCompletedCheckedSortedAndUnique) {
    avtest::TTempFolder dir;
    const QString path = dir.Write(QStringLiteral("Ini/StartTimes.ini"),
                                   "18:00:00\r\n07:30\r\nnoise\r\n\r\n  06:00:00 \n06:00:00\r\n"
                                   "25:00:00\r\n7:05:00\r\n12:61:00\r\n5:30\r\n");
    TTimeList list = ListOf({"23:00:00"});
    list.Load(path);
    EXPECT_EQ(list.Items(), (QStringList{"06:00:00", "07:05:00", "07:30:00", "18:00:00"}));
    EXPECT_TRUE(SameMoment(list.TimeAt(2), EncodeTime(7, 30, 0)));

    // A file that cannot be opened leaves the list empty rather than keeping the old entries.
    list.Load(dir.Path() + QStringLiteral("Ini/missing.ini"));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(TimeList, SavesWithColonWhateverTheLocale) {
    avtest::TTempFolder dir;
    // Finnish writes times as 7.30.00; the list keeps ":" so that text order stays time order.
    avtest::TLocaleGuard finnish(QLocale(QLocale::Finnish, QLocale::Finland));
    TTimeList list;
    EXPECT_TRUE(list.Add(EncodeTime(18, 0, 0)));
    EXPECT_TRUE(list.AddText(QStringLiteral("7.30.00")));
    // Save creates the missing folders new/Ini and writes the sorted times one per line with CRLF
    // endings.
    const QString path = dir.Path() + QStringLiteral("new/Ini/StopTimes.ini");
    ASSERT_TRUE(list.Save(path));
    EXPECT_EQ(dir.Read(QStringLiteral("new/Ini/StopTimes.ini")), "07:30:00\r\n18:00:00\r\n");

    TTimeList again;
    again.Load(path);
    EXPECT_EQ(again.Items(), list.Items());
}

TEST(TimeList, AddKeepsOneSortedEntryAndRemoveTakesRows) {
    TTimeList list;
    EXPECT_TRUE(list.Add(EncodeTime(8, 0, 0)));
    EXPECT_FALSE(list.Add(EncodeTime(8, 0, 0)));
    EXPECT_FALSE(list.AddText(QStringLiteral("08:00:00")));
    EXPECT_FALSE(list.AddText(QStringLiteral("later")));
    EXPECT_TRUE(list.Add(EncodeTime(6, 15, 0, 400))); // the picker's milliseconds do not show
    EXPECT_TRUE(list.Add(EncodeTime(23, 59, 59)));
    EXPECT_TRUE(list.Add(EncodeTime(0, 0, 0)));
    EXPECT_EQ(list.Items(), (QStringList{"00:00:00", "06:15:00", "08:00:00", "23:59:59"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("08:00:00")), 2);

    // Rows are indexes into the list before removal: 0 and 2 go, the repeated 2 counts once, and
    // 9, past the end, is ignored.
    list.RemoveRows({0, 2, 2, 9});
    EXPECT_EQ(list.Items(), (QStringList{"06:15:00", "23:59:59"}));
}

TEST(TimeList, UnwritableFileKeepsTheChangeInMemory) {
    avtest::TTempFolder dir;
    // A plain file stands where a folder is needed, so Save cannot create the path and returns
    // false.
    const QString blocker = dir.Write(QStringLiteral("file"), "x");
    TTimeList list = ListOf({"06:00:00"});
    EXPECT_FALSE(list.Save(blocker + QStringLiteral("/Ini/StartTimes.ini")));
    EXPECT_EQ(list.Items(), QStringList{"06:00:00"});
}

// The table holds 14 lengths in seconds, from one minute to a day. Indexes outside 0 to 13 throw
// EScheduleError, and so does a block length of 0 passed to ComputeBlockEnd.
TEST(ScheduleBlockLength, FourteenEntriesThatDivideADay) {
    const int expected[BlockLengthCount] = {60,   300,   600,   900,   1200,  1800,  3600,
                                            7200, 10800, 14400, 21600, 28800, 43200, 86400};
    for (int i = 0; i < BlockLengthCount; ++i) {
        EXPECT_EQ(BlockLengthSeconds(i), expected[i]) << i;
        EXPECT_EQ(86400 % BlockLengthSeconds(i), 0) << i;
    }
    for (const int bad : {-1, 14, 100}) {
        try {
            BlockLengthSeconds(bad);
            ADD_FAILURE() << "index " << bad << " accepted";
        } catch (const EScheduleError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unknown block size"));
        }
    }
    EXPECT_THROW(ComputeBlockEnd(0, Today(10, 0, 0), true), EScheduleError);
}

// With rounding, the end is the next multiple of Length from midnight after the start's whole
// second plus one. From 10:14:58.999, 10:14:58 + 1 s = 10:14:59 gives 10:15:00, but from 10:14:59
// the sum hits 10:15:00 and the end moves to 10:30:00. Without rounding the end is start plus
// Length, milliseconds kept.
TEST(ScheduleBlockLength, BlockEndWithAndWithoutRounding) {
    const struct {
        int Length;
        TDateTime Start;
        bool Round;
        TDateTime End;
    } cases[] = {
        {900, Today(10, 7, 31), true, Today(10, 15, 0)},
        {900, Today(10, 7, 31), false, Today(10, 22, 31)},
        {900, Today(10, 14, 58, 999), true, Today(10, 15, 0)},
        // s + 1 reaches the grid point: cut at the next one.
        {900, Today(10, 14, 59), true, Today(10, 30, 0)},
        {3600, Today(9, 59, 59, 500), true, Today(11, 0, 0)},
        {3600, Today(10, 0, 0), true, Today(11, 0, 0)},
        {86400, Today(23, 59, 58, 500), true, Today(0, 0, 0) + 1},
        {86400, Today(23, 59, 59, 200), true, Today(0, 0, 0) + 2},
        {86400, Today(0, 0, 0), true, Today(0, 0, 0) + 1},
        {86400, Today(12, 0, 0, 250), false, Tomorrow(12, 0, 0) + SecondsToDays(0.25)},
        {60, Today(23, 59, 30), true, Today(0, 0, 0) + 1},
    };
    for (const auto& c : cases) {
        const TDateTime end = ComputeBlockEnd(c.Length, c.Start, c.Round);
        EXPECT_TRUE(SameMoment(end, c.End))
            << c.Length << " from " << NextMomentText(c.Start).toStdString() << " round " << c.Round
            << ": " << NextMomentText(end).toStdString();
    }
}

namespace {

// The moment a list gives next, seen from Now, with or without a running record.
struct TNextMomentCase {
    const char* What;
    // A reference, so a case array must not outlive the lists it names.
    const TTimeList& List;
    TDateTime Now;
    // Set when a record is running, with its planned end and, in block mode, the block it belongs
    // to.
    std::optional<TRunningRecord> Running;
    TDateTime Expected;
};

} // namespace

// A start time counts as passed from its own second on, so at 18:00:00 or 18:00:00.300 the next
// start is tomorrow's 06:00:00. A running record's planned end competes with the start times and
// the earlier one wins. With an empty list, that end alone gives a moment.
TEST(ScheduleNextStart, ContinuousModeTakesTheNextLaterStartTime) {
    const TTimeList starts = ListOf({"06:00:00", "18:00:00"});
    const TTimeList none;
    const TLogBlockList noBlocks;
    const TNextMomentCase cases[] = {
        {"one second before", starts, Today(17, 59, 59), std::nullopt, Today(18, 0, 0)},
        {"just after", starts, Today(18, 0, 0, 300), std::nullopt, Tomorrow(6, 0, 0)},
        {"at the second", starts, Today(18, 0, 0), std::nullopt, Tomorrow(6, 0, 0)},
        {"after midnight", starts, Today(0, 0, 1), std::nullopt, Today(6, 0, 0)},
        {"empty list", none, Today(12, 0, 0), std::nullopt, NoDateTime},
        {"empty list recording", none, Today(12, 0, 0), TRunningRecord{Today(13, 0, 0)},
         Today(13, 0, 0)},
        {"block end first", starts, Today(17, 0, 0), TRunningRecord{Today(17, 15, 0)},
         Today(17, 15, 0)},
        {"start time first", starts, Today(17, 0, 0), TRunningRecord{Today(18, 30, 0)},
         Today(18, 0, 0)},
    };
    for (const auto& c : cases) {
        ExpectMoment(ComputeNextStart(TRecordMode::Continuous, c.List, noBlocks, c.Now, c.Running),
                     c.Expected, c.What);
    }
}

// A stop time stays next through its whole second: at 18:00:00.400 it is still today's 18:00:00.
// Only from 18:00:01 does tomorrow's take over.
TEST(ScheduleNextStop, AStopTimeStaysNextForItsWholeSecond) {
    const TTimeList stops = ListOf({"18:00:00"});
    const TTimeList none;
    const TNextMomentCase cases[] = {
        {"before", stops, Today(17, 0, 0), std::nullopt, Today(18, 0, 0)},
        {"reached", stops, Today(18, 0, 0, 400), std::nullopt, Today(18, 0, 0)},
        {"second over", stops, Today(18, 0, 1), std::nullopt, Tomorrow(18, 0, 0)},
        {"block end first", stops, Today(17, 0, 0), TRunningRecord{Today(17, 15, 0)},
         Today(17, 15, 0)},
        {"no stop times", none, Today(17, 0, 0), std::nullopt, NoDateTime},
        {"no stop times recording", none, Today(17, 0, 0), TRunningRecord{Today(18, 0, 0)},
         Today(18, 0, 0)},
    };
    for (const auto& c : cases)
        ExpectMoment(ComputeNextStop(TRecordMode::Continuous, c.List, c.Now, c.Running), c.Expected,
                     c.What);

    // Block mode stops only a running record, at its planned end.
    ExpectMoment(ComputeNextStop(TRecordMode::Blocks, stops, Today(17, 0, 0), std::nullopt),
                 NoDateTime, "blocks idle");
    ExpectMoment(ComputeNextStop(TRecordMode::Blocks, stops, Today(17, 0, 0),
                                 TRunningRecord{Today(17, 30, 0)}),
                 Today(17, 30, 0), "blocks recording");
}

// The text is the date, the weekday in parentheses and the time. Block mode ignores the start
// list, so from 12:00, after today's 09:00 block, it names tomorrow's block and adds its name in
// brackets.
TEST(ScheduleNextStart, TextNamesTheWeekdayAndTheBlock) {
    avtest::TLocaleGuard russian(QLocale(QLocale::Russian, QLocale::Russia));
    const TTimeList starts = ListOf({"18:00:00"});
    TLogBlockList blocks;
    blocks.Add(avtest::Block(
        {.Name = "Новости", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(0, 30, 0)}));

    EXPECT_EQ(
        ComputeNextStart(TRecordMode::Continuous, starts, blocks, Today(12, 0, 0), std::nullopt)
            .Text,
        QStringLiteral("11.12.2017 (понедельник) 18:00:00"));
    EXPECT_EQ(
        ComputeNextStart(TRecordMode::Blocks, starts, blocks, Today(12, 0, 0), std::nullopt).Text,
        QStringLiteral("12.12.2017 (вторник) 09:00:00 [Новости]"));
    // A block with an empty name adds no brackets.
    blocks[0]->Name.clear();
    EXPECT_EQ(
        ComputeNextStart(TRecordMode::Blocks, starts, blocks, Today(12, 0, 0), std::nullopt).Text,
        QStringLiteral("12.12.2017 (вторник) 09:00:00"));
}

TEST(ScheduleNextStart, BlockModeSkipsTheRunningBlock) {
    // A every day 09:00 for 3 h, B on Mondays 10:00 for 30 min; today is a Monday.
    TLogBlockList blocks;
    // The list owns the blocks; pa and pb only tell which block a running record belongs to.
    const TLogBlock* pa =
        blocks
            .Add(avtest::Block(
                {.Name = "A", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(3, 0, 0)}))
            .get();
    const TLogBlock* pb = blocks
                              .Add(avtest::Block({.Name = "B",
                                                  .Start = EncodeTime(10, 0, 0),
                                                  .Duration = EncodeTime(0, 30, 0),
                                                  .Day = 1}))
                              .get();
    const TTimeList starts = ListOf({"06:00:00"}); // not used in block mode

    // A running block's own start is skipped, so while A runs the next start is B at 10:00. While
    // B runs, both of today's starts are past and B is set for Mondays only, giving tomorrow's
    // 09:00 from A. Idle at 9:30, A's start has passed and B comes next.
    const struct {
        const char* What;
        TDateTime Now;
        std::optional<TRunningRecord> Running;
        TDateTime Expected;
    } cases[] = {
        {"idle before A", Today(8, 0, 0), std::nullopt, Today(9, 0, 0)},
        {"A just started", Today(9, 0, 0, 50), TRunningRecord{Today(12, 0, 0), pa},
         Today(10, 0, 0)},
        {"B just started", Today(10, 0, 0, 50), TRunningRecord{Today(10, 30, 0), pb},
         Tomorrow(9, 0, 0)},
        {"started inside A", Today(9, 30, 0), std::nullopt, Today(10, 0, 0)},
        {"B over", Today(10, 30, 0, 100), std::nullopt, Tomorrow(9, 0, 0)},
    };
    for (const auto& c : cases)
        ExpectMoment(ComputeNextStart(TRecordMode::Blocks, starts, blocks, c.Now, c.Running),
                     c.Expected, c.What);

    // Inactive blocks are not scheduled, so with both off block mode has no next start.
    blocks[0]->Active = false;
    blocks[1]->Active = false;
    ExpectMoment(
        ComputeNextStart(TRecordMode::Blocks, starts, blocks, Today(8, 0, 0), std::nullopt),
        NoDateTime, "all inactive");
}
