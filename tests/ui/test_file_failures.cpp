// Files the window writes and reads: a full disk keeps the old files and is reported with the
// file and the reason; a damaged settings file is reported, kept aside, and what can be read
// of it is used.
#include "MainWindowFixture.h"
#include "RecordingWindowFixture.h"
#include "WarningCatcher.h"

#include "eventlog/EventLog.h"
#include "files/FileReplacing.h"
#include "language/Lang.h"
#include "schedule/BlockFile.h"
#include "settings/IniFile32.h"
#include "support/SmallDisk.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"
#include "ui/schedule/BlockPageController.h"
#include "ui/schedule/TimeListsController.h"
#include "ui/widgets/TimePicker.h"

#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTreeWidget>

#include <cerrno>

using namespace av;

namespace {

// "No space left on device", in the language of the system's messages.
const QString NoSpace = qt_error_string(ENOSPC);
using TSide = TTimeListsController::TSide;

// An absent or unreadable file reads as a fixed marker, so comparing before and after still works
// when a file was never there.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The test fails on a failed open or a short write.
void WriteAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
}

// The exact event text expected when a file cannot be written for lack of space, built from the
// same language entry the program uses.
QString WriteError(const QString& file) {
    return LangFormat(QStringLiteral("FileWriteError"), {file, NoSpace});
}

using avtest::TWarningCatcher;

class FileFailuresTest : public TMainWindowTest {
protected:
    // The scripted prompter records prompt texts in place of dialogs. The window owns it, while
    // FPrompter keeps a plain pointer for reading them. Any attempt to exit fails the test.
    void SetUp() override {
        TMainWindowTest::SetUp();
        FWindow->SetPrompter(std::unique_ptr<TPrompter>(FPrompter = new avtest::TScriptedPrompter));
        FWindow->SetExitHandler([](int code) { FAIL() << "the program would end with " << code; });
    }

    TSettings& Settings() const { return FWindow->Settings(); }

    // The error events in today's log of the fixture's window.
    QStringList ErrorTexts() const {
        return avtest::EventTexts(FWindow->EventLog(), Clock().Now(), TEventKind::Error);
    }

    // The same, for another window, such as one made by Restart.
    static QStringList ErrorTextsOf(TAuravox& window) {
        return avtest::EventTexts(window.EventLog(), Clock().Now(), TEventKind::Error);
    }

    avtest::TScriptedPrompter* FPrompter = nullptr;
};

} // namespace

// --- A full disk ---

