/*
 * Tests the journal page of the main window. The fixture runs under a Russian locale with a test
 * clock at noon on Monday, 14 December 2026. A scripted prompter answers every question with
 * NoButton unless a test sets Answers, and it records each question's text and kind. The error
 * reporter collects messages in FErrors instead of showing them. Records are built either only in
 * the in-memory list (Listed) or as files on disk (Stored), which LoadJournal picks up.
 * RefreshJournal then fills FileView with the shown day's records and HistLogView with that day's
 * events.
 */
#include "MainWindowFixture.h"
#include "language/Lang.h"

#include "app/Prompt.h"
#include "eventlog/EventLog.h"
#include "journal/JournalRows.h"
#include "journal/JournalRecList.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "ui/events/EventListView.h"
#include "ui/journal/JournalDateDialog.h"
#include "ui/journal/JournalPageController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <thread>

using namespace av;

namespace {

// Answers questions without a person and keeps what was asked.
const TDateTime Day = EncodeDate(2026, 12, 14); // a Monday

// Adds a time of day to a day value, so At(Day, 10, 30, 15) is 10:30:15 on Day.
TDateTime At(TDateTime day, int hour, int minute, int second = 0) {
    return day + EncodeTime(hour, minute, second);
}

class JournalPageTest : public TMainWindowTest {
protected:
    // The prompter's raw pointer is kept after the window takes ownership, so tests can set
    // Answers and read Texts and Kinds; it lives as long as the window does.
    void SetUp() override {
        TMainWindowTest::SetUp();
        auto prompter = std::make_unique<avtest::TScriptedPrompter>(TMsgButton::NoButton);
        FPrompter = prompter.get();
        FWindow->SetPrompter(std::move(prompter));
        // The window's own page over its own journal list.
        FPage = FWindow->JournalPage();
        FJournalList = &FWindow->Journal();
        FPage->SetErrorReporter([this](const QString& message) { FErrors.append(message); });
    }

    // A record in the list only.
    TJournalRecPtr Listed(TDateTime start, TDateTime stop, const QString& name = {}) {
        // Sorting after each Add keeps the list in start order, so rows follow time whatever order
        // the tests add them in. Encoder and Format are fixed so column 4 reads "128 kbps / Lame".
        // No file is written, so LoadJournal drops such a record (see
        // LoadJournalPicksUpTheRecordsOfEveryDay).
        auto record = std::make_shared<TJournalRec>();
        record->Start = start;
        record->Stop = stop;
        record->Description = name;
        record->Encoder = QStringLiteral("Lame");
        record->Format = QStringLiteral("128 kbps");
        (*FJournalList).Add(record);
        (*FJournalList).Sort();
        return record;
    }

