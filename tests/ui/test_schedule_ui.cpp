/*
 * Exercises the main window's schedule page through its real widgets: the start and stop time
 * lists, the log block page with its filter and toggle buttons, and the block properties form. The
 * fixture installs a scripted prompter, then takes the window's own schedule controllers or builds
 * them over its controls. It replaces the block form with a queue of scripted edits, so a test can
 * confirm, cancel or rewrite each form session and later inspect the block every session was
 * opened with. Tests press controls by object name and then check the views, the controllers'
 * lists, the files written to disk and the counts of change signals. A Russian locale and a clock
 * fixed at Monday 2017-12-25 12:00 make the weekday names, date texts and current-time values the
 * same on every run.
 */
#include "MainWindowFixture.h"

#include "app/Prompt.h"
#include "language/Lang.h"
#include "schedule/BlockFile.h"
#include "schedule/BlockView.h"
#include "support/Blocks.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"
#include "ui/schedule/BlockPageController.h"
#include "ui/schedule/LogBlockForm.h"
#include "ui/schedule/TimeListsController.h"
#include "ui/widgets/TimePicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <deque>
#include <functional>

using namespace av;
using avtest::Block;

namespace {

using TSide = TTimeListsController::TSide;

// Answers every message without a person and keeps what was shown.
QStringList FileLines(const QString& path) {
    // Reads the whole file as UTF-8 and splits it on CRLF, so a file that ends with CRLF gives a
    // last empty string. That is why the expected lists end with QString().
    QFile file(path);
    // An unreadable file gives the single entry "<missing>" rather than an empty list, so a file
    // that was never written cannot match an expected empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
}

// Item texts in display order. These are compared with the controller's own list and with the
// file, so all three must agree.
QStringList ViewTexts(const QListWidget* view) {
    QStringList texts;
    for (int i = 0; i < view->count(); ++i)
        texts.append(view->item(i)->text());
    return texts;
}

// A main window with the schedule controllers: the window's own when it has them, otherwise
// made here over its controls.
class TScheduleUiTest : public TMainWindowTest {
protected:
    // The scripted prompter is installed before the controllers are looked up or built. A block
    // controller built here therefore gets window->Prompter(), the scripted one. The fixture keeps
    // only a raw pointer to the prompter it handed over.
    void SetUp() override {
        TMainWindowTest::SetUp();
        auto prompter = std::make_unique<avtest::TScriptedPrompter>();
        FPrompter = prompter.get();
        FWindow->SetPrompter(std::move(prompter));
        TAuravox* window = FWindow.get();
        // A controller made here has the window as its Qt parent, so it is deleted with the window
        // and never by the test.
        FLists = window->findChild<TTimeListsController*>();
        const TModePanelControls& mode = window->Controls().Settings.Mode;
        if (!FLists)
            FLists = new TTimeListsController(mode.StartTimes, mode.StopTimes,
                                              window->Core().Schedule(), window);
        FBlocks = window->findChild<TBlockPageController*>();
        if (!FBlocks)
            FBlocks = new TBlockPageController(window, mode.Blocks, window->Core().Schedule(),
                                               window->Options(), window->Prompter(), window);
        // Views always count as active, so every filter change refreshes the tree at once. One
        // test puts back a switchable condition.
        FBlocks->SetViewsActive([] { return true; });
        // Each form session first records a copy of the block as it was offered, then runs the
        // oldest queued edit. With the queue empty the session returns false, which the controller
        // takes as a cancel. So an unscripted form opening adds or changes nothing.
        FBlocks->SetBlockEditor([this](TLogBlock& block) {
            FEdited.append(block);
            if (FEdits.empty())
                return false;
            auto edit = std::move(FEdits.front());
            FEdits.pop_front();
            return edit(block);
        });
    }

    TSettings& Settings() const { return FWindow->Settings(); }
    QTreeWidget* BlockView() const { return Find<QTreeWidget>(QStringLiteral("LogBlockView")); }
    // QAbstractButton covers both push and tool buttons. click() emits its signals at once, so the
    // test can check effects on the next line.
    void Click(const char* name) const {
        Find<QAbstractButton>(QString::fromLatin1(name))->click();
    }
    // The next form session: changes the block and confirms (true) or cancels (false).
    void NextEdit(std::function<bool(TLogBlock&)> edit) { FEdits.push_back(std::move(edit)); }
    // The blocks go through the real file and LoadBlocks, the same path as a stored schedule. The
    // list is sorted before saving, so seed order does not matter.
    void Seed(const QList<TLogBlock>& blocks) {
        TLogBlockList list;
        for (const TLogBlock& block : blocks)
            list.Add(block);
        list.Sort();
        ASSERT_TRUE(SaveBlocksFile(Settings().LogBlocksFile, list));
        FBlocks->LoadBlocks();
    }
    // Clears first so the selection is exactly the given rows. Rows count in the filtered and
    // sorted view, not in the controller's block list.
    void SelectRows(std::initializer_list<int> rows) const {
        BlockView()->clearSelection();
        for (const int row : rows)
            BlockView()->topLevelItem(row)->setSelected(true);
    }
    // Names in the controller's list order, which follows start time. For example, after an edit
    // moves a block to 08:00 it comes before a 09:00 one.
    QStringList Names() const {
        QStringList names;
        for (const TLogBlockPtr& block : FBlocks->Blocks())
            names.append(block->Name);
        return names;
    }
    // Column 5 of the view holds the block name. Rows hidden by the day or date filter are not
    // included.
    QStringList ShownNames() const {
        QStringList names;
        for (int i = 0; i < BlockView()->topLevelItemCount(); ++i)
            names.append(BlockView()->topLevelItem(i)->text(5));
        return names;
    }

