/*
 * Checks ScheduleWantsRecording, which decides from start and stop time lists, log blocks and a
 * moment whether a recording should be running. The first argument is 0 in the continuous-mode
 * test and 1 in the block-mode test. With 0, the latest start or stop at or before the moment
 * decides, reaching back into the previous day. With 1, only an active block covering the moment
 * counts and the start list is ignored.
 */
#include "schedule/ScheduleDue.h"
#include "support/Blocks.h"
#include "time/TimeFunctions.h"

#include <gtest/gtest.h>

namespace {

using namespace av;

// Every entry must be accepted by AddText, so a mistyped time fails the test here instead of
// silently shortening the list.
TTimeList Times(std::initializer_list<const char*> entries) {
    TTimeList list;
    for (const char* entry : entries)
        EXPECT_TRUE(list.AddText(QString::fromLatin1(entry)));
    return list;
}

TEST(ScheduleDueTest, ContinuousModeWantsARecordAfterAStartWithNoStopSince) {
    struct TCase {
        const char* Name;
        std::initializer_list<const char*> Starts;
        std::initializer_list<const char*> Stops;
        int Hour, Minute, Second;
        bool Due;
    };
    // A start and a stop at the same second count as due, as does a start at exactly the moment.
    // The night-shift pair shows the previous day's times are used: at 02:00 with start 22:00 and
    // stop 06:00, the last event is yesterday's 22:00 start, so recording is due.
    const TCase cases[] = {
        {"no stop times at all", {"00:00:00"}, {}, 14, 0, 0, true},
        {"no lists at all", {}, {}, 14, 0, 0, true},
        {"only stop times", {}, {"07:00:00"}, 14, 0, 0, false},
        {"after the start, before the stop", {"08:00:00"}, {"18:00:00"}, 14, 0, 0, true},
        {"after the stop", {"08:00:00"}, {"12:00:00"}, 14, 0, 0, false},
        {"before today's start, after yesterday's stop",
         {"08:00:00"},
         {"18:00:00"},
         7,
         0,
         0,
         false},
        {"the start came yesterday evening", {"22:00:00"}, {"06:00:00"}, 2, 0, 0, true},
        {"the night shift ended", {"22:00:00"}, {"06:00:00"}, 7, 0, 0, false},
        {"the start's own second", {"14:00:00"}, {"12:00:00"}, 14, 0, 0, true},
        {"a second before the start", {"14:00:00"}, {"12:00:00"}, 13, 59, 59, false},
        {"start and stop at once: the next file", {"12:00:00"}, {"12:00:00"}, 14, 0, 0, true},
        {"the latest of several",
         {"06:00:00", "13:00:00"},
         {"12:00:00", "20:00:00"},
         14,
         0,
         0,
         true},
    };
    const TLogBlockList noBlocks;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case uses the same date, so only the time of day varies between cases.
        const TDateTime now = EncodeDateTime(2026, 12, 13, c.Hour, c.Minute, c.Second);
        EXPECT_EQ(ScheduleWantsRecording(0, Times(c.Starts), Times(c.Stops), noBlocks, now), c.Due);
    }
}

TEST(ScheduleDueTest, BlockModeWantsARecordInsideAnActiveBlockOnly) {
    TLogBlockList blocks;
    const TLogBlockPtr added = blocks.Add(avtest::Block(
        {.Name = "Утро", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)}));
    const TTimeList starts = Times({"00:00:00"});
    const TTimeList none;
    const auto due = [&](int hour, int minute) {
        return ScheduleWantsRecording(1, starts, none, blocks,
                                      EncodeDateTime(2026, 12, 13, hour, minute, 0));
    };
    EXPECT_TRUE(due(9, 30));
    EXPECT_FALSE(due(10, 30)) << "after the block; the start list does not count in block mode";
    // The flag is cleared through the pointer Add returned, and the next query is expected to see
    // the block in the list as inactive.
    added->Active = false;
    EXPECT_FALSE(due(9, 30)) << "an inactive block records nothing";
}

} // namespace