    // A stored record: a sound file in its day folder and its description file beside it.
    TJournalRec Stored(TDateTime start, TDateTime stop, const QString& name) {
        // The sound file is named from the start time with "nn" as minutes, so 09:00 on Day gives
        // "20261214-090000.mp3". A three-byte stub is written beside the description file. The
        // returned value is a copy, not the list's entry.
        const QString folder = FWindow->Settings().RecordFolder(start);
        TJournalRec record;
        record.FileName =
            FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), start) + QStringLiteral(".mp3");
        record.FilePath = folder + record.FileName;
        record.Start = start;
        record.Stop = stop;
        record.Description = name;
        record.Encoder = QStringLiteral("Lame");
        record.Format = QStringLiteral("128 kbps");
        QDir().mkpath(folder);
        QFile sound(record.FilePath);
        EXPECT_TRUE(sound.open(QIODevice::WriteOnly));
        sound.write("ID3");
        sound.close();
        record.SaveToFile(InfFileNameOf(record.FilePath));
        return record;
    }

    QTreeWidget* FileView() const { return Find<QTreeWidget>(QStringLiteral("FileView")); }
    QTreeWidget* HistLogView() const { return Find<QTreeWidget>(QStringLiteral("HistLogView")); }
    void Click(const char* name) const {
        Find<QAbstractButton>(QString::fromLatin1(name))->click();
    }

    // Texts of one FileView column, top row first.
    QStringList Column(int column) const {
        QStringList texts;
        for (int i = 0; i < FileView()->topLevelItemCount(); ++i)
            texts.append(FileView()->topLevelItem(i)->text(column));
        return texts;
    }
    QList<int> SelectedRows() const {
        QList<int> rows;
        for (int i = 0; i < FileView()->topLevelItemCount(); ++i)
            if (FileView()->topLevelItem(i)->isSelected())
                rows.append(i);
        return rows;
    }
    // Replaces the whole selection with the given rows; each index must exist.
    void Select(std::initializer_list<int> rows) const {
        FileView()->clearSelection();
        for (const int row : rows)
            FileView()->topLevelItem(row)->setSelected(true);
    }
    // The texts of HistLogView, top line first.
    QStringList HistoryTexts() const {
        QStringList texts;
        for (int i = 0; i < HistLogView()->topLevelItemCount(); ++i)
            texts.append(HistLogView()->topLevelItem(i)->text(2));
        return texts;
    }
    void WriteEventAt(TDateTime moment, TEventKind kind, const QString& text) {
        // The clock is moved first because the written event takes its time from it; the clock
        // stays at this moment afterwards.
        FClock->Set(moment);
        FWindow->EventLog().WriteEvent(kind, text, false);
    }
    QList<TEventLine> DayFile(TDateTime day) const {
        // Reads the day's log file straight from disk, bypassing HistLogView.
        return ReadEventLog(FWindow->EventLog().LogFileOf(day)).Lines;
    }

    avtest::TLocaleGuard FRussian{QLocale(QLocale::Russian, QLocale::Russia)};
    TScopedTestClock FClock{At(Day, 12, 0)};
    TJournalRecList* FJournalList = nullptr;
    avtest::TScriptedPrompter* FPrompter = nullptr;
    TJournalPageController* FPage = nullptr;
    QStringList FErrors;
};

} // namespace

TEST_F(JournalPageTest, StartsOnTodayAndTellsTheEventLog) {
    // The page starts at the clock's full moment, time of day included, while the event log is
    // given only the bare date.
    EXPECT_EQ(FPage->JournalDate(), At(Day, 12, 0));
    EXPECT_EQ(FWindow->EventLog().JournalDate(), Day);
}

// Of the five records, only those starting on Day are shown. The one begun the day before and the
// one starting tomorrow are left out, while the 23:30 record running past midnight stays. Column 2
// is the length: 10:00 to 10:30:15 gives "00:30:15", 23:30 to 00:30 gives "01:00:00", and a length
// of exactly one day reads "00:00:00".
TEST_F(JournalPageTest, ShowsTheRecordsOfTheDayWithTheirColumnsAndStripes) {
    Listed(At(Day, 10, 0), At(Day, 10, 30, 15), QStringLiteral("Новости"));
    Listed(At(Day - 1, 23, 30), At(Day, 0, 30), QStringLiteral("Вчера")); // listed on its start day
    Listed(At(Day, 23, 30), At(Day + 1, 0, 30), QStringLiteral("Полночь"));
    Listed(At(Day, 8, 0), At(Day + 1, 8, 0)); // exactly 24 hours
    Listed(At(Day + 1, 9, 0), At(Day + 1, 10, 0), QStringLiteral("Завтра"));
    FPage->RefreshJournal();

    EXPECT_EQ(Find<QLabel>(QStringLiteral("Label_JournalDate"))->text(),
              QStringLiteral("14 декабря 2026 г. / понедельник"));
    EXPECT_EQ(Column(0), (QStringList{"08:00:00", "10:00:00", "23:30:00"}));
    EXPECT_EQ(Column(1), (QStringList{"08:00:00", "10:30:15", "00:30:00"}));
    EXPECT_EQ(Column(2), (QStringList{"00:00:00", "00:30:15", "01:00:00"}));
    EXPECT_EQ(Column(3), (QStringList{"", "Новости", "Полночь"}));
    EXPECT_EQ(Column(4), QStringList(3, QStringLiteral("128 kbps / Lame")));

    // Rows alternate: odd rows (the second here) get a light grey background on all five columns,
    // and even rows keep no brush.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column) {
            const QBrush brush = FileView()->topLevelItem(row)->background(column);
            if (row % 2 == 1)
                EXPECT_EQ(brush.color(), QColor(0xEE, 0xEE, 0xEE)) << row << "," << column;
            else
                EXPECT_EQ(brush.style(), Qt::NoBrush) << row << "," << column;
        }

    // Each row carries its record.
    const QList<TJournalRecPtr> day = (*FJournalList).RecordsOfDay(Day);
    // Each row's record is the same shared pointer that RecordsOfDay returns, in the same order.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(TJournalPageController::RecordOf(FileView()->topLevelItem(row)), day[row]);
}