    // The locale guard and the test clock are members, so they hold for the whole test, SetUp
    // included. 2017-12-25 is the date the date filter starts at and the time a current-time form
    // shows.
    avtest::TLocaleGuard FRussian{QLocale(QLocale::Russian, QLocale::Russia)};
    TScopedTestClock FClock{EncodeDateTime(2017, 12, 25, 12, 0, 0)}; // a Monday
    avtest::TScriptedPrompter* FPrompter = nullptr;
    TTimeListsController* FLists = nullptr;
    TBlockPageController* FBlocks = nullptr;
    // Consumed front first, one per form session, including each reopening after a refused
    // duplicate.
    std::deque<std::function<bool(TLogBlock&)>> FEdits;
    QList<TLogBlock> FEdited; // the blocks the form was opened with
};

// --- Start and stop lists ---

struct TListNames {
    // The object names of one side's list, picker and buttons, so each list test runs once for
    // start and once for stop.
    TSide Side;
    const char* List;
    const char* Pick;
    const char* Add;
    const char* Del;
};
const TListNames ListSides[] = {
    {TSide::Start, "StartTimeList", "StartTimePick", "AddTimeBut", "DelTimeBut"},
    {TSide::Stop, "StopTimeList", "StopTimePick", "AddStopTimeBut", "DelStopTimeBut"},
};

TEST_F(TScheduleUiTest, PickersAreTimeEntryFields) {
    for (const char* name : {"StartTimePick", "StopTimePick"}) {
        auto* pick = Find<TSPHMSTimePicker>(QString::fromLatin1(name));
        ASSERT_NE(pick, nullptr);
        // Both pickers start at midnight.
        EXPECT_EQ(pick->TimeStr(), QStringLiteral("00:00:00"));
    }
}

TEST_F(TScheduleUiTest, AddingATimeTwiceKeepsOneSortedEntryInListAndFile) {
    // The window must be active for focusWidget() to report where focus went after adding.
    FWindow->show();
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    for (const TListNames& side : ListSides) {
        SCOPED_TRACE(side.List);
        const QString file =
            side.Side == TSide::Start ? Settings().StartTimesFile : Settings().StopTimesFile;
        // The spy listens to the change signal of the side under test only.
        QSignalSpy changed(FLists, side.Side == TSide::Start
                                       ? &TTimeListsController::StartListChanged
                                       : &TTimeListsController::StopListChanged);
        auto* pick = Find<TSPHMSTimePicker>(QString::fromLatin1(side.Pick));
        auto* list = Find<QListWidget>(QString::fromLatin1(side.List));
        pick->SetTime(EncodeTime(8, 0, 0));
        Click(side.Add);
        // The second click finds 08:00:00 already listed. The view, the file and the signal count
        // stay as after the first click.
        Click(side.Add);
        EXPECT_EQ(ViewTexts(list), QStringList{QStringLiteral("08:00:00")});
        EXPECT_EQ(FileLines(file), (QStringList{QStringLiteral("08:00:00"), QString()}));
        EXPECT_EQ(changed.count(), 1) << "a time already listed changes nothing";
        // After adding, focus returns to the picker's first hour digit so the next time can be
        // typed at once.
        EXPECT_EQ(FWindow->focusWidget(), pick->DigitField(TSPTimePickerCustom::H1));

        // Enter in the picker adds too, at the sorted place.
        pick->SetTime(EncodeTime(7, 15, 0));
        pick->DigitField(TSPTimePickerCustom::S2)->setFocus();
        // Return is sent to the last seconds digit, which has focus. 07:15:00 goes in front of
        // 08:00:00, not at the end.
        QTest::keyClick(pick->DigitField(TSPTimePickerCustom::S2), Qt::Key_Return);
        EXPECT_EQ(ViewTexts(list),
                  (QStringList{QStringLiteral("07:15:00"), QStringLiteral("08:00:00")}));
        EXPECT_EQ(FLists->Times(side.Side).Items(), ViewTexts(list));
        EXPECT_EQ(FileLines(file),
                  (QStringList{QStringLiteral("07:15:00"), QStringLiteral("08:00:00"), QString()}));
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(FWindow->focusWidget(), pick->DigitField(TSPTimePickerCustom::H1));
    }
    // Each side ends with its own two entries. Adding to one side never touches the other.
    EXPECT_EQ(FLists->StartTimes().Count(), 2);
    EXPECT_EQ(FLists->StopTimes().Count(), 2);
}

TEST_F(TScheduleUiTest, DeletingRemovesEverySelectedEntryAndSaves) {
    for (const TListNames& side : ListSides) {
        SCOPED_TRACE(side.List);
        const QString file =
            side.Side == TSide::Start ? Settings().StartTimesFile : Settings().StopTimesFile;
        // The file is written directly and then loaded, so the deletes start from a known
        // four-entry list.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("06:00:00\r\n12:00:00\r\n18:00:00\r\n23:00:00\r\n");
        out.close();
        FLists->Load(side.Side);
        auto* list = Find<QListWidget>(QString::fromLatin1(side.List));
        ASSERT_EQ(list->count(), 4);

        // Entries 06:00:00 and 18:00:00 are selected. One Del click removes both and rewrites the
        // file with the remaining two.
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        Click(side.Del);
        EXPECT_EQ(ViewTexts(list),
                  (QStringList{QStringLiteral("12:00:00"), QStringLiteral("23:00:00")}));
        EXPECT_EQ(FileLines(file),
                  (QStringList{QStringLiteral("12:00:00"), QStringLiteral("23:00:00"), QString()}));

        list->item(1)->setSelected(true);
        // The Delete key on the list works like the Del button. Here it removes 23:00:00, leaving
        // 12:00:00.
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(ViewTexts(list), QStringList{QStringLiteral("12:00:00")});
        EXPECT_EQ(FLists->Times(side.Side).Items(), ViewTexts(list));
        EXPECT_EQ(FileLines(file), (QStringList{QStringLiteral("12:00:00"), QString()}));
    }
}

TEST_F(TScheduleUiTest, LoadingShowsOldShortEntriesWithSecondsAndSkipsOtherLines) {
    QFile out(Settings().StartTimesFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Of these entries only 06:00:00 and the short 07:30 are kept. The short one is shown with
    // seconds, and the two are sorted even though the file has them in the other order.
    out.write("07:30\r\n\r\nnot a time\r\n06:00:00\n25:00:00\r\n");
    out.close();
    auto* list = Find<QListWidget>(QStringLiteral("StartTimeList"));
    // The stray item shows that loading replaces the view's contents instead of appending to them.
    list->addItem(QStringLiteral("left over"));
    QSignalSpy changed(FLists, &TTimeListsController::StartListChanged);
    FLists->LoadStartTimes();
    EXPECT_EQ(ViewTexts(list),
              (QStringList{QStringLiteral("06:00:00"), QStringLiteral("07:30:00")}));
    EXPECT_EQ(changed.count(), 0) << "loading is no change of the operator's";

    // A missing file loads as an empty list, not as an error.
    FLists->LoadStopTimes(); // no file
    EXPECT_EQ(Find<QListWidget>(QStringLiteral("StopTimeList"))->count(), 0);
}

TEST_F(TScheduleUiTest, AListThatCannotBeWrittenKeepsTheChangeForThisRun) {
    avtest::TTempFolder folder;
    // Below a plain file no folder can be made.
    const QString blocker = folder.Write(QStringLiteral("file"), "x");
    TScheduleLists schedule(blocker + QStringLiteral("/sub/StartTimes.ini"),
                            blocker + QStringLiteral("/sub/StopTimes.ini"),
                            blocker + QStringLiteral("/sub/LogBlocks.ini"));
    const TModePanelControls& mode = FWindow->Controls().Settings.Mode;
    // A second, unparented controller over the same list widgets, built on the failing schedule.
    // Its lifetime is this test's scope.
    TTimeListsController lists(mode.StartTimes, mode.StopTimes, schedule);
    QSignalSpy changed(&lists, &TTimeListsController::StartListChanged);
    lists.Picker(TSide::Start)->SetTime(EncodeTime(9, 0, 0));
    lists.AddTime(TSide::Start);
    EXPECT_EQ(ViewTexts(lists.View(TSide::Start)), QStringList{QStringLiteral("09:00:00")});
    EXPECT_EQ(lists.StartTimes().Count(), 1);
    // The failed save does not undo the add: the view, the in-memory list and the change signal
    // all reflect 09:00:00.
    EXPECT_EQ(changed.count(), 1) << "the next start still follows the list box";
    EXPECT_FALSE(lists.SaveStartTimes());
}

// --- Blocks ---

TEST_F(TScheduleUiTest, AddButtonOpensADefaultBlockAndAddsItSavedAndSelected) {
    // The edit rewrites the offered default block. The checks that follow compare the offer
    // recorded before the edit with what was finally saved.
    QSignalSpy changed(FBlocks, &TBlockPageController::BlocksChanged);
    NextEdit([](TLogBlock& b) {
        b.Name = QStringLiteral("Новости");
        b.StartTime = EncodeTime(9, 0, 0);
        b.StartDay = 1;
        return true;
    });
    Click("Button_AddBlock");
    ASSERT_EQ(FEdited.size(), 1);
    const TLogBlock& offered = FEdited[0];
    EXPECT_EQ(offered.StartDay, 0) << "the first pressed day button: every day";
    EXPECT_EQ(offered.StartDate, 0.0);
    EXPECT_EQ(offered.StartTime, 0.0);
    EXPECT_FALSE(offered.AutoDelete);
    EXPECT_TRUE(offered.Active);
    // Durations are fractions of a day, so 3600 seconds is 1/24, the one-hour default.
    EXPECT_EQ(offered.Duration, SecondsToDays(3600)) << "LengthBox default: 1 hour";

    ASSERT_EQ(FBlocks->Blocks().Count(), 1);
    EXPECT_EQ(changed.count(), 1);
    QTreeWidget* view = BlockView();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_TRUE(view->topLevelItem(0)->isSelected());
    // The file is an INI section: booleans as True/False, times as hh:mm:ss and an undated block
    // as StartDate=0.
    EXPECT_EQ(FileLines(Settings().LogBlocksFile),
              (QStringList{QStringLiteral("[LogBlocks]"), QStringLiteral("Name=Новости"),
                           QStringLiteral("Active=True"), QStringLiteral("AutoDelete=False"),
                           QStringLiteral("StartTime=09:00:00"), QStringLiteral("StartDate=0"),
                           QStringLiteral("StartDay=1"), QStringLiteral("Duration=01:00:00"),
                           QString()}));

    // A cancelled form adds nothing.
    EXPECT_FALSE(FBlocks->AddBlock(0, false, 0, 0));
    EXPECT_EQ(FBlocks->Blocks().Count(), 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TScheduleUiTest, AddButtonTakesTheFirstPressedDayOrTheFilterDate) {
    // In one-day-at-a-time mode, pressing Day3 leaves it as the only and so the first pressed day.
    Click("Button_FewDays"); // one day button at a time
    Click("Button_Day3");
    EXPECT_EQ(FBlocks->FirstChosenDay(), 3);
    // Each cancelled session still records the offered block, so FEdited counts openings, not
    // additions.
    NextEdit([](TLogBlock&) { return false; });
    Click("Button_AddBlock");
    ASSERT_EQ(FEdited.size(), 1);
    EXPECT_EQ(FEdited[0].StartDay, 3);
    EXPECT_EQ(FEdited[0].StartDate, 0.0);

    // With the date filter on, the offer carries the filter date picked in the date field.
    Click("Button_UseDate");
    Find<QDateEdit>(QStringLiteral("Edit_Date"))->setDate(QDate(2017, 12, 27));
    NextEdit([](TLogBlock&) { return false; });
    // Insert on the view opens the add form like the Add button does.
    QTest::keyClick(BlockView(), Qt::Key_Insert);
    ASSERT_EQ(FEdited.size(), 2);
    EXPECT_EQ(FEdited[1].StartDate, EncodeDate(2017, 12, 27));

    NextEdit([](TLogBlock&) { return false; });
    QTest::keyClick(BlockView(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(FEdited.size(), 3);
    QTest::keyClick(BlockView(), Qt::Key_Plus); // the plus of the main keys is no command
    EXPECT_EQ(FEdited.size(), 3);
}

TEST_F(TScheduleUiTest, ADuplicateIsRefusedAndTheFormReopensWithTheEnteredValues) {
    // Blocks with start 09:00:00 on every day (day 0).
    Seed({Block({.Name = "Утро", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)})});
    // Same start and day as the seeded block, with a different name and duration. The refusal
    // shows that duration plays no part in the duplicate check.
    NextEdit([](TLogBlock& b) {
        b.Name = QStringLiteral("Другой");
        b.StartTime = EncodeTime(9, 0, 0);
        b.Duration = EncodeTime(0, 30, 0);
        return true;
    });
    // The reopened form keeps the entered name. Moving the start to 10:00:00 makes the block
    // acceptable.
    NextEdit([](TLogBlock& b) {
        b.StartTime = EncodeTime(10, 0, 0);
        return true;
    });
    EXPECT_TRUE(FBlocks->AddBlock(0, false, 0, 0));
    ASSERT_EQ(FEdited.size(), 2);
    EXPECT_EQ(FEdited[1].Name, QStringLiteral("Другой")) << "reopened with what was entered";
    EXPECT_EQ(FPrompter->Texts,
              QStringList{QStringLiteral("Блок на данное время и день уже существует!")});
    EXPECT_EQ(FPrompter->Kinds, QList<TMsgKind>{TMsgKind::Error});
    // The accepted block is sorted after the 09:00 one and is the only selected row.
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Утро"), QStringLiteral("Другой")}));
    EXPECT_TRUE(BlockView()->topLevelItem(1)->isSelected());
    EXPECT_FALSE(BlockView()->topLevelItem(0)->isSelected());

    // Refused, then cancelled: nothing added.
    NextEdit([](TLogBlock& b) {
        b.StartTime = EncodeTime(10, 0, 0);
        return true;
    });
    NextEdit([](TLogBlock&) { return false; });
    EXPECT_FALSE(FBlocks->AddBlock(0, false, 0, 0));
    EXPECT_EQ(FBlocks->Blocks().Count(), 2);
}

TEST_F(TScheduleUiTest, EditingChangesTheSelectedBlockExceptIntoADuplicate) {
    Seed({Block({.Name = "A", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)}),
          Block({.Name = "B", .Start = EncodeTime(10, 0, 0), .Duration = EncodeTime(1, 0, 0)})});
    // The raw pointer later proves that the edit changes this object in place instead of replacing
    // it.
    const TLogBlock* b = FBlocks->Blocks()[1].get();
    QSignalSpy changed(FBlocks, &TBlockPageController::BlocksChanged);

    // Its own start is no duplicate; a new start before A moves it up the list.
    SelectRows({1});
    NextEdit([](TLogBlock& block) {
        block.Name = QStringLiteral("B2");
        block.StartTime = EncodeTime(8, 0, 0);
        return true;
    });
    // Return on the view opens the form for the selected block.
    QTest::keyClick(BlockView(), Qt::Key_Return);
    ASSERT_EQ(FEdited.size(), 1);
    // The form is opened with B's stored values, before the edit.
    EXPECT_EQ(FEdited[0].Name, QStringLiteral("B"));
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("B2"), QStringLiteral("A")}));
    EXPECT_EQ(FBlocks->Blocks()[0].get(), b) << "the block itself takes the values";
    EXPECT_TRUE(BlockView()->topLevelItem(0)->isSelected()) << "selected again";
    EXPECT_FALSE(BlockView()->topLevelItem(1)->isSelected());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(FileLines(Settings().LogBlocksFile).contains(QStringLiteral("Name=B2")));

