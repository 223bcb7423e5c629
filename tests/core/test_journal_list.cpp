/*
 * Tests for the journal record list and the journal page helpers: adding, removing, sorting,
 * finding by time, loading a record folder, listing one day and its rows, the row to select after
 * a refresh, the heading and deletion-event texts, and how the list behaves under threads. Most
 * records are built in memory by small helpers on one fixed day. The folder test instead writes
 * description and sound files into a temporary folder, then checks which records the list keeps
 * and which description files are renamed with ".bad". Tests that read order call Sort first,
 * because Snapshot and RecordsOfDay return list order.
 */
#include "journal/JournalRows.h"
#include "journal/JournalRecList.h"
#include "support/TestSupport.h"
#include "time/TimeFunctions.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace av;

namespace {

// Fixed locale for tests whose expected texts and description dates use Russian formats and words.
const QLocale Russian(QLocale::Russian, QLocale::Russia);

// A description file with binary noise, a date that cannot be read and a late FileName line.
const char Damaged[] = "\x00\xFF\xFE garbage\r\nStart=??\r\nFileName=20171211-063000.mp3\r\n";

// Builds a shared record with only Start, Stop and Description set; the text is decoded as UTF-8,
// and every other field keeps its default.
TJournalRecPtr Rec(TDateTime start, TDateTime stop, const char* description = "") {
    auto rec = std::make_shared<TJournalRec>();
    rec->Start = start;
    rec->Stop = stop;
    rec->Description = QString::fromUtf8(description);
    return rec;
}

// Every moment built this way falls on the same calendar day, so hours and minutes alone tell
// records apart.
TDateTime At(int hour, int minute, int second = 0, int ms = 0) {
    return EncodeDateTime(2017, 12, 11, hour, minute, second, ms);
}

// Keeps list order, so one QStringList comparison checks both which records are present and in
// what order.
QStringList Descriptions(const QList<TJournalRecPtr>& records) {
    QStringList names;
    for (const TJournalRecPtr& rec : records)
        names.append(rec->Description);
    return names;
}

} // namespace

TEST(JournalList, AddRemoveAndIndexes) {
    TJournalRecList list;
    const TJournalRecPtr a = Rec(At(6, 0), At(7, 0), "a");
    const TJournalRecPtr b = Rec(At(7, 0), At(8, 0), "b");
    list.Add(a);
    list.Add(b);
    // A null record is not stored: the count below stays at 2.
    list.Add(nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1), b);
    // Indexes past either end give null instead of failing.
    EXPECT_EQ(list.Items(2), nullptr);
    EXPECT_EQ(list.Items(-1), nullptr);
    EXPECT_EQ(list.IndexOf(b.get()), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);

    const std::weak_ptr<TJournalRec> watch = a;
    std::shared_ptr<TJournalRec> viewRow = a; // a row of the journal view still shows it
    // Remove reports true only when the record was present, so the second call returns false. It
    // drops just the list's reference; viewRow keeps the record alive.
    EXPECT_TRUE(list.Remove(a.get()));
    EXPECT_FALSE(list.Remove(a.get()));
    EXPECT_EQ(list.IndexOf(a.get()), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(viewRow->Description, QStringLiteral("a")); // still valid for the view
}

// Sorting is ascending by Start. A zero Start is the smallest value and comes first, and "6a"
// stays before "6b" although both start at 06:00, so records with equal starts keep their
// insertion order.
TEST(JournalList, SortIsAscendingByStartAndKeepsEqualsInOrder) {
    TJournalRecList list;
    list.Add(Rec(At(9, 0), At(10, 0), "9"));
    list.Add(Rec(At(6, 0), At(7, 0), "6a"));
    list.Add(Rec(0, 0, "unknown"));
    list.Add(Rec(At(6, 0), At(6, 30), "6b"));
    list.Add(Rec(At(7, 0), At(8, 0), "7"));
    list.Sort();
    EXPECT_EQ(Descriptions(list.Snapshot()), (QStringList{"unknown", "6a", "6b", "7", "9"}));
}