TEST_F(JournalPageTest, DayButtonsMoveTheShownDay) {
    Listed(At(Day - 1, 9, 0), At(Day - 1, 10, 0), QStringLiteral("Вчера"));
    Listed(At(Day, 9, 0), At(Day, 10, 0), QStringLiteral("Сегодня"));
    Listed(At(Day + 1, 9, 0), At(Day + 1, 10, 0), QStringLiteral("Завтра"));
    FPage->RefreshJournal();
    EXPECT_EQ(Column(3), QStringList{QStringLiteral("Сегодня")});

    // The steps start from Day: back one day, forward to Day, forward to Day + 1. Each click must
    // also move the event log's date and select the first row.
    const struct {
        const char* Button;
        TDateTime ShownDay;
        const char* Name;
    } steps[] = {
        {"Button_PrevDay", Day - 1, "Вчера"},
        {"Button_NextDay", Day, "Сегодня"},
        {"Button_NextDay", Day + 1, "Завтра"},
    };
    // The steps run in order, each moving from where the previous one left off.
    for (const auto& step : steps) {
        Click(step.Button);
        EXPECT_EQ(DateOf(FPage->JournalDate()), step.ShownDay) << step.Button;
        EXPECT_EQ(FWindow->EventLog().JournalDate(), step.ShownDay) << step.Button;
        EXPECT_EQ(Column(3), QStringList{QString::fromUtf8(step.Name)}) << step.Button;
        EXPECT_EQ(SelectedRows(), QList<int>{0}) << step.Button;
    }
    EXPECT_EQ(Find<QLabel>(QStringLiteral("Label_JournalDate"))->text(),
              QStringLiteral("15 декабря 2026 г. / вторник"));

    // A day without records: nothing listed, nothing selected.
    Click("Button_NextDay");
    EXPECT_EQ(FileView()->topLevelItemCount(), 0);
    EXPECT_TRUE(FileView()->selectedItems().isEmpty());
}

// HistLogView lists the newest event first, with its time in column 1 and its kind readable by
// EventKindOfLine.
TEST_F(JournalPageTest, HistLogViewShowsTheEventsOfTheShownDay) {
    WriteEventAt(At(Day - 1, 8, 0), TEventKind::ProgStart, QStringLiteral("вчера один"));
    WriteEventAt(At(Day, 8, 0), TEventKind::ProgStart, QStringLiteral("сегодня один"));
    WriteEventAt(At(Day, 9, 30), TEventKind::Error, QStringLiteral("сегодня два"));
    FPage->RefreshJournal();
    EXPECT_EQ(HistoryTexts(), (QStringList{"сегодня два", "сегодня один"}));
    EXPECT_EQ(HistLogView()->topLevelItem(0)->text(1), QStringLiteral("09:30:00"));
    EXPECT_EQ(EventKindOfLine(HistLogView(), 0), TEventKind::Error);

    Click("Button_PrevDay"); // a day without records still loads its events
    EXPECT_EQ(FileView()->topLevelItemCount(), 0);
    EXPECT_EQ(HistoryTexts(), QStringList{QStringLiteral("вчера один")});

    // Day - 2 has no log file at all: the view is cleared and, unlike a damaged file, nothing is
    // reported.
    Click("Button_PrevDay"); // no log file: the list is emptied
    EXPECT_TRUE(HistoryTexts().isEmpty());
    EXPECT_TRUE(FErrors.isEmpty());
}

