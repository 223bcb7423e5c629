/*
 * Drives the recorder's core through whole runs without a window, on the TCoreTest fixture's
 * synthetic sine, test clock and scripted prompter. Each test writes its settings files first,
 * then launches, and moves the clock with Record so the core's timers see every second. It then
 * closes by a signal or by the operator and reads back the day's event log, the stored files and
 * the settings files. The cases cover a scheduled record, closes asked for at several points of
 * the start, a close whose settings save fails, a reload during a record, an unreadable AutoRecord
 * value, a WAV left by a hung encoder, and the folder options. Logs are read only after Closed has
 * arrived.
 */
#include "CoreFixture.h"

#include "files/FileReplacing.h"
#include "language/Lang.h"
#include "settings/IniFile32.h"

#include <QDirIterator>

#include <cerrno>

namespace {

using namespace av;

using avtest::FilesBelow;

// Returns the value of the first line that starts with "key=", trimmed, which also drops the CR of
// a CRLF line; empty when no line matches. The '=' keeps a key from matching a longer one that
// starts with the same name.
QString IniValue(const QByteArray& ini, const char* key) {
    for (const QByteArray& line : ini.split('\n')) {
        if (line.startsWith(QByteArray(key) + '='))
            return QString::fromUtf8(line.mid(qstrlen(key) + 1)).trimmed();
    }
    return {};
}

// --- A whole run without a window ---

TEST_F(TCoreTest, AScheduledRecordIsMadeStoredAndClosedInOrder) {
    // Start at 09:30:05 and stop at 09:30:15, that is 5 s and 15 s after the fixture clock's
    // 09:30:00.
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nMP3Check_Checked=False\r\n");
    WriteIni(QStringLiteral("StartTimes.ini"), "09:30:05\r\n");
    WriteIni(QStringLiteral("StopTimes.ini"), "09:30:15\r\n");
    Launch();
    EXPECT_FALSE(Core->IsRecording()) << "nothing is due before the start time";

    // After 8 s the clock reads 09:30:08, past the start. After 10 more it reads 09:30:18, past
    // the stop.
    Record(8);
    ASSERT_TRUE(Core->IsRecording()) << "the start time passed";
    Record(10);
    EXPECT_FALSE(Core->IsRecording()) << "the stop time passed";
    ASSERT_TRUE(WaitFor([this] { return Core->Journal().Count() == 1; }));
    const QStringList stored =
        FilesBelow(Core->Settings().StorageFolder(), QStringLiteral("*.wav"));
    ASSERT_EQ(stored.size(), 1);
    // The file is named after the scheduled start second, not after the launch time.
    EXPECT_TRUE(stored[0].endsWith(QStringLiteral("20261213-093005.wav")))
        << stored[0].toStdString();
    EXPECT_EQ(FilesBelow(Core->Settings().StorageFolder(), QStringLiteral("*.inf")).size(), 1);

    Core->RequestClose(TCloseCause::Signal);
    ASSERT_TRUE(WaitFor([this] { return ClosedCount == 1; }));
    // The log must open with ProgStart, hold the block's start before its stop, and end with
    // ProgStop. Nothing was asked, and the temporary folder holds no WAV.
    const QList<TEventKind> kinds = DayKinds();
    ASSERT_GE(kinds.size(), 4);
    EXPECT_EQ(kinds.first(), TEventKind::ProgStart);
    EXPECT_TRUE(kinds.contains(TEventKind::BlockStart));
    EXPECT_LT(kinds.indexOf(TEventKind::BlockStart), kinds.indexOf(TEventKind::BlockStop));
    EXPECT_EQ(kinds.last(), TEventKind::ProgStop);
    EXPECT_TRUE(Prompter->Texts.isEmpty());
    EXPECT_TRUE(FilesBelow(Core->Settings().RecordTempFolder(), QStringLiteral("*.wav")).isEmpty());
}

// --- A close asked for while the program starts ---

enum class TCloseStage { BeforeLaunch, WhileLoading, RightAfterStart };

class HeldCloseTest : public TCoreTest, public ::testing::WithParamInterface<TCloseStage> {};

// AutoRecord on would start a record during the start-up; each stage asks for a close before that
// can happen. DaysCount 33 checks that the operator's file is written back unchanged rather than
// with defaults.
TEST_P(HeldCloseTest, TheOperatorsSettingsStayAndTheLogReadsStartThenStop) {
    const QByteArray settings = "[Auravox]\r\nAutoRecord_Checked=True\r\nDaysCount_Value=33\r\n"
                                "MP3Check_Checked=False\r\n";
    WriteIni(QStringLiteral("AuravoxSet.ini"), settings);
    std::function<void()> started;
    switch (GetParam()) {
    case TCloseStage::BeforeLaunch:
        Core->RequestClose(TCloseCause::Signal);
        break;
    case TCloseStage::WhileLoading: {
        TCoreViewHooks hooks;
        // The hook runs while the settings load, so the close request lands in the middle of
        // loading.
        hooks.LoadView = [this](const TIniFile32&, TSettingsDamage&) {
            Core->RequestClose(TCloseCause::Signal);
        };
        Core->SetViewHooks(std::move(hooks));
        break;
    }
    case TCloseStage::RightAfterStart:
        // Before the start-up job's main part, which would start the record.
        started = [this] { Core->RequestClose(TCloseCause::Signal); };
        break;
    }
    Launch(started);
    ASSERT_TRUE(WaitFor([this] { return ClosedCount == 1; }));
    // Two more seconds on the clock and a spin of the event loop give any pending start a chance,
    // which must not happen once the close began.
    Clock->AdvanceSeconds(2);
    Spin(300);

    EXPECT_EQ(ClosedCount, 1);
    EXPECT_FALSE(Core->IsRecording()) << "nothing starts a record once closing began";
    const QByteArray kept = ReadIni(QStringLiteral("AuravoxSet.ini"));
    EXPECT_EQ(IniValue(kept, "AutoRecord_Checked"), QStringLiteral("True"));
    EXPECT_EQ(IniValue(kept, "DaysCount_Value"), QStringLiteral("33"));
    const QList<TEventLine> events = DayEvents();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].Kind, TEventKind::ProgStart);
    EXPECT_EQ(events[1].Kind, TEventKind::ProgStop);
    EXPECT_EQ(events[1].Text, LangFormat(QStringLiteral("ProgramStop"),
                                         {QStringLiteral("0"), QStringLiteral("00:00:00")}));
    EXPECT_TRUE(FilesBelow(Data.Path(), QStringLiteral("*.wav")).isEmpty());
    EXPECT_TRUE(Prompter->Texts.isEmpty());
    // Further requests change nothing.
    Core->RequestClose(TCloseCause::Signal);
    Spin(50);
    EXPECT_EQ(ClosedCount, 1);
}