TEST_F(FileFailuresTest, SaveOnAFullDiskKeepsEveryFileAndReportsEach) {
    // Seeding one time in each list before loading gives the baseline files known content.
    WriteAll(Settings().StartTimesFile, "06:00:00\r\n");
    WriteAll(Settings().StopTimesFile, "18:00:00\r\n");
    FWindow->LoadSettings();
    Options().SetDaysCount_Value(12);
    FWindow->SaveSettings();
    // The baseline save must succeed, so every error reported later comes from the full disk.
    ASSERT_TRUE(FPrompter->Texts.isEmpty()) << FPrompter->Texts.join(u'|').toStdString();
    ASSERT_TRUE(ErrorTexts().isEmpty());
    const QStringList files = {Settings().SettingsFile, Settings().ColumnsFile,
                               Settings().StartTimesFile, Settings().StopTimesFile};
    QList<QByteArray> before;
    for (const QString& file : files)
        before.append(ReadAll(file));

    // A small disk at the settings folder. Fill uses up its space, so every write there fails.
    avtest::TSmallDisk disk(Settings().IniFolder, 64);
    AVTEST_NEED_SMALL_DISK(disk);
    ASSERT_TRUE(disk.Fill());
    const TWarningCatcher warnings;

    // An edit of the start list while the disk is full: the list box keeps it, the file stays.
    auto* lists = FWindow->findChild<TTimeListsController*>();
    ASSERT_NE(lists, nullptr);
    // The new time is kept in memory and shown, so the list holds 06:00 and 07:30. The start times
    // file keeps its one line, and one error is logged.
    lists->Picker(TSide::Start)->SetTime(EncodeTime(7, 30, 0));
    lists->AddTime(TSide::Start);
    EXPECT_EQ(lists->View(TSide::Start)->count(), 2);
    EXPECT_EQ(ErrorTexts(), QStringList{WriteError(Settings().StartTimesFile)});

    Options().SetDaysCount_Value(20);
    FWindow->findChild<QTreeWidget*>(QStringLiteral("LogView"))->setColumnWidth(1, 123);
    // The options and a column width have both changed, yet none of the four files may change.
    FWindow->SaveSettings();

    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadAll(files[i]), before[i]) << files[i].toStdString();
    // One event per file (the four column sections share one file), each with the reason.
    EXPECT_EQ(
        ErrorTexts(),
        (QStringList{WriteError(Settings().StartTimesFile), WriteError(Settings().ColumnsFile),
                     WriteError(Settings().SettingsFile), WriteError(Settings().StopTimesFile),
                     WriteError(Settings().StartTimesFile)}));
    // The whole save is reported to the user once, however many files failed.
    EXPECT_EQ(FPrompter->Texts, QStringList{LangText(QStringLiteral("SaveSettingsError"))});
    // The failure for the settings file also goes out as a Qt warning.
    EXPECT_TRUE(TWarningCatcher::Caught().contains(WriteError(Settings().SettingsFile)))
        << TWarningCatcher::Caught().join(u'\n').toStdString();

    // With room again the next save writes everything.
    disk.Unfill();
    FWindow->SaveSettings();
    // The successful save logs no new error. The five errors from the full disk stay in today's
    // log.
    EXPECT_EQ(ErrorTexts().size(), 5);
    EXPECT_EQ(TIniFile32(Settings().SettingsFile, false)
                  .ReadInteger(QStringLiteral("Auravox"), QStringLiteral("DaysCount_Value"), -1),
              20);
    // The start time added while the disk was full is written by this save.
    EXPECT_EQ(ReadAll(Settings().StartTimesFile), QByteArray("06:00:00\r\n07:30:00\r\n"));
}

TEST_F(FileFailuresTest, OnlyTheColumnFileFailing) {
    // Only writes to the column file fail; all other writes go through.
    const TWriteFailureInjection failure(
        ENOSPC, [this](const QString& path) { return path == Settings().ColumnsFile; });
    Options().SetDaysCount_Value(33);
    FWindow->SaveSettings();
    EXPECT_EQ(ErrorTexts(), QStringList{WriteError(Settings().ColumnsFile)});
    EXPECT_EQ(FPrompter->Texts, QStringList{LangText(QStringLiteral("SaveSettingsError"))});
    // The failed write leaves no partial column file behind.
    EXPECT_FALSE(QFileInfo::exists(Settings().ColumnsFile));
    EXPECT_EQ(TIniFile32(Settings().SettingsFile, false)
                  .ReadInteger(QStringLiteral("Auravox"), QStringLiteral("DaysCount_Value"), -1),
              33)
        << "the other files are still written";
}

// Edits on the block page and in the time lists each write their file at once. When that write
// fails, the failure goes only to the event list.
TEST_F(FileFailuresTest, ScheduleEditsThatCannotBeWrittenAreReported) {
    auto* blocks = FWindow->findChild<TBlockPageController*>();
    auto* lists = FWindow->findChild<TTimeListsController*>();
    ASSERT_TRUE(blocks && lists);
    WriteAll(Settings().LogBlocksFile, "[LogBlocks]\r\n");
    WriteAll(Settings().StopTimesFile, "18:00:00\r\n");
    // Replaces the block dialog with one that fills in a block and accepts it.
    blocks->SetBlockEditor([](TLogBlock& block) {
        block.Name = QStringLiteral("Утро");
        block.StartTime = EncodeTime(9, 0, 0);
        block.Duration = EncodeTime(1, 0, 0);
        return true;
    });
    // Without a path filter, every write fails.
    const TWriteFailureInjection failure(ENOSPC);

    // Adding still succeeds, because only the write of the file failed.
    EXPECT_TRUE(blocks->AddBlock(1, false, EncodeTime(9, 0, 0), 0));
    EXPECT_EQ(blocks->Blocks().Count(), 1) << "the block lives on for this run";
    EXPECT_EQ(ReadAll(Settings().LogBlocksFile), QByteArray("[LogBlocks]\r\n"));

    lists->Picker(TSide::Stop)->SetTime(EncodeTime(19, 0, 0));
    lists->AddTime(TSide::Stop);
    EXPECT_EQ(ReadAll(Settings().StopTimesFile), QByteArray("18:00:00\r\n"));

    EXPECT_EQ(ErrorTexts(), (QStringList{WriteError(Settings().LogBlocksFile),
                                         WriteError(Settings().StopTimesFile)}));
    EXPECT_TRUE(FPrompter->Texts.isEmpty()) << "edits report in the event list, without a dialog";
}