    // Into A's start: refused, then cancelled, so nothing changes.
    NextEdit([](TLogBlock& block) {
        block.StartTime = EncodeTime(9, 0, 0);
        return true;
    });
    NextEdit([](TLogBlock& block) {
        block.Name = QStringLiteral("lost");
        return false;
    });
    // The properties button opens the same edit as Return.
    Click("Button_BlockProp");
    EXPECT_EQ(FPrompter->Texts.size(), 1);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("B2"), QStringLiteral("A")}));
    // The refused and cancelled edit leaves the block's values untouched, including the name
    // "lost" typed in the last session.
    EXPECT_EQ(b->StartTime, EncodeTime(8, 0, 0));
    EXPECT_EQ(changed.count(), 1);

    // Without a selection the form does not open.
    BlockView()->clearSelection();
    Click("Button_BlockProp");
    // Two sessions opened in the duplicate step, none here, so the count stays at three.
    EXPECT_EQ(FEdited.size(), 3);
}

TEST_F(TScheduleUiTest, DeletingAsksFirstAndRemovesTheSelectedBlocks) {
    Seed({Block({.Name = "A", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)}),
          Block({.Name = "B", .Start = EncodeTime(10, 0, 0), .Duration = EncodeTime(1, 0, 0)}),
          Block({.Name = "C", .Start = EncodeTime(11, 0, 0), .Duration = EncodeTime(1, 0, 0)})});
    QSignalSpy changed(FBlocks, &TBlockPageController::BlocksChanged);
    // Rows 0 and 2 are A and C.
    SelectRows({0, 2});
    // The first answer refuses the deletion. Nothing is removed, and no change signal is sent.
    FPrompter->Answers = {TMsgButton::No};
    Click("Button_DelBlock");
    EXPECT_EQ(FPrompter->Texts, QStringList{QStringLiteral(
                                    "Удалить выбранные блоки без возможности восстановления?")});
    EXPECT_EQ(FPrompter->Kinds, QList<TMsgKind>{TMsgKind::Question});
    EXPECT_EQ(FBlocks->Blocks().Count(), 3);
    EXPECT_EQ(changed.count(), 0);

    Click("Button_DelBlock"); // answered Yes
    EXPECT_EQ(Names(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("B")});
    // The file is rewritten on deletion, not only the in-memory list.
    EXPECT_EQ(LoadBlocksFile(Settings().LogBlocksFile).Count(), 1);
    EXPECT_EQ(changed.count(), 1);

    // The Delete key and the keypad minus do the same; the main minus does not.
    SelectRows({0});
    // The main-keyboard minus is ignored. Only the keypad minus, checked next, deletes.
    QTest::keyClick(BlockView(), Qt::Key_Minus);
    EXPECT_EQ(FBlocks->Blocks().Count(), 1);
    QTest::keyClick(BlockView(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(FBlocks->Blocks().Count(), 0);
    // Seeding again gives the view one row so the Delete key can be checked the same way.
    Seed({Block({.Name = "D", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)})});
    SelectRows({0});
    QTest::keyClick(BlockView(), Qt::Key_Delete);
    EXPECT_EQ(FBlocks->Blocks().Count(), 0);
}

