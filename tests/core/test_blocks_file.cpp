/*
 * Tests the log block file. SaveBlocksFile writes a list as a [LogBlocks] section of key=value
 * lines, LoadBlocksFile reads it back sorted by start time, and ReadBlockDate and ReadBlockTime
 * parse single values. The fixture gives each test a temporary folder, a fixed clock and a Russian
 * locale, and undoes all three when the test ends. Read writes raw bytes to Ini/LogBlocks.ini in
 * that folder and loads them. TwoBlocks is the reference list that save, load and ExpectSameBlocks
 * pass between them, so changing its fields changes the expected file text too.
 */
#include "schedule/BlockFile.h"
#include "schedule/LogBlock.h"
#include "support/Blocks.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/DateTime.h"
#include "time/TimeFunctions.h"

#include <gtest/gtest.h>

using namespace av;

namespace {

// Saved date of the second reference block, whose StartDay 1 goes with this weekday, and the value
// that every accepted spelling of it must read as.
const TDateTime Christmas = EncodeDate(2017, 12, 25); // a Monday
// Expected date of the dated blocks in ReadingRules. Their loaded StartDay is 5 whatever StartDay
// line the file holds, just as Christmas goes with day 1.
const TDateTime Friday = EncodeDate(2017, 12, 29);

class BlockFileTest : public ::testing::Test {
protected:
    // Writes content to Ini/LogBlocks.ini in the fixture's folder and loads the path that Write
    // returns, so tests can feed hand-made bytes that SaveBlocksFile would never produce.
    TLogBlockList Read(const QByteArray& content) {
        return LoadBlocksFile(Dir.Write(QStringLiteral("Ini/LogBlocks.ini"), content));
    }

    avtest::TTempFolder Dir;
    // Pins the current time for every test in the fixture; the two-digit-year cases below depend
    // on it.
    TScopedTestClock Clock{EncodeDateTime(2018, 1, 10, 12, 0, 0)};
    // Dates are written in this locale's short form, as the dd.MM.yyyy text in the expected file
    // shows; the English tests override it with a guard of their own.
    avtest::TLocaleGuard Russian{QLocale(QLocale::Russian, QLocale::Russia)};
};

// The first block is the every-day kind, with StartDate and StartDay 0 and a Cyrillic name that
// must come out as UTF-8. The second has a date, day 1 and both flags opposite to the first's, so
// every field is checked in both states.
TLogBlockList TwoBlocks() {
    TLogBlockList list;
    list.Add(avtest::Block(
        {.Name = "Утро", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(3, 0, 0)}));
    TLogBlock christmas = avtest::Block({.Name = "Christmas",
                                         .Start = EncodeTime(10, 0, 0),
                                         .Duration = EncodeTime(0, 15, 0),
                                         .Day = 1,
                                         .Date = Christmas});
    // The defaults from avtest::Block are Active true and AutoDelete false, as the first block's
    // saved lines show; flipping both here makes a swap of the two keys visible.
    christmas.Active = false;
    christmas.AutoDelete = true;
    list.Add(christmas);
    return list;
}

// Count is asserted first so the loop never indexes past the shorter list. Start times and
// durations go through SameMoment, while dates, days, names and flags must match exactly.
void ExpectSameBlocks(const TLogBlockList& a, const TLogBlockList& b) {
    ASSERT_EQ(a.Count(), b.Count());
    for (qsizetype i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a[i]->Name, b[i]->Name);
        EXPECT_EQ(a[i]->Active, b[i]->Active);
        EXPECT_EQ(a[i]->AutoDelete, b[i]->AutoDelete);
        EXPECT_TRUE(SameMoment(a[i]->StartTime, b[i]->StartTime));
        EXPECT_EQ(a[i]->StartDate, b[i]->StartDate);
        EXPECT_EQ(a[i]->StartDay, b[i]->StartDay);
        EXPECT_TRUE(SameMoment(a[i]->Duration, b[i]->Duration));
    }
}

} // namespace