// The third event's time cannot be parsed. Only "first" is shown, and exactly one error is
// reported for the file.
TEST_F(JournalPageTest, AnUnreadableDayFileIsReported) {
    const QString path = FWindow->EventLog().LogFileOf(Day);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An event is added when the next one begins, so the reading stops with "second" pending.
    file.write("MessTime=08:00:00\r\nMessType=ProgStart\r\nMessText=first\r\n"
               "MessTime=08:01:00\r\nMessType=Info\r\nMessText=second\r\n"
               "MessTime=never\r\nMessType=Info\r\nMessText=third\r\n");
    file.close();
    FPage->RefreshJournal();
    EXPECT_EQ(HistoryTexts(), QStringList{QStringLiteral("first")});
    EXPECT_EQ(FErrors.size(), 1);
}

// Each case selects rows among five, removes records from index Remaining onward, and refreshes.
// The noted row is the top selected one. It is selected again if its index still exists; otherwise
// the first row is selected, and with no rows nothing is. For example, with {1, 3} selected and
// five rows left, only row 1 stays selected.
TEST_F(JournalPageTest, RefreshKeepsTheNotedRowWhileItExists) {
    const struct {
        QList<int> Selected; // before the refresh
        int Remaining;       // rows after it
        QList<int> Expected;
    } cases[] = {
        {{3}, 3, {0}},    // the fourth row is gone: the first
        {{3}, 4, {3}},    // still there
        {{3}, 5, {3}},    //
        {{1, 3}, 5, {1}}, // the top selected row is the noted one
        {{}, 5, {0}},     // nothing selected: the first
        {{}, 0, {}},      // no rows, no selection
    };
    // The list is cleared and the five records (08:00 to 12:00) are rebuilt for every case, so the
    // cases do not affect one another.
    for (const auto& c : cases) {
        (*FJournalList).Clear();
        QList<TJournalRecPtr> records;
        for (int i = 0; i < 5; ++i)
            records.append(Listed(At(Day, 8 + i, 0), At(Day, 8 + i, 30)));
        FPage->RefreshJournal();
        FileView()->clearSelection();
        for (const int row : c.Selected)
            FileView()->topLevelItem(row)->setSelected(true);
        for (int i = c.Remaining; i < 5; ++i)
            (*FJournalList).Remove(records[i].get());
        FPage->RefreshJournal();
        EXPECT_EQ(FileView()->topLevelItemCount(), c.Remaining);
        EXPECT_EQ(SelectedRows(), c.Expected) << c.Selected.size() << " " << c.Remaining;
    }
}

// Records start one minute apart from 00:00. The test relies on minute 94 of hour 0 giving
// 01:34:00 for the last row.
TEST_F(JournalPageTest, ManyRowsAreAllListed) {
    for (int i = 0; i < 95; ++i)
        Listed(At(Day, 0, i, 0), At(Day, 0, i, 30));
    FPage->RefreshJournal();
    EXPECT_EQ(FileView()->topLevelItemCount(), 95);
    EXPECT_EQ(FileView()->topLevelItem(94)->text(0), QStringLiteral("01:34:00"));
}

// The zero-delay timer can only fire while the outer RefreshJournal processes events, so posted
// being true shows that the nested refresh was asked during the fill. The result has 31 rows, with
// the 23:00 record last, so the asked refresh ran after the fill rather than being lost or cutting
// it short.
TEST_F(JournalPageTest, ARefreshAskedWhileFillingRunsAfterIt) {
    for (int i = 0; i < 30; ++i)
        Listed(At(Day, 1, i), At(Day, 1, i, 30));
    // An event handled while the rows fill adds a record and asks for a refresh, as a
    // finishing job does.
    bool posted = false;
    QTimer::singleShot(0, FPage, [&] {
        posted = true;
        Listed(At(Day, 23, 0), At(Day, 23, 30), QStringLiteral("Новая"));
        FPage->RefreshJournal();
    });
    FPage->RefreshJournal();
    EXPECT_TRUE(posted);
    EXPECT_EQ(FileView()->topLevelItemCount(), 31);
    EXPECT_EQ(Column(3).last(), QStringLiteral("Новая"));
}

