/*
 * Tests the event log. It covers name and colour lookup for event kinds, and the three-line day
 * file the log writes and reads back. It covers the folder layout by year and localized month
 * name, the split at midnight, and which lists the sink callback is told about. It also covers
 * failure handling and concurrent writers. The fixture fixes the locale to Russian and the clock
 * to a known instant before the settings and log are built, so paths and times are predictable.
 * Its sink records each call under a mutex, because writer threads call it at the same time.
 */
#include "eventlog/EventLog.h"
#include "files/TextFiles.h"
#include "settings/CommonSettings.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace av;

namespace {

class EventLogTest : public ::testing::Test {
protected:
    // Members are built in declaration order, not initializer order. Root therefore exists before
    // MakeSettings uses it, and Settings before Log takes a reference to it; reordering the fields
    // would break this.
    EventLogTest()
        : Locale(QLocale(QLocale::Russian, QLocale::Russia)),
          Clock(EncodeDateTime(2017, 12, 11, 6, 7, 8, 250)), Settings(avtest::MakeSettings(Root)),
          Log(*Settings, [this](TEventList list, const TEventLine& line) {
              // The lock matters in the eight-thread test, where the sink is called from many
              // threads at once.
              std::lock_guard lock(SinkLock);
              Sent.append({list, line});
          }) {}

    avtest::TTempFolder Root;
    avtest::TLocaleGuard Locale;
    TScopedTestClock Clock;
    std::unique_ptr<TSettings> Settings;
    std::mutex SinkLock;
    // Each sink call in order, paired with the list it was addressed to; tests count and inspect
    // these.
    QList<std::pair<TEventList, TEventLine>> Sent;
    TEventLog Log;
};

} // namespace

TEST(EventKind, NamesAndColours) {
    // None has no name, and casting 10 shows that a value outside the kinds also gives an empty
    // name.
    EXPECT_EQ(EventKindName(TEventKind::None), QString());
    EXPECT_EQ(EventKindName(TEventKind::ProgStart), QStringLiteral("ProgStart"));
    EXPECT_EQ(EventKindName(TEventKind::Info), QStringLiteral("Info"));
    EXPECT_EQ(EventKindName(static_cast<TEventKind>(10)), QString());
    // Lookup by name ignores case; a name that is not a kind, such as Warning, gives None.
    EXPECT_EQ(EventKindFromName(QStringLiteral("blockstop")), TEventKind::BlockStop);
    EXPECT_EQ(EventKindFromName(QStringLiteral("FILEDELETE")), TEventKind::FileDelete);
    EXPECT_EQ(EventKindFromName(QStringLiteral("Warning")), TEventKind::None);
    // The colours are compared as plain numbers; a kind without a colour, such as None, gives 0.
    EXPECT_EQ(EventKindColor(TEventKind::Error), 0xFF8888u);
    EXPECT_EQ(EventKindColor(TEventKind::FileDelete), 0xFFE1C8u);
    EXPECT_EQ(EventKindColor(TEventKind::None), 0u);
}