// Each block is seven lines in a fixed key order, and one blank line separates blocks, with none
// after the last. Every line ends in CRLF and names are written as UTF-8.
TEST_F(BlockFileTest, WritesTheDocumentedLines) {
    // The new/Ini folders do not exist yet, so the save must create them.
    const QString path = Dir.Path() + QStringLiteral("new/Ini/LogBlocks.ini");
    ASSERT_TRUE(SaveBlocksFile(path, TwoBlocks()));
    EXPECT_EQ(QString::fromUtf8(Dir.Read(QStringLiteral("new/Ini/LogBlocks.ini"))),
              QStringLiteral("[LogBlocks]\r\n"
                             "Name=Утро\r\nActive=True\r\nAutoDelete=False\r\n"
                             "StartTime=09:00:00\r\nStartDate=0\r\nStartDay=0\r\n"
                             "Duration=03:00:00\r\n"
                             "\r\n"
                             "Name=Christmas\r\nActive=False\r\nAutoDelete=True\r\n"
                             "StartTime=10:00:00\r\nStartDate=25.12.2017\r\nStartDay=1\r\n"
                             "Duration=00:15:00\r\n"));
    ExpectSameBlocks(LoadBlocksFile(path), TwoBlocks());

    // An empty list still writes the section header, and loading that file gives no blocks.
    ASSERT_TRUE(SaveBlocksFile(path, TLogBlockList()));
    EXPECT_EQ(Dir.Read(QStringLiteral("new/Ini/LogBlocks.ini")), "[LogBlocks]\r\n");
    EXPECT_TRUE(LoadBlocksFile(path).IsEmpty());

    // A plain file standing where a folder is needed makes the save return false.
    const QString blocker = Dir.Write(QStringLiteral("file"), "x");
    EXPECT_FALSE(SaveBlocksFile(blocker + QStringLiteral("/LogBlocks.ini"), TwoBlocks()));
}

TEST_F(BlockFileTest, RoundTripInALocaleWithTwoDigitYearsAndAmPm) {
    avtest::TLocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    TLogBlockList list = TwoBlocks();
    // Moving the first block to 21:30:05 makes its saved time need PM in this locale and sorts it
    // behind the 10:00 block; SortBlocks puts the expected list in the order LoadBlocksFile
    // returns.
    list[0]->StartTime = EncodeTime(21, 30, 5);
    SortBlocks(list);
    const QString path = Dir.Path() + QStringLiteral("LogBlocks.ini");
    ASSERT_TRUE(SaveBlocksFile(path, list));
    ExpectSameBlocks(LoadBlocksFile(path), list);
}