// --- A damaged settings file ---

namespace {

struct TDamageCase {
    const char* Name;
    QByteArray Content;
    QStringList Named; // parts the event must hold
};

// The bytes differ on every run, so the case that uses them checks only the start of its reason,
// since the number of unparsed lines varies.
QByteArray RandomBytes(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

// Each case writes damaged content and restarts the window. It checks that the readable values are
// used, that one error event names the file, the reason and the copy, and that the next save first
// keeps the damaged bytes in the .bad copy and then writes an intact file.
TEST_F(FileFailuresTest, DamagedSettingsAreReportedKeptAsideAndReadAsFarAsPossible) {
    const QString file = Settings().SettingsFile;
    const QString copy = file + QStringLiteral(".bad");
    const QByteArray good = "[Auravox]\r\nDaysCount_Value=7\r\nLogCount_Value=44\r\n";
    // Without "InFreqBox_ItemIndex" the option migration saves the file before the window
    // reads it; the damage must still be kept in its original bytes.
    const TDamageCase cases[] = {
        {"unreadable values",
         good + "InFreqBox_ItemIndex=abc\r\nMP3Check_Checked=maybe\r\nFormWidth=wide\r\n",
         {QStringLiteral("не прочитаны ключи: MP3Check_Checked, InFreqBox_ItemIndex, FormWidth")}},
        {"random bytes in the middle, migrated",
         good + RandomBytes(3000) + "\r\nNoSignal_Checked=True\r\n",
         {QStringLiteral("не разобрано строк: ")}},
        {"cut short",
         good + "InFreqBox_ItemIndex=3\r\nDaysCou",
         {QStringLiteral("не разобрано строк: 1; файл обрывается посреди строки")}},
        {"zeros after a power failure, migrated",
         good + QByteArray(512, '\0'),
         {QStringLiteral("не разобрано строк: 1")}},
    };
    for (const TDamageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteAll(file, c.Content);
        const TWarningCatcher warnings;
        const auto window = Restart();
        EXPECT_EQ(window->Options().DaysCount_Value(), 7) << "readable values are used";
        EXPECT_EQ(window->Options().LogCount_Value(), 44);
        // In the cases where InFreqBox_ItemIndex or MP3Check_Checked is unreadable or absent,
        // these two checks still expect 3 and true.
        EXPECT_EQ(window->Options().InFreqBox_ItemIndex(), 3);
        EXPECT_TRUE(window->Options().MP3Check_Checked());

        const QStringList errors = ErrorTextsOf(*window);
        ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        const QString& text = errors.first();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Файл настроек \"%1\" повреждён (").arg(file)))
            << text.toStdString();
        for (const QString& part : c.Named)
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(
            QStringLiteral("Перед перезаписью повреждённый файл сохраняется как \"%1\".")
                .arg(copy)))
            << text.toStdString();
        // The same text also goes out as a Qt warning.
        EXPECT_TRUE(TWarningCatcher::Caught().contains(text));

        // The next save writes a clean file after the damaged one was kept, byte for byte;
        // nothing more is reported after that.
        window->SetPrompter(std::make_unique<avtest::TScriptedPrompter>());
        // A fresh prompter takes any prompt from this save, so nothing from an earlier case is
        // counted.
        window->SaveSettings();
        EXPECT_EQ(ReadAll(copy), c.Content) << "the newest damaged file is kept as it was";
        EXPECT_FALSE(TIniFile32(file, false).IsDamaged());
        const auto again = Restart();
        // Today's log still holds the one event from the damaged load, and the restart adds none
        // because the saved file is intact.
        EXPECT_EQ(ErrorTextsOf(*again).size(), 1);
        EXPECT_EQ(again->Options().DaysCount_Value(), 7);
        // The next case starts with an empty event log.
        QFile::remove(window->EventLog().LogFileOf(Clock().Now()));
    }
}