// Each record covers Start up to but not including Stop. So the 09:00-09:00 record covers nothing,
// the backwards 10:00-09:30 record covers nothing at 09:45, and the midnight record reaches into
// the next day.
TEST(JournalList, FindByTime) {
    TJournalRecList list;
    list.Add(Rec(At(6, 0), At(7, 0), "six"));
    list.Add(Rec(At(6, 30), At(8, 0), "overlap"));
    list.Add(Rec(At(9, 0), At(9, 0), "empty"));
    list.Add(Rec(At(10, 0), At(9, 30), "backwards"));
    list.Add(Rec(At(23, 30), At(23, 30) + SecondsToDays(3600), "midnight"));
    struct TCase {
        TDateTime Moment;
        const char* Expected; // "": none
    };
    const TCase cases[] = {
        {At(5, 59, 59, 999), ""},
        {At(6, 0), "six"},
        // Built another way than the start (date + seconds), so it differs by rounding noise.
        {EncodeDate(2017, 12, 11) + SecondsToDays(6 * 3600.0), "six"},
        {At(6, 45), "six"}, // both cover it: the first in list order
        {At(7, 0), "overlap"},
        {At(7, 59, 59, 999), "overlap"},
        {At(8, 0), ""}, // the stop itself is no longer in the record
        {At(9, 0), ""},
        {At(9, 45), ""},
        {EncodeDateTime(2017, 12, 12, 0, 15, 0), "midnight"},
        {0, ""},
    };
    for (const TCase& c : cases) {
        // Names the failing case by its expected description; an empty name marks the cases that
        // must find nothing.
        SCOPED_TRACE(c.Expected);
        const TJournalRecPtr found = list.FindByTime(c.Moment);
        // gtest evaluates the streamed message only when the check fails, that is only when found
        // is not null, so dereferencing it there is valid.
        if (*c.Expected == '\0')
            EXPECT_EQ(found, nullptr) << found->Description.toStdString();
        else
            EXPECT_EQ(found ? found->Description : QString(), QString::fromUtf8(c.Expected));
    }
}

// Loading searches the folder tree at any depth and keeps only records whose sound file exists. A
// description without a sound file is deleted. Descriptions without a usable file name, or with
// unreadable dates, are renamed with ".bad" and reported, but their records stay listed.
TEST(JournalList, LoadFromFolderKeepsRecordsWithSoundAndDropsTheRest) {
    // Description dates are written in the Russian short format, which is the one reading accepts
    // under this locale.
    const avtest::TLocaleGuard locale(Russian);
    avtest::TTempFolder root;
    const QString day = QStringLiteral("Record/2017/Декабрь/11/");
    // Writes the sound file first when asked, then the description, and returns the description's
    // full path.
    const auto write = [&](const QString& name, const QByteArray& inf, bool withSound) {
        if (withSound)
            root.Write(day + name + QStringLiteral(".mp3"), "sound");
        return root.Write(day + name + QStringLiteral(".inf"), inf);
    };
    const QString good = write(QStringLiteral("20171211-070000"),
                               "FileName=20171211-070000.mp3\r\nStart=11.12.2017 07:00:00\r\n"
                               "Stop=11.12.2017 08:00:00\r\nDescription=Morning\r\n",
                               true);
    // No sound file beside it: this description is deleted rather than listed.
    const QString orphan =
        write(QStringLiteral("20171211-080000"),
              "FileName=20171211-080000.mp3\r\nStart=11.12.2017 08:00:00\r\n", false);
    // No FileName line: the record stays listed with its 09:00 start, and the description is
    // renamed.
    const QString noName =
        write(QStringLiteral("20171211-090000"), "Start=11.12.2017 09:00:00\r\n", true);
    // An empty FileName: the start comes from the 09:10 in the file's own name.
    const QString emptyName = write(QStringLiteral("20171211-091000"), "FileName=\r\n", true);
    // Damaged: no readable dates, binary noise; the start comes from the sound file's name, so
    // it no longer sorts first.
    const QString damaged = write(QStringLiteral("20171211-063000"),
                                  QByteArray::fromRawData(Damaged, sizeof(Damaged) - 1), true);
    // Upper-case extension, a hidden name and another day's folder are found too.
    root.Write(QStringLiteral("Record/2017/Декабрь/10/.x.mp3"), "s");
    root.Write(QStringLiteral("Record/2017/Декабрь/10/.x.INF"),
               "FileName=.x.mp3\r\nStart=10.12.2017 23:30:00\r\nStop=11.12.2017 00:30:00\r\n"
               "Description=Night\r\n");
    // Unreadable dates and no moment in the name: the start is when the sound was written.
    root.Write(QStringLiteral("Record/news.mp3"), "s");
    root.Write(QStringLiteral("Record/news.inf"), "FileName=news.mp3\r\nStart=12/11/17\r\n");

    TJournalRecList list;
    // This record is gone after loading, so loading replaces the list's contents instead of adding
    // to them.
    list.Add(Rec(At(1, 0), At(2, 0), "stale"));
    const QList<TJournalLoadReport> reports = list.LoadFromFolder(root.Path());
    // Damaged descriptions are put aside, and their sound files stay listed.
    ASSERT_EQ(list.Count(), 6);
    const QList<TJournalRecPtr> records = list.Snapshot();
    EXPECT_EQ(records[0]->Description, QStringLiteral("Night"));
    // Records come back sorted by start: the previous day's "Night", the damaged 06:30, "Morning"
    // at 07:00, then 09:00, 09:10, and "news", whose start is the time the file was written.
    EXPECT_EQ(records[1]->FilePath, root.Path() + day + QStringLiteral("20171211-063000.mp3"));
    EXPECT_EQ(records[1]->Start, At(6, 30));
    // The record points at the renamed description, not at the old name.
    EXPECT_EQ(records[1]->InfFileName, damaged + QStringLiteral(".bad"));
    EXPECT_EQ(records[2]->InfFileName, good);
    EXPECT_EQ(records[2]->Description, QStringLiteral("Morning"));
    EXPECT_EQ(records[3]->Start, At(9, 0));
    EXPECT_EQ(records[4]->Start, At(9, 10));
    EXPECT_EQ(records[5]->FileName, QStringLiteral("news.mp3"));
    EXPECT_GE(records[5]->Start, EncodeDate(2000, 1, 1));

    // The orphan description is deleted and does not appear in the reports either.
    EXPECT_FALSE(QFileInfo::exists(orphan));
    QStringList put;
    for (const TJournalLoadReport& report : reports)
        put.append(report.KeptAs);
    // Both lists are sorted, so report order does not matter; only the set of renamed paths is
    // compared.
    put.sort();
    QStringList expected;
    for (const QString& bad :
         {noName, emptyName, damaged, root.Path() + QStringLiteral("Record/news.inf")}) {
        // Each of the four flawed descriptions now exists only under its ".bad" name.
        EXPECT_FALSE(QFileInfo::exists(bad)) << bad.toStdString();
        EXPECT_TRUE(QFileInfo::exists(bad + QStringLiteral(".bad"))) << bad.toStdString();
        expected.append(bad + QStringLiteral(".bad"));
    }
    expected.sort();
    EXPECT_EQ(put, expected);
    // Renaming a description leaves its sound file in place.
    EXPECT_TRUE(QFileInfo::exists(root.Path() + day + QStringLiteral("20171211-090000.mp3")));

    // A folder that does not exist empties the list without raising.
    list.LoadFromFolder(root.Path() + QStringLiteral("missing/"));
    EXPECT_EQ(list.Count(), 0);
}

