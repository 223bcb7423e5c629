// Playing stored records from the journal page: the selected record, the chain to the next
// stored record, search by time and the stop keys. The window's player plays on the synthetic
// output in test time, its timers' ticks run by the pacer; the recorder still uses the
// PulseAudio test server.
#include "app/Prompt.h"
#include "audio/SyntheticPlaybackFixture.h"
#include "audio/playback/AudioFileReader.h"
#include "audio/playback/DSPlayer.h"
#include "journal/JournalRec.h"
#include "language/Lang.h"
#include "support/TestSupport.h"
#include "support/TestTone.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "ui/Auravox.h"
#include "ui/journal/JournalPageController.h"
#include "ui/journal/PlaybackController.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace av;

namespace {

class JournalPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ExpectTestServer can fail fatally; returning then skips building the window.
        avtest::ExpectTestServer();
        if (HasFatalFailure())
            return;
        QDir().mkpath(Program.Path() + QStringLiteral("Ini_Def"));
        TSettingsSources sources;
        sources.ExecutablePath = Program.Path() + QStringLiteral("auravox");
        sources.Title = QStringLiteral("Auravox");
        sources.CommonDataRoot = Data.Path();
        // A no-op Wait keeps startup from pausing.
        sources.Wait = [](int) {};
        Window = std::make_unique<TAuravox>(sources);
        // The window's player is expected to take the synthetic output installed by Synthetic; a
        // null pointer means it did not.
        Output = Synthetic.Backend;
        ASSERT_NE(Output, nullptr) << "the window's player does not use the installed output";
        // Every 100 ms of test time the pacer also runs the window's play timer handler.
        Pacer.SetEvery100Ms([this] { Window->Playback()->PlayTimerTimer(); });
        // Kept as a raw pointer to read Texts and set Answers, while the window owns it through
        // the unique_ptr.
        Prompter = new avtest::TScriptedPrompter(TMsgButton::Ok);
        Window->SetPrompter(std::unique_ptr<TPrompter>(Prompter));
        ASSERT_GT(Window->Playback()->Player().DeviceCount(), 0) << "no output device listed";
        // Keys reach the window's shortcuts only while it is the active window.
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    // A stored WAV record of a tone with its description file; gives its start.
    TDateTime Store(TDateTime start, double seconds) {
        // The file name is the start formatted with FormatDateTime; its folder comes from the
        // window's settings.
        const QString folder = Window->Settings().RecordFolder(start);
        QDir().mkpath(folder);
        const QString path = folder + FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), start) +
                             QStringLiteral(".wav");
        // sox writes a 22050 Hz mono 16-bit 440 Hz sine of the given length.
        const int code = QProcess::execute(
            QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"),
             QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
             path, QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
             QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.3")});
        EXPECT_EQ(code, 0) << "sox is needed (Debian package sox)";
        TJournalRec record;
        record.FileName = QFileInfo(path).fileName();
        record.FilePath = path;
        record.Start = start;
        // TDateTime counts days, as Day + 23.0/24 shows, so seconds are divided by SecondsPerDay.
        record.Stop = start + seconds / SecondsPerDay;
        record.SaveToFile(InfFileNameOf(path));
        return start;
    }

    // Loads the journal from the stored files and shows a day.
    TJournalRecPtr Load(TDateTime record) {
        Window->JournalPage()->LoadJournal();
        Window->JournalPage()->SetJournalDate(DateOf(record));
        return Window->Journal().FindByTime(record);
    }

    // Runs test time, with the ticks of the player and of the window's play timer.
    bool RunUntil(const std::function<bool()>& condition, int ms = 30000) {
        return Pacer.RunUntil(condition, ms);
    }

    // The sound of a stored file as the player decodes it.
    static QByteArray Decoded(const QString& path) {
        TAudioFileReader reader;
        reader.Open(path);
        QByteArray pcm;
        std::vector<char> block(65536);
        for (qint64 n; (n = reader.Read(block.data(), static_cast<qint64>(block.size()))) > 0;)
            pcm.append(block.data(), n);
        return pcm;
    }

    // The stream played the whole file, then at most silence.
    static ::testing::AssertionResult PlayedWhole(const QByteArray& played, const QString& path) {
        const QByteArray sound = Decoded(path);
        if (sound.isEmpty() || played.left(sound.size()) != sound)
            return ::testing::AssertionFailure() << "not the file's sound: " << path.toStdString();
        const QByteArray rest = played.mid(sound.size());
        if (rest.count('\0') != rest.size())
            return ::testing::AssertionFailure() << "sound after the end of " << path.toStdString();
        return ::testing::AssertionSuccess();
    }

    QString Panel(const char* name) const {
        return Window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QAbstractButton* Button(const char* name) const {
        return Window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    const TJournalRec* Playing() const { return Window->Playback()->PlayingRecord(); }

    avtest::TTempFolder Program;
    avtest::TTempFolder Data;
    // The clock is fixed at noon two days after Day.
    avtest::TLocaleGuard Locale{QLocale(QLocale::Russian, QLocale::Russia)};
    TScopedTestClock Clock{EncodeDate(2026, 12, 3) + EncodeTime(12, 0, 0)};
    // Declared before Window, so the synthetic output is installed before the window is built and
    // removed only after it is gone.
    avtest::TScopedSyntheticPlayback Synthetic;
    TSyntheticPlaybackBackend* Output = nullptr; // the window player's
    // Reaches the player through a lambda because Window does not yet exist when the pacer is
    // built.
    avtest::TPlaybackPacer Pacer{*Clock,
                                 [this]() -> TDSPlayer& { return Window->Playback()->Player(); }};
    std::unique_ptr<TAuravox> Window;
    avtest::TScriptedPrompter* Prompter = nullptr;
};

const TDateTime Day = EncodeDate(2026, 12, 1);

} // namespace