TEST_F(TScheduleUiTest, DayButtonsAndDateModeChooseTheShownBlocks) {
    // Four blocks: day 0 (every day), Monday, Wednesday, and a Monday block dated Christmas 2017.
    Seed({Block(
              {.Name = "every day", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)}),
          Block({.Name = "monday",
                 .Start = EncodeTime(10, 0, 0),
                 .Duration = EncodeTime(1, 0, 0),
                 .Day = 1}),
          Block({.Name = "wednesday",
                 .Start = EncodeTime(11, 0, 0),
                 .Duration = EncodeTime(1, 0, 0),
                 .Day = 3}),
          Block({.Name = "christmas",
                 .Start = EncodeTime(12, 0, 0),
                 .Duration = EncodeTime(1, 0, 0),
                 .Day = 1,
                 .Date = EncodeDate(2017, 12, 25)})});
    EXPECT_EQ(ShownNames().size(), 4) << "every day button is down by default";

    // Several days at once.
    for (const int day : {0, 2, 3, 4, 5, 6, 7})
        Click(QStringLiteral("Button_Day%1").arg(day).toLatin1().constData());
    EXPECT_EQ(ShownNames(), (QStringList{QStringLiteral("monday"), QStringLiteral("christmas")}))
        << "a dated block is listed under its weekday";
    Click("Button_Day3");
    // Pressing Day3 as well adds the Wednesday block, in start-time order between the two Monday
    // blocks.
    EXPECT_EQ(ShownNames(), (QStringList{QStringLiteral("monday"), QStringLiteral("wednesday"),
                                         QStringLiteral("christmas")}));
    EXPECT_EQ(FBlocks->ShownBlocks().Count(), 3);
    // ShownBlocks follows the view order, so index 1 is the second shown row.
    EXPECT_EQ(FBlocks->ShownBlocks()[1]->Name, QStringLiteral("wednesday"));

    // One day at a time.
    Click("Button_FewDays");
    // In one-day mode, pressing Day0 raises all the others. The raised state is stored in the
    // options, as the next check reads it there.
    Click("Button_Day0");
    EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("every day")});
    EXPECT_FALSE(Options().LogBlocks_Day1()) << "the other buttons went up";

    // By date: the date field starts at today, the dated block's day.
    Click("Button_UseDate");
    // Turning the date filter on sets the date field to the clock's date. Only the block dated
    // that day is shown.
    EXPECT_EQ(Find<QDateEdit>(QStringLiteral("Edit_Date"))->date(), QDate(2017, 12, 25));
    EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("christmas")});
    Find<QDateEdit>(QStringLiteral("Edit_Date"))->setDate(QDate(2017, 12, 26));
    EXPECT_TRUE(ShownNames().isEmpty());
    // FilterDate is the chosen date as a TDateTime while the date filter is on, and 0 once it is
    // off.
    EXPECT_EQ(FBlocks->FilterDate(), EncodeDate(2017, 12, 26));
    Click("Button_UseDate");
    // Switching the date filter off goes back to the day buttons, where only Day0 is down.
    EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("every day")});
    EXPECT_EQ(FBlocks->FilterDate(), 0.0);
}