// Each stage runs as its own test with a fresh fixture and folders.
INSTANTIATE_TEST_SUITE_P(Stages, HeldCloseTest,
                         ::testing::Values(TCloseStage::BeforeLaunch, TCloseStage::WhileLoading,
                                           TCloseStage::RightAfterStart));

TEST_F(TCoreTest, AnOperatorsCloseDuringTheStartIsHeldToo) {
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nDaysCount_Value=21\r\n");
    // Before the launch, an operator's close is only noted: it is requested but not yet closing.
    // It takes effect once the start has finished, and the file keeps the value 21.
    Core->RequestClose(TCloseCause::Operator);
    EXPECT_TRUE(Core->CloseRequested());
    EXPECT_FALSE(Core->Closing());
    Launch();
    ASSERT_TRUE(WaitFor([this] { return ClosedCount == 1; }));
    EXPECT_EQ(IniValue(ReadIni(QStringLiteral("AuravoxSet.ini")), "DaysCount_Value"),
              QStringLiteral("21"));
}

// --- Closing by a signal asks nobody ---

TEST_F(TCoreTest, ASignalsCloseWithAnUnwritableSettingsFileReportsAndEnds) {
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nMP3Check_Checked=False\r\n");
    Launch();
    Core->Recorder().StartRecording(false);
    ASSERT_TRUE(Core->IsRecording());
    Record(2);
    {
        const QString settingsFile = Core->Settings().SettingsFile;
        // Writes to the settings file alone fail with ENOSPC while this object lives; it ends at
        // the closing brace, after Closed has arrived.
        const TWriteFailureInjection full(
            ENOSPC, [settingsFile](const QString& path) { return path == settingsFile; });
        Core->RequestClose(TCloseCause::Signal);
        ASSERT_TRUE(WaitFor([this] { return ClosedCount == 1; }));
    }
    // A signal's close shows no dialog. The save failure becomes an Error event instead, ProgStop
    // stays last, and the record is still stored.
    EXPECT_TRUE(Prompter->Texts.isEmpty()) << Prompter->Texts.join(u'|').toStdString();
    const QList<TEventLine> events = DayEvents();
    const auto reported = std::find_if(events.cbegin(), events.cend(), [](const TEventLine& e) {
        return e.Kind == TEventKind::Error &&
               e.Text.startsWith(LangText(QStringLiteral("SaveSettingsError")));
    });
    EXPECT_NE(reported, events.cend()) << "the message became an Error event";
    EXPECT_EQ(events.last().Kind, TEventKind::ProgStop);
    ASSERT_TRUE(WaitFor([this] { return Core->Journal().Count() == 1; }))
        << "the record was stored";
}