// Called from a worker thread, RefreshJournal does not touch the view. The row appears only when
// processEvents runs on the main thread, so the refresh must have been queued there.
TEST_F(JournalPageTest, ARefreshFromAWorkerRunsOnTheMainThread) {
    FPage->RefreshJournal();
    std::thread worker([this] {
        Listed(At(Day, 14, 0), At(Day, 15, 0), QStringLiteral("Готово"));
        FPage->RefreshJournal();
    });
    worker.join();
    EXPECT_EQ(FileView()->topLevelItemCount(), 0); // not filled from the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(Column(3), QStringList{QStringLiteral("Готово")});
}

// Rows 0 and 2 are deleted by the Delete key after one Question prompt answered Yes. The clock is
// moved to 14:00 first so both FileDelete events go into Day's log file. Both the sound and the
// description file of each chosen record are removed, the middle record survives as the only row
// and is selected, and the view shows the two events in reverse of file order.
TEST_F(JournalPageTest, DeletingAsksThenRemovesFilesAndWritesEvents) {
    const TJournalRec first = Stored(At(Day, 9, 0), At(Day, 9, 30), QStringLiteral("Утро"));
    const TJournalRec second = Stored(At(Day, 10, 0), At(Day, 11, 0), QString());
    const TJournalRec third = Stored(At(Day, 12, 0), At(Day, 13, 0), QStringLiteral("Обед"));
    FPage->LoadJournal();
    FPage->RefreshJournal();
    ASSERT_EQ(FileView()->topLevelItemCount(), 3);

    Select({0, 2});
    FPrompter->Answers = {TMsgButton::Yes};
    FClock->Set(At(Day, 14, 0));
    QTest::keyClick(FileView(), Qt::Key_Delete);

    EXPECT_EQ(FPrompter->Texts, QStringList{QStringLiteral(
                                    "Удалить выбранные записи без возможности восстановления?")});
    EXPECT_EQ(FPrompter->Kinds, QList<TMsgKind>{TMsgKind::Question});
    for (const TJournalRec* gone : {&first, &third}) {
        EXPECT_FALSE(QFile::exists(gone->FilePath)) << gone->FilePath.toStdString();
        EXPECT_FALSE(QFile::exists(gone->InfFileName)) << gone->InfFileName.toStdString();
    }
    EXPECT_TRUE(QFile::exists(second.FilePath));
    EXPECT_TRUE(QFile::exists(second.InfFileName));
    ASSERT_EQ((*FJournalList).Count(), 1);
    EXPECT_EQ((*FJournalList).Items(0)->FilePath, second.FilePath);
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("10:00:00")});
    EXPECT_EQ(SelectedRows(), QList<int>{0});

    const QList<TEventLine> events = DayFile(Day);
    ASSERT_EQ(events.size(), 2);
    for (const TEventLine& event : events)
        EXPECT_EQ(event.Kind, TEventKind::FileDelete);
    EXPECT_EQ(events[0].Text,
              QStringLiteral("Удаление записи: 14.12.2026 09:00:00 - 09:30:00  [Утро] Вручную.."));
    EXPECT_EQ(events[1].Text, DeleteEventText(third, QStringLiteral("DeleteManual")));
    // The refresh after deleting reloads the day's events.
    EXPECT_EQ(HistoryTexts(), (QStringList{events[1].Text, events[0].Text}));
}