TEST_F(JournalPlaybackTest, TheSelectedRecordPlaysAndTheNextStoredDayFollows) {
    // The first record is 1.5 s at 23:00 on Day; the second is 1 s at 06:00 on the next day.
    const TDateTime firstStart = Store(Day + 23.0 / 24, 1.5);           // 23:00:00
    const TJournalRecPtr second = Load(Store(Day + 1 + 6.0 / 24, 1.0)); // next day 06:00
    const TJournalRecPtr first = Window->Journal().FindByTime(firstStart);
    // Loading the second showed the next day; Day is shown again so the list holds only the first
    // record.
    Window->JournalPage()->SetJournalDate(Day);
    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    ASSERT_EQ(files->topLevelItemCount(), 1);
    files->topLevelItem(0)->setSelected(true);
    Button("Button_Play")->click();
    ASSERT_EQ(Playing(), first.get()) << Prompter->Texts.join(u'|').toStdString();

    ASSERT_TRUE(RunUntil([&] { return Button("Button_Stop")->isEnabled(); }));
    EXPECT_EQ(Panel("Panel_PlayInfo_Date"), first->RangeText());
    // The 1.5 s record shows as 00:01.
    EXPECT_EQ(Panel("Panel_PlayInfo_Duration"), QStringLiteral("00:01"));
    EXPECT_TRUE(Panel("Panel_PlayInfo_TimeReal").startsWith(QStringLiteral("23:00:0")));
    EXPECT_TRUE(Panel("Panel_PlayInfo_TimeEstimated").startsWith(QStringLiteral("- 00:0")));

    ASSERT_TRUE(RunUntil([&] { return Playing() == second.get(); }))
        << "the end of the day's last record starts the next stored day's first";
    // 1500 ms is the first record's length; 2500 adds the second's 1000.
    EXPECT_GE(Pacer.Elapsed(), 1500) << "the next record started before the first was heard";
    EXPECT_EQ(Window->JournalPage()->JournalDate(), Day) << "the shown day stays";
    ASSERT_TRUE(RunUntil([&] { return Playing() == nullptr; })) << "nothing follows the last";
    EXPECT_GE(Pacer.Elapsed(), 2500);
    EXPECT_TRUE(RunUntil([&] { return Panel("Panel_PlayInfo_Date").isEmpty(); }));
    EXPECT_TRUE(Prompter->Texts.isEmpty());
    // Each record was heard whole, one after the other.
    const auto streams = Output->Streams();
    // One stream per record, both closed at the end.
    ASSERT_EQ(streams.size(), 2);
    EXPECT_TRUE(PlayedWhole(streams[0].PlayedBytes(), first->FilePath));
    EXPECT_TRUE(PlayedWhole(streams[1].PlayedBytes(), second->FilePath));
    EXPECT_EQ(Output->OpenStreams(), 0);
}