TEST_F(FileFailuresTest, AnIntactSettingsFileIsNeitherReportedNorCopied) {
    Options().SetDaysCount_Value(9);
    FWindow->SaveSettings();
    // A file edited by hand with LF line ends and a blank line is still intact.
    QByteArray content = ReadAll(Settings().SettingsFile);
    // LF line ends plus an extra empty line must both read as an intact file.
    content.replace("\r\n", "\n");
    content += "\n";
    WriteAll(Settings().SettingsFile, content);
    const auto window = Restart();
    EXPECT_EQ(window->Options().DaysCount_Value(), 9);
    EXPECT_TRUE(ErrorTextsOf(*window).isEmpty()) << ErrorTextsOf(*window).join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Settings().SettingsFile + QStringLiteral(".bad")));
}

// When the damaged file cannot be copied aside, the save must leave it exactly as it was.
TEST_F(FileFailuresTest, ADamagedFileThatCannotBeKeptIsNotOverwritten) {
    const QString file = Settings().SettingsFile;
    const QByteArray damaged = "[Auravox]\r\nDaysCount_Value=8\r\nInFreqBox_ItemIndex=3\r\nx";
    WriteAll(file, damaged);
    const QString copy = file + QStringLiteral(".bad");
    const TWriteFailureInjection failure(ENOSPC,
                                         [copy](const QString& path) { return path == copy; });
    const auto window = Restart();
    EXPECT_EQ(window->Options().DaysCount_Value(), 8);
    auto* prompter = new avtest::TScriptedPrompter;
    window->SetPrompter(std::unique_ptr<TPrompter>(prompter));
    window->SaveSettings();
    const QStringList errors = ErrorTextsOf(*window);
    // The damage report from loading comes first, then the failed write of the copy.
    ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("обрывается"))) << errors[0].toStdString();
    EXPECT_EQ(errors[1], WriteError(copy));
    EXPECT_EQ(prompter->Texts, QStringList{LangText(QStringLiteral("SaveSettingsError"))});
    // The damaged original stays byte for byte, and no partial copy exists.
    EXPECT_EQ(ReadAll(file), damaged);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// --- The event log on the same full disk ---

namespace {

class LaunchedFileFailuresTest : public TRecordingWindowTest {};

// Collects every column of every row into one flat list, so a text is found in whichever column it
// sits.
QStringList LineTexts(const QTreeWidget* view) {
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        for (int column = 0; column < view->columnCount(); ++column)
            texts.append(view->topLevelItem(i)->text(column));
    }
    return texts;
}

} // namespace

TEST_F(LaunchedFileFailuresTest, AFailureTheEventLogCannotTakeStillShowsInTheEventList) {
    TSettings& settings = Window->Settings();
    avtest::TSmallDisk disk(settings.IniFolder, 64);
    AVTEST_NEED_SMALL_DISK(disk);
    // The storage folder is moved onto the small disk, so the event log file cannot be written
    // once the disk is full.
    settings.SetStorageFolder(settings.IniFolder + QStringLiteral("Log/"));
    ASSERT_TRUE(disk.Fill());
    const TWarningCatcher warnings;
    Window->SaveSettings();

    // LogView is the event list on screen. The failures must appear there even though the log file
    // cannot take them.
    const QStringList shown = LineTexts(Window->findChild<QTreeWidget*>(QStringLiteral("LogView")));
    EXPECT_TRUE(shown.contains(WriteError(settings.SettingsFile)))
        << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.contains(WriteError(settings.ColumnsFile)));
    EXPECT_TRUE(TWarningCatcher::Caught().contains(WriteError(settings.SettingsFile)));
    // The log file must be missing or empty; otherwise the test did not put the log on the full
    // disk.
    EXPECT_FALSE(QFileInfo::exists(Window->EventLog().LogFileOf(av::Clock().Now())) &&
                 QFileInfo(Window->EventLog().LogFileOf(av::Clock().Now())).size() > 0)
        << "the event log was expected to be on the full disk";
}