// --- Reload ---

TEST_F(TCoreTest, AReloadTakesTheNewListsAndLetsTheRecordGoOn) {
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nMP3Check_Checked=False\r\n");
    // The start time 09:00:00 already lies before the clock's 09:30:00, so nothing starts by
    // schedule and the record is started by hand.
    WriteIni(QStringLiteral("StartTimes.ini"), "09:00:00\r\n");
    Launch();
    Core->Recorder().StartRecording(false);
    ASSERT_TRUE(Core->IsRecording());
    EXPECT_FALSE(Core->Recorder().NextStopText().contains(QStringLiteral("09:31:00")));

    WriteIni(QStringLiteral("StopTimes.ini"), "09:31:00\r\n");
    WriteIni(QStringLiteral("AuravoxSet.ini"),
             "[Auravox]\r\nMP3Check_Checked=False\r\nDaysCount_Value=12\r\n");
    // The reload brings in a stop time and DaysCount 12 while recording. The running record goes
    // on and takes the new stop.
    Core->ReloadSettings();
    EXPECT_TRUE(Core->IsRecording()) << "a running record goes on";
    EXPECT_TRUE(Core->Recorder().NextStopText().contains(QStringLiteral("09:31:00")))
        << Core->Recorder().NextStopText().toStdString();
    EXPECT_EQ(Core->Options().DaysCount_Value(), 12);
    Spin(100);
    const QList<TEventLine> events = DayEvents();
    EXPECT_TRUE(std::any_of(events.cbegin(), events.cend(), [](const TEventLine& e) {
        return e.Kind == TEventKind::Info && e.Text == LangText(QStringLiteral("SettingsReloaded"));
    }));
    // The clock moves from 09:30:00 to 09:31:01, one second past the new stop.
    Record(61);
    EXPECT_FALSE(Core->IsRecording()) << "the new stop time ended the record";
}

// --- Damaged settings ---