TEST_F(TScheduleUiTest, TheFilterWaitsWhileTheViewsAreInactive) {
    Seed({Block(
        {.Name = "every day", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)})});
    bool active = false;
    // While inactive, button clicks change the button states but do not rebuild the view.
    FBlocks->SetViewsActive([&active] { return active; });
    Click("Button_Day0");
    EXPECT_EQ(ShownNames().size(), 1) << "not refreshed while the options load";
    active = true;
    // The refresh applies both clicks. With Day0 up, the every-day block is hidden.
    Click("Button_Day1");
    EXPECT_TRUE(ShownNames().isEmpty());
}

TEST_F(TScheduleUiTest, ViewShowsTextsColoursAndImagesOfEachBlock) {
    TLogBlock dated = Block({.Name = "Ёлка",
                             .Start = EncodeTime(23, 30, 0),
                             .Duration = EncodeTime(2, 0, 0),
                             .Day = 1,
                             .Date = EncodeDate(2017, 12, 25)});
    dated.AutoDelete = true;
    TLogBlock inactive = Block({.Name = "Пауза",
                                .Start = EncodeTime(6, 5, 4),
                                .Duration = EncodeTime(0, 15, 0),
                                .Day = 7});
    inactive.Active = false;
    // The view sorts rows by start time: 06:05:04, 07:00:00, then 23:30:00. An empty name is
    // allowed.
    Seed({dated, inactive,
          Block({.Name = "", .Start = EncodeTime(7, 0, 0), .Duration = EncodeTime(0, 0, 30)})});
    QTreeWidget* view = BlockView();
    ASSERT_EQ(view->topLevelItemCount(), 3);
    // Columns: 1-based row number, start, weekday name (empty for day 0), date in the Russian
    // dd.MM.yyyy form (empty when undated), duration, name.
    const QStringList expected[] = {
        {"1", "06:05:04", "Воскресенье", "", "00:15:00", "Пауза"},
        {"2", "07:00:00", "", "", "00:00:30", ""},
        {"3", "23:30:00", "Понедельник", "25.12.2017", "02:00:00", "Ёлка"},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        QStringList texts;
        for (int column = 0; column < 6; ++column)
            texts.append(view->topLevelItem(row)->text(column));
        EXPECT_EQ(texts, expected[row]);
    }
    // An inactive block is drawn in the palette's Dark colour in every column. Active rows keep
    // the default brush.
    const QColor shadow = view->palette().color(QPalette::Dark);
    const QTreeWidgetItem* grey = view->topLevelItem(0);
    const QTreeWidgetItem* normal = view->topLevelItem(1);
    const QTreeWidgetItem* bin = view->topLevelItem(2);
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(grey->foreground(column).color(), shadow);
        EXPECT_EQ(normal->foreground(column).style(), Qt::NoBrush);
    }
    // The state image index is 1 for an inactive block and 2 for an active one. The small image is
    // 0 for auto-delete and -1 when there is none.
    EXPECT_EQ(grey->data(0, TBlockPageController::StateImageRole).toInt(), 1);
    EXPECT_EQ(normal->data(0, TBlockPageController::StateImageRole).toInt(), 2);
    EXPECT_EQ(bin->data(0, TBlockPageController::SmallImageRole).toInt(), 0);
    EXPECT_EQ(normal->data(0, TBlockPageController::SmallImageRole).toInt(), -1);
    const QSize size = view->iconSize();
    // The icons are rendered at the view's icon size, so the comparison covers the drawn images
    // and not just the role values.
    const QImage greyImage = grey->icon(0).pixmap(size).toImage();
    const QImage normalImage = normal->icon(0).pixmap(size).toImage();
    const QImage binImage = bin->icon(0).pixmap(size).toImage();
    EXPECT_FALSE(greyImage.isNull());
    EXPECT_NE(greyImage, normalImage) << "state images differ";
    EXPECT_NE(normalImage, binImage) << "the auto-delete image is drawn beside it";
}