// Both No and a dismissed prompt (NoButton) keep the files, the list entry and the row, and write
// no event. Each round asks once, so there are two questions in total.
TEST_F(JournalPageTest, AnythingButYesKeepsTheRecords) {
    const TJournalRec kept = Stored(At(Day, 9, 0), At(Day, 9, 30), QStringLiteral("Утро"));
    FPage->LoadJournal();
    FPage->RefreshJournal();
    for (const TMsgButton answer : {TMsgButton::No, TMsgButton::NoButton}) {
        Select({0});
        FPrompter->Answers = {answer};
        Click("Button_DeleteRecord");
        EXPECT_TRUE(QFile::exists(kept.FilePath));
        EXPECT_TRUE(QFile::exists(kept.InfFileName));
        EXPECT_EQ((*FJournalList).Count(), 1);
        EXPECT_EQ(FileView()->topLevelItemCount(), 1);
    }
    EXPECT_EQ(FPrompter->Texts.size(), 2);
    EXPECT_TRUE(DayFile(Day).isEmpty());

    // Nothing selected: not even asked.
    FileView()->clearSelection();
    // With nothing selected, the delete button does not ask at all, so the question count stays at
    // two.
    Click("Button_DeleteRecord");
    EXPECT_EQ(FPrompter->Texts.size(), 2);
}

// The playing-record source returns the first list entry. With both rows chosen and Yes given,
// only the other record is deleted and only one event is written.
TEST_F(JournalPageTest, DeletingSkipsThePlayingRecord) {
    const TJournalRec played = Stored(At(Day, 9, 0), At(Day, 9, 30), QStringLiteral("Эфир"));
    const TJournalRec other = Stored(At(Day, 10, 0), At(Day, 10, 30), QStringLiteral("Другая"));
    FPage->LoadJournal();
    const TJournalRec* playing = (*FJournalList).Items(0).get();
    FPage->SetPlayingRecordSource([playing] { return playing; });
    FPage->RefreshJournal();

    Select({0, 1});
    FPrompter->Answers = {TMsgButton::Yes};
    Click("Button_DeleteRecord");
    EXPECT_TRUE(QFile::exists(played.FilePath));
    EXPECT_FALSE(QFile::exists(other.FilePath));
    EXPECT_EQ(Column(3), QStringList{QStringLiteral("Эфир")});
    EXPECT_EQ(DayFile(Day).size(), 1);
}

// LoadJournal reads every day folder under storage: tomorrow, forty days back, and two today. A
// description without its sound file is dropped and its file deleted, and the list-only record is
// discarded, leaving 4. Today's rows come out by start time (06:00 before 18:00), whatever order
// they were stored in.
TEST_F(JournalPageTest, LoadJournalPicksUpTheRecordsOfEveryDay) {
    Stored(At(Day + 1, 7, 0), At(Day + 1, 8, 0), QStringLiteral("Завтра"));
    Stored(At(Day - 40, 7, 0), At(Day - 40, 8, 0), QStringLiteral("Ноябрь"));
    Stored(At(Day, 18, 0), At(Day, 19, 0), QStringLiteral("Вечер"));
    Stored(At(Day, 6, 0), At(Day, 7, 0), QStringLiteral("Утро"));
    const TJournalRec orphan = Stored(At(Day, 5, 0), At(Day, 6, 0), QStringLiteral("Сирота"));
    QFile::remove(orphan.FilePath);
    Listed(At(Day, 4, 0), At(Day, 5, 0), QStringLiteral("Только в списке"));

    FPage->LoadJournal();
    EXPECT_EQ((*FJournalList).Count(), 4);
    EXPECT_FALSE(QFile::exists(orphan.InfFileName));
    FPage->RefreshJournal();
    EXPECT_EQ(Column(3), (QStringList{"Утро", "Вечер"}));
    FPage->SetJournalDate(Day + 1);
    EXPECT_EQ(Column(3), QStringList{QStringLiteral("Завтра")});
    FPage->SetJournalDate(Day - 40);
    EXPECT_EQ(Column(3), QStringList{QStringLiteral("Ноябрь")});

    // Another storage folder: the journal follows it, the old files stay.
    avtest::TTempFolder other;
    // After the storage folder changes, loading finds no records there, and the old data folder is
    // left on disk.
    FWindow->Settings().SetStorageFolder(other.Path());
    FPage->LoadJournal();
    EXPECT_EQ((*FJournalList).Count(), 0);
    FPage->RefreshJournal();
    EXPECT_EQ(FileView()->topLevelItemCount(), 0);
    EXPECT_TRUE(QDir(Data.Path()).exists());
}