// An "AutoRecord" that cannot be read takes its default, "off", in a new folder; where the
// recorder ran before (its marker is there, or the archive holds records) it takes "on", so a
// damaged file does not keep a recorder that was recording from starting again.
TEST_F(TCoreTest, AnUnreadableAutoRecordTakesOnWhereTheFolderRecordedBefore) {
    struct TCase {
        const char* Name;
        bool Marker; // the last run left its marker
        bool Records;
    };
    // In this order: the second case's record is the third case's archive.
    const TCase cases[] = {
        {"a new folder", false, false},
        {"the last run did not end", true, true},
        {"the archive holds a record", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // MakeCore makes a new core over the same folders, so the settings, the marker and the
        // archive left by the previous case stay in place. "Tru" is a value that cannot be read as
        // true or false.
        MakeCore();
        WriteIni(QStringLiteral("AuravoxSet.ini"),
                 "[Auravox]\r\nMP3Check_Checked=False\r\nAutoRecord_Checked=Tru\r\n");
        if (c.Marker)
            WriteIni(QStringLiteral("Auravox.run"), "13.12.2026 08:00:00\r\n");
        int startupDone = 0;
        QObject::connect(Core.get(), &TAuravoxCore::StartupJobDone, [&] { ++startupDone; });
        Launch();
        // The record, if any, starts in the start-up job, so its end is awaited before IsRecording
        // is checked.
        ASSERT_TRUE(WaitFor([&] { return startupDone == 1; }));
        EXPECT_EQ(Core->IsRecording(), c.Records);
        EXPECT_EQ(Core->Options().AutoRecord_Checked(), c.Records);
        const QList<TEventLine> events = DayEvents();
        EXPECT_TRUE(std::any_of(events.cbegin(), events.cend(), [](const TEventLine& e) {
            return e.Kind == TEventKind::Error && e.Text.contains(QStringLiteral("AutoRecord"));
        })) << "the damage is reported";
        // Two seconds of sound give the second case a record to store, which becomes the third
        // case's archive. ClosedCount is a fixture member that MakeCore does not reset, so it is
        // reset here.
        Record(2);
        Core->RequestClose(TCloseCause::Signal);
        ASSERT_TRUE(WaitFor([this] { return ClosedCount > 0; }));
        ClosedCount = 0;
    }
}

// --- Records left by a close in order ---

// Closing could not wait for a hung encoder, so the WAV stays for the next start. That start
// stores it, and its log does not call the previous run a crash.
TEST_F(TCoreTest, ARecordLeftByAnOrderlyCloseIsNoSignOfACrash) {
    // Writes a shell script and a one-entry Encoders.ini into the program's Encoders folder. It is
    // called before MakeCore so the new core reads that list.
    const auto useEncoder = [this](const QByteArray& script) {
        const QString folder = Program.Path() + QStringLiteral("Encoders/");
        QFile program(folder + QStringLiteral("enc.sh"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
        program.write("#!/bin/sh\n" + script + "\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile list(folder + QStringLiteral("Encoders.ini"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write("[Encoder]\nDescription=Script\nFileName=enc.sh\n"
                   "ParamOrder=\"[Source]\" \"[Dest]\"\nFormat=F\nBitrate=0\nSwitch=\n");
    };
    // This encoder writes a partial file, then sleeps for 600 s. With a 500 ms close wait, the
    // close gives up on it and leaves the WAV in the temporary folder.
    useEncoder("echo partial > \"$2\"\nexec sleep 600");
    MakeCore();
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nMP3Check_Checked=True\r\n");
    Core->SetCloseEncoderWait(std::chrono::milliseconds(500));
    Launch();
    Core->Recorder().StartRecording(false);
    ASSERT_TRUE(Core->IsRecording());
    Record(2);
    Core->RequestClose(TCloseCause::Signal);
    ASSERT_TRUE(WaitFor([this] { return ClosedCount == 1; }));
    ASSERT_EQ(FilesBelow(Core->Settings().RecordTempFolder(), QStringLiteral("*.wav")).size(), 1);

    // The next encoder copies the source to the destination, so the next start can store the WAV
    // that was left, 60 s later on the clock.
    useEncoder("cp \"$1\" \"$2\"");
    Clock->AdvanceSeconds(60);
    MakeCore();
    Launch();
    ASSERT_TRUE(WaitFor([this] { return Core->Journal().Count() == 1; }));
    QStringList errors;
    QString found;
    for (const TEventLine& e : DayEvents()) {
        if (e.Kind == TEventKind::Error)
            errors.append(e.Text);
        if (e.Text.startsWith(QStringLiteral("Найдена запись")))
            found = e.Text;
    }
    // No Error line may call the previous run unfinished. The found-record line must name the
    // interruption at closing instead.
    EXPECT_FALSE(errors.join(u'|').contains(QStringLiteral("не был завершён штатно")))
        << errors.join(u'|').toStdString();
    EXPECT_TRUE(found.startsWith(QStringLiteral(
        "Найдена запись, сохранение которой было прервано при закрытии программы: ")))
        << found.toStdString();
}

// --- Folders ---

TEST_F(TCoreTest, TheFolderOptionsAndTheSettingsNameTheSameFolders) {
    // The storage folder the fixture gives before any settings file is loaded.
    const QString storage = Core->Settings().StorageFolder();
    const QString other = Data.Path() + QStringLiteral("Archive");
    struct TCase {
        QByteArray Line;
        QString Storage; // the folder the settings hold after the load
    };
    const TCase cases[] = {
        // A blank line keeps the folder it would have had, never one relative to the start.
        {"DirEdit_Text=\r\n", storage},
        {"DirEdit_Text=" + other.toUtf8() + "\r\n", other + u'/'},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line.toStdString());
        MakeCore();
        WriteIni(QStringLiteral("AuravoxSet.ini"),
                 "[Auravox]\r\nMP3Check_Checked=False\r\n" + c.Line);
        Launch();
        EXPECT_EQ(Core->Settings().StorageFolder(), c.Storage);
        // The option must show the folder actually in use, with its trailing slash.
        EXPECT_EQ(Core->Options().DirEdit_Text(), c.Storage) << "the option shows what is used";
        EXPECT_FALSE(Core->Settings().RecordTempFolder().isEmpty());
    }
    // The operator's choice reaches the settings at once.
    Core->ChangeFolder(true, other + QStringLiteral("2"));
    EXPECT_EQ(Core->Settings().StorageFolder(), other + QStringLiteral("2/"));
}

} // namespace