TEST_F(JournalPlaybackTest, SearchByTimeStartsAtTheMomentAndAGapIsReported) {
    const TJournalRecPtr record = Load(Store(Day + 10.0 / 24, 3.0)); // 10:00:00 to 10:00:03
    // Turned off so the end of the record does not chain into another.
    Window->findChild<QCheckBox*>(QStringLiteral("Check_PlayNext"))->setChecked(false);
    TDateTime asked = 0;
    // Replaces the date and time dialog: it checks the day it would open on and hands back asked.
    Window->Playback()->SetDateTimeSelector([&](TDateTime shown, TDateTime& result) {
        EXPECT_EQ(shown, Day) << "the dialog opens on the shown day";
        result = asked;
        return true;
    });

    // 1.5 s into the 3 s record, so the position must lie between 1400 and 1700 ms.
    asked = Day + 10.0 / 24 + 1.5 / SecondsPerDay;
    QTest::keyClick(Window.get(), Qt::Key_F3);
    ASSERT_EQ(Playing(), record.get());
    ASSERT_TRUE(RunUntil([&] { return Button("Button_Stop")->isEnabled(); }));
    EXPECT_GE(Window->Playback()->Player().Position(), 1400) << "playing starts at the moment";
    EXPECT_LT(Window->Playback()->Player().Position(), 1700);
    EXPECT_TRUE(Panel("Panel_PlayInfo_TimeReal").startsWith(QStringLiteral("10:00:0")));

    // Space stops playing whichever control has the focus.
    Window->findChild<QTreeWidget*>(QStringLiteral("FileView"))->setFocus();
    QTest::keyClick(Window->findChild<QTreeWidget*>(QStringLiteral("FileView")), Qt::Key_Space);
    EXPECT_EQ(Playing(), nullptr);
    EXPECT_EQ(Window->Playback()->Player().State(), TDSPlayer::Stopped);
    EXPECT_FALSE(Button("Button_Stop")->isEnabled());
    EXPECT_TRUE(Panel("Panel_PlayInfo_Duration").isEmpty());

    // The record covers 10:00:00 up to but not including 10:00:03, so nothing plays and
    // NoRecordForTime is shown.
    asked = Day + 10.0 / 24 + 3.0 / SecondsPerDay; // the record's stop belongs to no record
    Button("Button_FindAndPlay")->click();
    EXPECT_EQ(Playing(), nullptr);
    EXPECT_EQ(Prompter->Texts, QStringList{LangText(QStringLiteral("NoRecordForTime"))});
}

TEST_F(JournalPlaybackTest, AMissingFileWarnsAndTheRecordIsNotDeletedWhilePlaying) {
    Store(Day + 8.0 / 24, 1.0);
    const TJournalRecPtr kept = Load(Store(Day + 9.0 / 24, 3.0));
    const TJournalRecPtr gone = Window->Journal().FindByTime(Day + 8.0 / 24);
    QFile::remove(gone->FilePath);
    // The missing file gives one FileNotFound prompt naming the path, and nothing plays.
    Window->Playback()->PlayRecord(gone, 0);
    EXPECT_EQ(Playing(), nullptr);
    EXPECT_EQ(Prompter->Texts,
              QStringList{LangFormat(QStringLiteral("FileNotFound"), {gone->FilePath})});

    Window->Playback()->PlayRecord(kept, 0);
    ASSERT_EQ(Playing(), kept.get());
    // Yes answers the deletion's confirmation.
    Prompter->Answers = {TMsgButton::Yes};
    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    for (int i = 0; i < files->topLevelItemCount(); ++i)
        files->topLevelItem(i)->setSelected(true);
    Window->JournalPage()->DeleteSelectedRecords();
    EXPECT_TRUE(QFile::exists(kept->FilePath)) << "the playing record is skipped";
    // The record without a file is removed from the journal; the playing one stays, leaving a
    // count of 1.
    EXPECT_EQ(Window->Journal().Count(), 1);
    Window->Playback()->StopPlaying();
}