// The section header, keys and boolean values match in any case. Lines outside [LogBlocks] and a
// key before the first Name make no block, each Name starts a new block, and the [Next] header
// ends the section. An unreadable time, duration or date becomes 0, an unknown key is skipped,
// StartDay 9 or x becomes 0, and Active=maybe reads as false even though a missing Active means
// true.
TEST_F(BlockFileTest, ReadingRules) {
    const TLogBlockList list = Read("junk before\r\n"
                                    "[Other]\r\nName=not a block\r\n"
                                    "[logblocks]\r\n"
                                    "StartDay=4\r\n" // before any Name: ignored
                                    "name=Wednesday\r\nStartDate=0\r\nStartDay=3\r\n"
                                    "StartTime=07:00:00\r\nDuration=01:00:00\r\n"
                                    "\r\n"
                                    "NAME=Friday date\r\nSTARTDATE=29.12.2017\r\nStartDay=3\r\n"
                                    "StartTime=08:00:00\r\nActive=0\r\nAutoDelete=tRuE\r\n"
                                    "\r\n"
                                    "Name=Day before date\r\nStartDay=3\r\nStartDate=29.12.2017\r\n"
                                    "StartTime=09:00:00\r\n"
                                    "\r\n"
                                    "Name=Unreadable\r\nStartTime=noon\r\nStartDate=someday\r\n"
                                    "StartDay=x\r\nDuration=25:00:00\r\nActive=maybe\r\n"
                                    "AutoDelete=1\r\nColour=red\r\n"
                                    "\r\n"
                                    "Name=Day nine\r\nStartTime=06:00:00\r\nStartDay=9\r\n"
                                    "[Next]\r\n"
                                    "Name=after the section\r\n");
    // Sorted by start time: the unreadable block (00:00:00) first.
    ASSERT_EQ(list.Count(), 5);
    // Expected rows in load order. A StartDate decides the day whether it comes before or after
    // StartDay: both Friday blocks say 3 and load as 5.
    const struct {
        const char* Name;
        TDateTime Start;
        TDateTime Date;
        int Day;
        bool Active;
        bool AutoDelete;
    } expected[] = {
        {"Unreadable", 0, 0, 0, false, true},
        {"Day nine", EncodeTime(6, 0, 0), 0, 0, true, false},
        {"Wednesday", EncodeTime(7, 0, 0), 0, 3, true, false},
        {"Friday date", EncodeTime(8, 0, 0), Friday, 5, false, true},
        {"Day before date", EncodeTime(9, 0, 0), Friday, 5, true, false},
    };
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const auto& e = expected[i];
        const TLogBlock& b = *list[i];
        EXPECT_EQ(b.Name, QString::fromUtf8(e.Name)) << i;
        EXPECT_TRUE(SameMoment(b.StartTime, e.Start)) << e.Name;
        EXPECT_EQ(b.StartDate, e.Date) << e.Name;
        EXPECT_EQ(b.StartDay, e.Day) << e.Name;
        EXPECT_EQ(b.Active, e.Active) << e.Name;
        EXPECT_EQ(b.AutoDelete, e.AutoDelete) << e.Name;
    }
    // Duration=25:00:00 is out of range and loads as exactly zero.
    EXPECT_EQ(list[0]->Duration, 0.0);
    EXPECT_TRUE(SameMoment(list[2]->Duration, EncodeTime(1, 0, 0)));
}

// A missing file, a section under another name and an empty file all give an empty list rather
// than an error.
TEST_F(BlockFileTest, MissingFileOrSectionGivesNoBlocks) {
    EXPECT_TRUE(LoadBlocksFile(Dir.Path() + QStringLiteral("none.ini")).IsEmpty());
    EXPECT_TRUE(Read("[Blocks]\r\nName=x\r\n").IsEmpty());
    EXPECT_TRUE(Read("").IsEmpty());
}

// ReadBlockDate accepts the Russian dotted form and ISO yyyy-MM-dd. It rejects "0" and an
// impossible day, although StartDate=0 in a file loads as date 0.
TEST_F(BlockFileTest, DatesAndTimesFromOtherLocales) {
    const struct {
        const char* Text;
        TDateTime Expected; // -1: unreadable
    } dates[] = {
        {"25.12.2017", Christmas},
        {"2017-12-25", Christmas},
        {"0", -1},
        {"32.12.2017", -1},
    };
    for (const auto& c : dates) {
        const auto d = ReadBlockDate(QString::fromLatin1(c.Text));
        // value_or(-1) turns a rejected text into the table's -1.
        EXPECT_EQ(d.value_or(-1), c.Expected) << c.Text;
    }
    {
        avtest::TLocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
        // Two-digit years land within 50 years of the clock's 2018.
        EXPECT_EQ(ReadBlockDate(QStringLiteral("12/25/17")).value_or(-1), Christmas);
        // 2070 would be 52 years after 2018 while 1970 is 48 before it, so 70 reads as 1970.
        EXPECT_EQ(ReadBlockDate(QStringLiteral("12/25/70")).value_or(-1), EncodeDate(1970, 12, 25));
        EXPECT_TRUE(SameMoment(ReadBlockTime(QStringLiteral("9:05:03 PM")).value_or(-1),
                               EncodeTime(21, 5, 3)));
    }
    EXPECT_TRUE(
        SameMoment(ReadBlockTime(QStringLiteral("7:05:03")).value_or(-1), EncodeTime(7, 5, 3)));
    // The optional itself is tested: 24:00:00 is past the last valid time and gives no value.
    EXPECT_FALSE(ReadBlockTime(QStringLiteral("24:00:00")));
}