TEST_F(TScheduleUiTest, TogglesFollowTheFirstSelectedBlock) {
    TLogBlock off =
        Block({.Name = "B", .Start = EncodeTime(10, 0, 0), .Duration = EncodeTime(1, 0, 0)});
    off.Active = false;
    Seed({Block({.Name = "A", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)}), off,
          Block({.Name = "C", .Start = EncodeTime(11, 0, 0), .Duration = EncodeTime(1, 0, 0)})});
    QSignalSpy changed(FBlocks, &TBlockPageController::BlocksChanged);
    const auto active = [this] {
        QList<bool> values;
        for (const TLogBlockPtr& block : FBlocks->Blocks())
            values.append(block->Active);
        return values;
    };
    // A is active and B is not. The first selected row decides, so both become inactive, and a
    // second click makes both active again.
    SelectRows({0, 1});
    Click("Button_CheckLog");
    EXPECT_EQ(active(), (QList<bool>{false, false, true}));
    EXPECT_EQ(BlockView()->topLevelItem(0)->foreground(1).color(),
              BlockView()->palette().color(QPalette::Dark));
    Click("Button_CheckLog");
    EXPECT_EQ(active(), (QList<bool>{true, true, true}));
    EXPECT_EQ(changed.count(), 2);

    // B and C both lack auto-delete, so one click sets it on both and leaves A alone.
    SelectRows({1, 2});
    Click("Button_AutoDelete");
    EXPECT_TRUE(FBlocks->Blocks()[1]->AutoDelete);
    EXPECT_TRUE(FBlocks->Blocks()[2]->AutoDelete);
    EXPECT_FALSE(FBlocks->Blocks()[0]->AutoDelete);
    EXPECT_EQ(BlockView()->topLevelItem(2)->data(0, TBlockPageController::SmallImageRole).toInt(),
              0);
    EXPECT_TRUE(BlockView()->topLevelItem(1)->isSelected()) << "the selection stays";
    // Toggles are saved at once. The file reflects both the active flags and the auto-delete
    // flags.
    const TLogBlockList saved = LoadBlocksFile(Settings().LogBlocksFile);
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_TRUE(saved[2]->AutoDelete);
    EXPECT_TRUE(saved[1]->Active);

    BlockView()->clearSelection();
    // With nothing selected the button changes nothing and sends no signal.
    Click("Button_AutoDelete");
    EXPECT_EQ(changed.count(), 3) << "nothing selected, nothing toggled";
}