TEST_F(EventLogTest, DayFileHoldsThreeLinesPerEventAndReadsBack) {
    // The CR LF inside the text is written as a single space, so a message cannot break the
    // three-line layout.
    Log.WriteEvent(TEventKind::BlockStart, QStringLiteral("Начало записи\r\nблок=1"), false);
    // 61 seconds after 06:07:08.250 gives 06:08:09; times are written to whole seconds.
    Clock->AdvanceSeconds(61);
    Log.WriteEvent(TEventKind::Error, QStringLiteral("a=b=c"), true);

    const QString file = Log.LogFileOf(Clock->Now());
    // Layout: TxtLog, the year, the month name in the current locale (Russian here), then
    // YYYYMMDD.log.
    EXPECT_EQ(file, Settings->StorageFolder() + QStringLiteral("TxtLog/2017/Декабрь/20171211.log"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("MessTime=06:07:08\r\nMessType=BlockStart\r\n"
                             "MessText=Начало записи блок=1\r\n"
                             "MessTime=06:08:09\r\nMessType=Error\r\nMessText=a=b=c\r\n"));

    // Reading back splits each line at its first '=', so the text a=b=c stays whole.
    const TEventLogContents read = ReadEventLog(file);
    EXPECT_TRUE(read.Error.isEmpty());
    ASSERT_EQ(read.Lines.size(), 2);
    EXPECT_EQ(read.Lines[0].Kind, TEventKind::BlockStart);
    EXPECT_EQ(read.Lines[0].Text, QStringLiteral("Начало записи блок=1"));
    EXPECT_EQ(TimeText(read.Lines[0].Time), QStringLiteral("06:07:08"));
    EXPECT_EQ(read.Lines[1].Kind, TEventKind::Error);
    EXPECT_EQ(read.Lines[1].Text, QStringLiteral("a=b=c"));
    EXPECT_EQ(TimeText(read.Lines[1].Time), QStringLiteral("06:08:09"));
}

TEST_F(EventLogTest, ReadingDamagedOrMissingFiles) {
    const QString file = Root.Write(
        QStringLiteral("day.log"),
        "MessTime=10:00:00\r\nMessType=ProgStart\r\nMessText=first\r\n"
        "MessTime=10:00:05\r\nMessType=SignalOut\r\n"      // no MessText: the previous text
        "garbage line\nmesstype=Unknown\nMessText=third\n" // LF only, lower-case key, no time
        "MessTime=not a time\r\nMessType=Info\r\nMessText=never read\r\n");
    // The garbage block adds no event of its own: two events come back, and the unparsable time
    // sets Error.
    const TEventLogContents read = ReadEventLog(file);
    EXPECT_FALSE(read.Error.isEmpty());
    ASSERT_EQ(read.Lines.size(), 2) << "the events before the bad time stay";
    EXPECT_EQ(read.Lines[0].Text, QStringLiteral("first"));
    EXPECT_EQ(read.Lines[1].Kind, TEventKind::SignalOut);
    EXPECT_EQ(read.Lines[1].Text, QStringLiteral("first"));
    EXPECT_EQ(TimeText(read.Lines[1].Time), QStringLiteral("10:00:05"));

    const QString tail =
        Root.Write(QStringLiteral("tail.log"), "MessTime=10:00:00\nMessType=Bogus\nMessText=x\n");
    const TEventLogContents unknown = ReadEventLog(tail);
    ASSERT_EQ(unknown.Lines.size(), 1);
    EXPECT_EQ(unknown.Lines[0].Kind, TEventKind::None);

    // A missing file is not an error: no lines and an empty Error.
    const TEventLogContents missing = ReadEventLog(Root.Path() + QStringLiteral("none.log"));
    EXPECT_TRUE(missing.Lines.isEmpty());
    EXPECT_TRUE(missing.Error.isEmpty());
}

TEST_F(EventLogTest, EventsAroundMidnightLandInTwoFiles) {
    // The first write is 100 ms before midnight. After 200 ms the clock is 100 ms into the next
    // day, month and year, so the second event lands in a new year folder under a new month name.
    Clock->Set(EncodeDateTime(2017, 12, 31, 23, 59, 59, 900));
    Log.WriteEvent(TEventKind::Info, QStringLiteral("old year"), false);
    Clock->AdvanceMs(200);
    Log.WriteEvent(TEventKind::Info, QStringLiteral("new year"), false);
    const QString storage = Settings->StorageFolder();
    const auto first = ReadEventLog(storage + QStringLiteral("TxtLog/2017/Декабрь/20171231.log"));
    const auto second = ReadEventLog(storage + QStringLiteral("TxtLog/2018/Январь/20180101.log"));
    ASSERT_EQ(first.Lines.size(), 1);
    ASSERT_EQ(second.Lines.size(), 1);
    EXPECT_EQ(first.Lines[0].Text, QStringLiteral("old year"));
    EXPECT_EQ(second.Lines[0].Text, QStringLiteral("new year"));
}

TEST_F(EventLogTest, LinesGoToTheJournalListOnlyForTheShownDay) {
    Log.SetJournalDate(EncodeDate(2017, 12, 10));
    Log.WriteEvent(TEventKind::SignalOut, QStringLiteral("lost"), true);
    // This journal date carries a time of 01:00 yet matches the log's day at 06:07, so only the
    // day part is compared.
    Log.SetJournalDate(EncodeDateTime(2017, 12, 11, 1, 0, 0));
    Log.WriteEvent(TEventKind::SignalIn, QStringLiteral("found"), true);
    // Three calls in all. The first event goes only to Live, because the journal shows another
    // day; the second goes to History and then to Live.
    ASSERT_EQ(Sent.size(), 3);
    EXPECT_EQ(Sent[0].first, TEventList::Live);
    EXPECT_TRUE(Sent[0].second.ShowDialog);
    EXPECT_EQ(Sent[1].first, TEventList::History);
    EXPECT_FALSE(Sent[1].second.ShowDialog) << "the journal list never asks for a dialog";
    EXPECT_EQ(Sent[1].second.Text, QStringLiteral("found"));
    EXPECT_EQ(Sent[2].first, TEventList::Live);
}

TEST_F(EventLogTest, FolderFailureStillShowsWriteFailureRaises) {
    // The storage folder's place is taken by a file: the event is only shown.
    Settings->SetStorageFolder(Root.Write(QStringLiteral("blocker"), "x"));
    EXPECT_NO_THROW(
        Log.WriteEvent(TEventKind::Error, QStringLiteral("UnableCreateLogFolder"), true));
    ASSERT_EQ(Sent.size(), 1);

    // The day file's place is taken by a folder: the write fails and nothing is shown.
    Settings->SetStorageFolder(Root.Path() + QStringLiteral("store"));
    // mkpath on the day file's own path puts a folder there, so the file cannot be opened.
    // WriteEvent then raises without calling the sink, and Sent stays at 1.
    QDir().mkpath(Log.LogFileOf(Clock->Now()));
    EXPECT_THROW(Log.WriteEvent(TEventKind::Info, QStringLiteral("lost"), false), EInOutError);
    EXPECT_EQ(Sent.size(), 1);
}

TEST_F(EventLogTest, EightThreadsKeepEveryEventWhole) {
    constexpr int Threads = 8;
    constexpr int PerThread = 1000;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < PerThread; ++i) {
                // Kinds 1 to 9 cycle with thread and index, and each text ends in the kind's
                // number so the check below can pair type lines with text lines.
                const auto kind = static_cast<TEventKind>(1 + (t + i) % 9);
                Log.WriteEvent(kind, QStringLiteral("%1/%2/%3").arg(t).arg(i).arg(int(kind)),
                               false);
            }
        });
    }
    for (auto& w : writers)
        w.join();

    const QStringList lines = ReadTextLines(Log.LogFileOf(Clock->Now()));
    // Three lines per event; if two writers interleaved inside one event, the per-triple checks
    // below would fail.
    ASSERT_EQ(lines.size(), Threads * PerThread * 3);
    for (qsizetype i = 0; i < lines.size(); i += 3) {
        ASSERT_TRUE(lines[i].startsWith(QStringLiteral("MessTime="))) << i;
        ASSERT_TRUE(lines[i + 1].startsWith(QStringLiteral("MessType="))) << i;
        ASSERT_TRUE(lines[i + 2].startsWith(QStringLiteral("MessText="))) << i;
        // The type line belongs to the text line after it.
        const auto kind = EventKindFromName(lines[i + 1].mid(9));
        // mid(9) skips "MessType="; section(u'/', 2) takes the third field of "t/i/kind".
        ASSERT_EQ(lines[i + 2].section(u'/', 2).toInt(), static_cast<int>(kind)) << i;
    }
    const TEventLogContents read = ReadEventLog(Log.LogFileOf(Clock->Now()));
    ASSERT_EQ(read.Lines.size(), Threads * PerThread);
    QSet<QString> seen;
    for (const TEventLine& line : read.Lines)
        seen.insert(line.Text);
    // Each text is unique per thread and index, so 8000 distinct texts mean no event was lost or
    // duplicated.
    EXPECT_EQ(seen.size(), Threads * PerThread);
    EXPECT_EQ(Sent.size(), Threads * PerThread);
}