// RecordsOfDay picks records by the day their Start falls on. "night" starts late on the day
// before and shows only there. "late" starts at 23:59:59 and ends after midnight, so the following
// day lists nothing.
TEST(JournalList, RecordsOfADayAndItsRows) {
    const avtest::TLocaleGuard locale(Russian);
    TJournalRecList list;
    list.Add(Rec(EncodeDateTime(2017, 12, 10, 23, 30, 0), At(0, 30), "night"));
    list.Add(Rec(At(6, 0), At(6, 0) + 1.0, "whole day"));
    list.Add(Rec(At(23, 59, 59), EncodeDateTime(2017, 12, 12, 0, 0, 1), "late"));
    list.Sort();
    EXPECT_EQ(Descriptions(list.RecordsOfDay(EncodeDate(2017, 12, 10))), (QStringList{"night"}));
    EXPECT_EQ(Descriptions(list.RecordsOfDay(At(15, 0))), (QStringList{"whole day", "late"}));
    EXPECT_TRUE(list.RecordsOfDay(EncodeDate(2017, 12, 12)).isEmpty());

    // After Sort, index 1 is the "whole day" record; its Format and Encoder are joined with " / "
    // in FormatText.
    list.Items(1)->Format = QStringLiteral("MP3 128");
    list.Items(1)->Encoder = QStringLiteral("LAME MP3");
    // Builds one row for each record of the given day, in list order.
    const QList<TJournalRow> rows = JournalRows(list, At(0, 0));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Record, list.Items(1));
    EXPECT_EQ(rows[0].StartText, QStringLiteral("06:00:00"));
    // A stop on the next day still shows only its time of day.
    EXPECT_EQ(rows[0].StopText, QStringLiteral("06:00:00"));
    EXPECT_EQ(rows[0].LengthText, QStringLiteral("00:00:00")); // 24 hours: hours of the day
    EXPECT_EQ(rows[0].Description, QStringLiteral("whole day"));
    EXPECT_EQ(rows[0].FormatText, QStringLiteral("MP3 128 / LAME MP3"));
    // "late" runs from 23:59:59 to 00:00:01, so 2 seconds.
    EXPECT_EQ(rows[1].LengthText, QStringLiteral("00:00:02"));
}

// A row noted within range stays selected (3 of 4 or 5 rows). A negative row, or one at or past
// the end (3 of 3, 7 of 1), falls back to row 0. With no rows the result is -1.
TEST(JournalPage, SelectionAfterRefresh) {
    struct TCase {
        int Noted;
        int Rows;
        int Expected;
    };
    const TCase cases[] = {
        {3, 3, 0}, {3, 4, 3}, {3, 5, 3}, {-1, 5, 0}, {0, 0, -1}, {-1, 0, -1}, {7, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Noted << " of " << c.Rows);
        EXPECT_EQ(RowToSelectAfterRefresh(c.Noted, c.Rows), c.Expected);
    }
}