TEST_F(TScheduleUiTest, ARecordedAutoDeleteBlockIsRemovedOnce) {
    Seed({Block({.Name = "A", .Start = EncodeTime(9, 0, 0), .Duration = EncodeTime(1, 0, 0)}),
          Block({.Name = "B", .Start = EncodeTime(10, 0, 0), .Duration = EncodeTime(1, 0, 0)})});
    // SharedBlock returns the controller's shared pointer for a raw block pointer. Holding it
    // keeps the block alive after removal.
    const TLogBlockPtr kept = FBlocks->SharedBlock(FBlocks->Blocks()[0].get());
    QSignalSpy changed(FBlocks, &TBlockPageController::BlocksChanged);
    EXPECT_TRUE(FBlocks->RemoveBlock(kept.get()));
    // The second removal finds no such block and reports false, without another signal or save.
    EXPECT_FALSE(FBlocks->RemoveBlock(kept.get()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(FBlocks->SharedBlock(kept.get()), nullptr);
    EXPECT_EQ(kept->Name, QStringLiteral("A")) << "a holder keeps the block alive";
    EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(LoadBlocksFile(Settings().LogBlocksFile).Count(), 1);
}

// --- The block form ---

// Runs the next modal dialog's script once it is shown.
void WhenFormShown(std::function<void(TLogBlockForm&)> script) {
    // The zero-delay timer fires inside the modal loop of the call that opens the form, when the
    // form is the active modal widget. It must therefore be queued before that call. The ASSERT
    // leaves only this lambda.
    QTimer::singleShot(0, [script] {
        auto* form = qobject_cast<TLogBlockForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        script(*form);
    });
}

TEST_F(TScheduleUiTest, TheRealFormRefusesAZeroDurationAndAddsTheBlock) {
    // An empty editor makes the controller open the real TLogBlockForm instead of the scripted
    // queue.
    FBlocks->SetBlockEditor({}); // the block form itself
    WhenFormShown([this](TLogBlockForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства блока"));
        form.DurationEdit()->SetTime(0);
        form.NameEdit()->setText(QStringLiteral("Утро"));
        form.TimeEdit()->SetTimeStr(QStringLiteral("06:30:00"));
        // With zero duration, OK shows an error and keeps the dialog open. The script can then
        // correct it in the same session.
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible()) << "a zero duration keeps the form open";
        EXPECT_EQ(FPrompter->Texts, QStringList{QStringLiteral("Указана нулевая длительность!")});
        form.DurationEdit()->SetTimeStr(QStringLiteral("00:45:00"));
        QTest::keyClick(form.NameEdit(), Qt::Key_Return); // Enter is OK
    });
    // The first argument becomes the block's start day, 2 here, as the check on StartDay shows.
    EXPECT_TRUE(FBlocks->AddBlock(2, false, 0, 0));
    ASSERT_EQ(FBlocks->Blocks().Count(), 1);
    const TLogBlock& added = *FBlocks->Blocks()[0];
    EXPECT_EQ(added.Name, QStringLiteral("Утро"));
    EXPECT_EQ(added.StartTime, EncodeTime(6, 30, 0));
    EXPECT_EQ(added.Duration, EncodeTime(0, 45, 0));
    EXPECT_EQ(added.StartDay, 2);

    // Escape rejects the dialog, so AddBlock reports false.
    WhenFormShown([](TLogBlockForm& form) { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_FALSE(FBlocks->AddBlock(0, false, 0, 0));
    EXPECT_EQ(FBlocks->Blocks().Count(), 1);
}

TEST_F(TScheduleUiTest, ABlockOfferedAtTheCurrentTimeTakesTheClockWhenConfirmed) {
    FBlocks->SetBlockEditor({});
    WhenFormShown([this](TLogBlockForm& form) {
        EXPECT_TRUE(form.CurrentTimeCheck()->isChecked());
        EXPECT_FALSE(form.TimeEdit()->isEnabled());
        EXPECT_EQ(form.TimeEdit()->TimeStr(), QStringLiteral("12:00:00"));
        EXPECT_EQ(form.DayCombo()->currentIndex(), DayEntryDate);
        // The test clock moves 7 seconds past noon. The disabled time field updates on its own
        // within the wait's 5000 ms.
        FClock->AdvanceSeconds(7);
        // The field follows the clock on its own.
        EXPECT_TRUE(QTest::qWaitFor(
            [&form] { return form.TimeEdit()->TimeStr() == QStringLiteral("12:00:07"); }, 5000));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    });
    const TDateTime today = DateOf(Clock().Now());
    // Judging by the checks below, the offer is day 1 with auto-delete, today's date, and 600
    // seconds (10 minutes) of duration. Its start is the current-time marker, which the form turns
    // into the clock time on OK.
    EXPECT_TRUE(FBlocks->AddBlock(NewBlock(1, true, TLogBlock::CurrentTime, today, 600)));
    ASSERT_EQ(FBlocks->Blocks().Count(), 1);
    const TLogBlock& added = *FBlocks->Blocks()[0];
    EXPECT_EQ(added.StartTime, EncodeTime(12, 0, 7));
    EXPECT_EQ(added.StartDate, today);
    EXPECT_EQ(added.StartDay, 1);
    EXPECT_TRUE(added.AutoDelete);
    EXPECT_EQ(added.Duration, EncodeTime(0, 10, 0));
}

TEST(LogBlockForm, ShowsAndWritesTheDayChoice) {
    const avtest::TLocaleGuard russian(QLocale(QLocale::Russian, QLocale::Russia));
    const TScopedTestClock clock(EncodeDateTime(2017, 12, 20, 8, 0, 0));
    avtest::TScriptedPrompter prompter;
    struct TCase {
        const char* Name;
        int Day;
        TDateTime Date;
        int Entry;
        bool DateShown;
    };
    // Combo entries map from days as index = day + 1. For example, Monday (1) is entry 2 and
    // Sunday (7) is entry 8. Day 0 and -1 both show the any-day entry, and a dated block shows the
    // date entry.
    const TCase shown[] = {
        {"every day", 0, 0, DayEntryAny, false},
        {"no day chosen", -1, 0, DayEntryAny, false},
        {"monday", 1, 0, 2, false},
        {"sunday", 7, 0, 8, false},
        {"a date", 1, EncodeDate(2017, 12, 25), DayEntryDate, true},
    };
    for (const TCase& c : shown) {
        SCOPED_TRACE(c.Name);
        TLogBlockForm form(prompter);
        TLogBlock block = Block({.Name = "x",
                                 .Start = EncodeTime(9, 0, 0),
                                 .Duration = EncodeTime(1, 0, 0),
                                 .Day = c.Day,
                                 .Date = c.Date});
        form.ShowBlock(block);
        EXPECT_EQ(form.DayCombo()->currentIndex(), c.Entry);
        EXPECT_EQ(!form.DateEdit()->isHidden(), c.DateShown);
        EXPECT_EQ(!form.DateDayLabel()->isHidden(), c.DateShown);
        // When no date is set, the date field shows the clock's date, 2017-12-20.
        EXPECT_EQ(form.DateEdit()->date(), c.DateShown ? QDate(2017, 12, 25) : QDate(2017, 12, 20))
            << "else today";
        EXPECT_FALSE(form.CurrentTimeCheck()->isChecked());
        EXPECT_TRUE(form.TimeEdit()->isEnabled());
    }

    TLogBlockForm form(prompter);
    // The combo lists every entry without scrolling.
    EXPECT_EQ(form.DayCombo()->count(), DayEntryCount);
    EXPECT_EQ(form.DayCombo()->maxVisibleItems(), DayEntryCount);
    EXPECT_EQ(form.DayCombo()->itemText(1), QStringLiteral("Конкретная дата"));
    EXPECT_EQ(form.DayCombo()->itemText(4), QStringLiteral("Среда"));
    form.DayCombo()->setCurrentIndex(DayEntryDate);
    form.DateEdit()->setDate(QDate(2017, 12, 29));
    // The label shows the weekday of the picked date. 2017-12-29 is a Friday, day 5.
    EXPECT_EQ(form.DateDayLabel()->text(), WeekdayName(5));
    form.NameEdit()->setText(QStringLiteral("Пятница"));
    form.ActiveCheck()->setChecked(false);
    form.AutoDeleteCheck()->setChecked(true);
    form.TimeEdit()->SetTimeStr(QStringLiteral("21:15:00"));
    form.DurationEdit()->SetTimeStr(QStringLiteral("00:05:00"));
    TLogBlock written;
    form.WriteTo(written);
    EXPECT_EQ(written.Name, QStringLiteral("Пятница"));
    EXPECT_FALSE(written.Active);
    EXPECT_TRUE(written.AutoDelete);
    EXPECT_EQ(written.StartTime, EncodeTime(21, 15, 0));
    EXPECT_EQ(written.Duration, EncodeTime(0, 5, 0));
    // In date mode, WriteTo stores the date and derives StartDay from it: 29 December gives 5.
    EXPECT_EQ(written.StartDate, EncodeDate(2017, 12, 29));
    EXPECT_EQ(written.StartDay, 5);

    form.DayCombo()->setCurrentIndex(4); // Wednesday
    form.WriteTo(written);
    // Choosing a weekday entry clears the date. Entry 4 gives day 3.
    EXPECT_EQ(written.StartDate, 0.0);
    EXPECT_EQ(written.StartDay, 3);
    form.DayCombo()->setCurrentIndex(DayEntryAny);
    form.WriteTo(written);
    EXPECT_EQ(written.StartDay, 0);

    // Confirm accepts the dialog only when the duration is non-zero. At zero it returns false,
    // leaves the result Rejected and shows one error.
    EXPECT_TRUE(form.Confirm());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.DurationEdit()->SetTime(0);
    form.setResult(QDialog::Rejected);
    EXPECT_FALSE(form.Confirm());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(prompter.Kinds, QList<TMsgKind>{TMsgKind::Error});
}

} // namespace