// Return, keypad Enter and a double-click each click Button_Play, giving three clicks. The listed
// record has no file path, so each attempt shows FileNotFound with an empty path.
TEST_F(JournalPageTest, EnterAndDoubleClickAskThePlayer) {
    Listed(At(Day, 9, 0), At(Day, 9, 30));
    FPage->RefreshJournal();
    QSignalSpy play(Find<QAbstractButton>(QStringLiteral("Button_Play")),
                    &QAbstractButton::clicked);
    QTest::keyClick(FileView(), Qt::Key_Return);
    QTest::keyClick(FileView(), Qt::Key_Enter, Qt::KeypadModifier);
    Q_EMIT FileView()->itemDoubleClicked(FileView()->topLevelItem(0), 0);
    EXPECT_EQ(play.count(), 3);
    // The listed record has no sound file: each attempt warns instead of playing.
    EXPECT_EQ(FPrompter->Texts,
              QStringList(3, LangFormat(QStringLiteral("FileNotFound"), {QString()})));
}

TEST_F(JournalPageTest, PickedDatesAreShownCancelChangesNothing) {
    Listed(At(Day + 3, 9, 0), At(Day + 3, 9, 30), QStringLiteral("Четверг"));
    QList<QDate> offered;
    std::optional<QDate> answer = ToQDate(Day + 3);
    // The picker stub records the date offered to it and returns answer; an empty optional stands
    // for Cancel.
    FPage->SetDatePicker([&](QDate shown) {
        offered.append(shown);
        return answer;
    });

    // The first pick offers Day and returns Day + 3, so the shown day and its rows move there.
    Click("Button_SelectDate");
    EXPECT_EQ(FPage->JournalDate(), Day + 3);
    EXPECT_EQ(Column(3), QStringList{QStringLiteral("Четверг")});

    // The heading label also opens the picker, and this time it offers the current date, Day + 3.
    // The empty answer leaves the date as it was.
    answer.reset();
    QLabel* heading = Find<QLabel>(QStringLiteral("Label_JournalDate"));
    QTest::mouseClick(heading, Qt::LeftButton);
    EXPECT_EQ(FPage->JournalDate(), Day + 3);
    EXPECT_EQ(offered, (QList<QDate>{ToQDate(Day), ToQDate(Day + 3)}));
}

TEST_F(JournalPageTest, TheCalendarDialogPicksADay) {
    FWindow->show();
    QAbstractButton* button = Find<QAbstractButton>(QStringLiteral("Button_SelectDate"));
    bool checked = false;
    // The dialog runs modally: look at it and answer from the event loop.
    const auto answer = [&](bool ok) {
        QTimer::singleShot(0, [&, ok] {
            auto* dialog = qobject_cast<TJournalDateDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (ok) {
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбрать дату"));
                EXPECT_EQ(dialog->SelectedDate(), QDate(2026, 12, 14));
                QCalendarWidget* calendar = dialog->Calendar();
                EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
                for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
                    EXPECT_EQ(calendar->weekdayTextFormat(day).foreground().color(),
                              QColor(Qt::red));
                EXPECT_EQ(dialog->OkButton()->text(), QStringLiteral("OK"));
                EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("Отмена"));
                // The dialog opens right below the button's lower-left corner, in global
                // coordinates.
                EXPECT_EQ(dialog->pos(), button->mapToGlobal(QPoint(0, button->height())));
                checked = true;
                // Picking 2 November 2026 and pressing OK sets the page to that date with no time
                // part.
                calendar->setSelectedDate(QDate(2026, 11, 2));
                dialog->OkButton()->click();
            } else {
                dialog->CancelButton()->click();
            }
        });
    };

    answer(true);
    button->click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(FPage->JournalDate(), EncodeDate(2026, 11, 2));

    // Cancel leaves the date picked before.
    answer(false);
    button->click();
    EXPECT_EQ(FPage->JournalDate(), EncodeDate(2026, 11, 2));
}