TEST(JournalPage, HeadingAndDeletionEventText) {
    const avtest::TLocaleGuard locale(Russian);
    // The hour passed in does not matter; only the calendar day shapes the heading.
    const QString heading = JournalHeading(At(15, 0));
    // The long date without its own weekday: the heading names the day once.
    EXPECT_EQ(heading, QStringLiteral("11 декабря 2017 г. / понедельник"));

    TJournalRec rec;
    rec.Start = At(6, 7, 8);
    rec.Stop = At(7, 0);
    rec.Description = QStringLiteral("Новости");
    // The text is the record's range text followed by the wording chosen by the reason key, and
    // the description goes in brackets.
    EXPECT_EQ(
        DeleteEventText(rec, QStringLiteral("DeleteManual")),
        QStringLiteral("Удаление записи: 11.12.2017 06:07:08 - 07:00:00  [Новости] Вручную.."));
    // With no description the bracket part is left out.
    rec.Description.clear();
    EXPECT_EQ(DeleteEventText(rec, QStringLiteral("DeleteAge")),
              QStringLiteral("Удаление записи: 11.12.2017 06:07:08 - 07:00:00  Истекло время "
                             "хранения.."));
}

// Deleters on several threads each take a record out in one hold: none is taken twice, none
// is lost, and the record being played is never taken.
TEST(JournalList, TakeOldestUnderContention) {
    // Records are added newest first, so insertion order is the reverse of start order and the
    // oldest sits at the last index.
    TJournalRecList list;
    constexpr int count = 400;
    for (int i = count - 1; i >= 0; --i)
        list.Add(Rec(At(0, 0) + SecondsToDays(i), At(0, 0) + SecondsToDays(i + 1)));
    const TJournalRecPtr playing = list.Items(count - 1); // the oldest
    // TakeOldest takes nothing that the predicate rejects, so a predicate that rejects all records
    // returns null and removes nothing.
    const TJournalRecPtr first = list.TakeOldest([](const TJournalRec&) { return false; });
    EXPECT_EQ(first, nullptr);

    // One result vector per deleter, so no thread writes into another's vector.
    std::vector<std::vector<TJournalRecPtr>> taken(4);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (auto& mine : taken) {
        // The init-capture hands each thread a pointer to its own vector.
        threads.emplace_back([&, mine = &mine] {
            // Busy-waits until all threads are started, so the deleters and the adder really run
            // at the same time.
            while (!go.load()) {
            }
            // Each deleter stops at the first moment TakeOldest finds nothing it may take.
            while (TJournalRecPtr rec =
                       list.TakeOldest([&](const TJournalRec& r) { return &r != playing.get(); })) {
                mine->push_back(rec);
                list.Sort(); // other operations from other threads meanwhile
                (void)list.FindByTime(rec->Start);
            }
        });
    }
    // Adds 50 half-day records on later days than any initial record while the deleters run.
    threads.emplace_back([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < 50; ++i)
            list.Add(Rec(EncodeDate(2018, 1, 1) + i, EncodeDate(2018, 1, 1) + i + 0.5));
    });
    go = true;
    for (std::thread& t : threads)
        t.join();

    std::set<TJournalRec*> all;
    std::size_t total = 0;
    for (const auto& mine : taken) {
        for (const TJournalRecPtr& rec : mine)
            all.insert(rec.get());
        total += mine.size();
        // Only newer records are added meanwhile, so each deleter sees ascending starts.
        for (std::size_t i = 1; i < mine.size(); ++i)
            EXPECT_LE(mine[i - 1]->Start, mine[i]->Start);
    }
    // Equal only if no record was taken by two deleters.
    EXPECT_EQ(total, all.size());
    EXPECT_EQ(all.count(playing.get()), 0u);
    // Records left in the list plus records taken account for every record added, so none was
    // lost.
    EXPECT_EQ(list.Count() + static_cast<int>(total), count + 50);
    EXPECT_NE(list.IndexOf(playing.get()), -1);
    // Every initial record but the playing one must be taken; the added ones may or may not be,
    // depending on timing.
    EXPECT_GE(total, static_cast<std::size_t>(count - 1));
}

TEST(JournalList, LockIsReentrantForCompoundOperations) {
    TJournalRecList list;
    list.Add(Rec(At(7, 0), At(8, 0), "b"));
    // Holding the list's own lock lets a caller run several calls as one step that other threads
    // cannot interleave with.
    QMutexLocker hold(&list.Lock());
    list.Add(Rec(At(6, 0), At(7, 0), "a")); // would deadlock with a plain mutex
    list.Sort();
    EXPECT_EQ(Descriptions(list.Snapshot()), (QStringList{"a", "b"}));
}
