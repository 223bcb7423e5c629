/*
 * Tests FinishRecord. It takes a finished recording's temporary WAV, can run an external encoder
 * from an encoder list, stores the result or the WAV in the day folder with a description file
 * beside it, adds a journal entry and writes events to the day's event log. The fixture holds a
 * temporary root, a Russian locale, a fixed test clock, settings, the event log, options,
 * encoders, the journal, a shared finishing counter and the limits. Each test writes an encoder
 * list and a shell script that acts as the encoder, builds a record with MakeRecord and passes it
 * to Finish. It then checks the day folder, the journal and the events. Table-driven tests call
 * ClearStorage before each case, and some tests need the lame program on the path.
 */
#include "encoders/EncoderList.h"
#include "eventlog/EventLog.h"
#include "files/FileReplacing.h"
#include "files/TextFiles.h"
#include "finishing/FinishRecord.h"
#include "journal/JournalRecList.h"
#include "journal/SoundFileInfo.h"
#include "options/Options.h"
#include "recording/CurrentRecord.h"
#include "schedule/LogBlock.h"
#include "settings/CommonSettings.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using namespace av;
using namespace std::chrono_literals;

namespace {

// The exact text of the single Error event expected whenever no usable encoder can be chosen.
const QString NotFoundText = QStringLiteral("Не найден кодировщик.");
// The opening of the Error event after a failed compression; ExpectFailureEvents appends a space
// and the specific reason.
const QString FailedText =
    QStringLiteral("Сжатие блока завершилось неудачей. Блок сохранен без сжатия.");
// The encoder's report, then the stored file.
const QRegularExpression OkText(
    QStringLiteral("^Сжатие блока завершено! Время сжатия: \\d+(,\\d\\d?)? сек\\. Скорость сжатия: "
                   "\\d+(,\\d\\d?)?\\. Файл записи: \\S+\\.mp3$"));

// A PCM WAV file: 44100 Hz, 16 bit, stereo, a 440 Hz tone.
void WriteWav(const QString& path, double seconds = 1.0) {
    // One second at 44100 Hz, 2 channels and 2 bytes per sample is 176400 bytes of samples. The
    // 20-second WAV written later is 3528000 bytes, which is why that test checks for more than
    // 3000000.
    const QByteArray wav =
        avtest::PcmWav(44100, 2, 16, avtest::SinePcm16(44100, 2, seconds, 440, 8000));
    // Creates the parent folders first, because the temporary folder name contains blanks and
    // quotes and may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT here ends only this helper, as gtest fatal assertions do in void functions.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(wav), wav.size());
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A missing or unreadable file yields an empty array, so a comparison with expected content
    // fails instead of crashing the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FilesIn(const QString& folder) {
    // Hidden files are listed so that dot-prefixed leftovers would show up. Sorting by name makes
    // the list comparable with a fixed QStringList.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// An encoder list with one encoder whose program is a shell script in the list's folder.
QByteArray ScriptEncoderList(const char* program = "enc.sh") {
    // The script receives the quoted source as $1 and the quoted destination as $2. Switch is
    // empty, so [Param] adds no argument, as the argument-dump test confirms. Bitrate=1 keeps the
    // minimum plausible size tiny, so a copied WAV always passes.
    return QByteArray("[Encoder]\nDescription=Script\nFileName=") + program +
           "\nParamOrder=\"[Source]\" \"[Dest]\" [Param]\nFormat=Copy\nBitrate=1\nSwitch=\n";
}

class FinishRecordTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so Root must stay declared before Settings and
    // Settings before Log. The Russian locale supplies the decimal comma and the month folder
    // name. The clock stands five seconds after the default stamp 10:00:00.
    FinishRecordTest()
        : Locale(QLocale(QLocale::Russian, QLocale::Russia)),
          Clock(EncodeDateTime(2024, 3, 5, 10, 0, 5)), Settings(avtest::MakeSettings(Root)),
          Log(*Settings, {}) {
        // By default compression is on and the first encoder and its first format are selected;
        // tests override these per case.
        Options.SetMP3Check_Checked(true);
        Options.SetEncoderBox_ItemIndexSave(0);
        Options.SetFormatBox_ItemIndexSave(0);
    }

    // Folder names with blanks and quotes, which must reach the encoder unchanged.
    QString TempFolder() const { return Root.Path() + QStringLiteral("tmp rec \"q\" it's/"); }
    // Year, month name and day match the default stamp, and the brackets and quotes check that the
    // stored paths are passed unchanged.
    QString DayFolder() const {
        return Root.Path() + QStringLiteral("store [1] \"x\"/2024/Март/05/");
    }
    QString EncoderFolder() const { return Root.Path() + QStringLiteral("enc dir/"); }

    // The WAV is named by the stamp, and Start is parsed from that stamp (0 if it does not parse).
    // Stop is one second later, matching the one-second WAV and the 10:00:01 that ExpectStored
    // checks.
    std::unique_ptr<TCurrentRecord>
    MakeRecord(const QString& stamp = QStringLiteral("20240305-100000"), bool writeWav = true) {
        auto record = std::make_unique<TCurrentRecord>();
        record->WavFile = TempFolder() + stamp + QStringLiteral(".wav");
        record->DestFolder = DayFolder();
        record->Description = QStringLiteral("Утро \"1\"");
        record->Start = StartFromFileName(stamp).value_or(0);
        record->Stop = record->Start + SecondsToDays(1);
        // Pass writeWav false to finish a WAV that a test has already rewritten, or to test a
        // missing WAV.
        if (writeWav)
            WriteWav(record->WavFile);
        return record;
    }

    // Ownership of the record moves into FinishRecord and any record it hands back is dropped
    // here. Tests that need the handed-back record call FinishRecord directly.
    void Finish(std::unique_ptr<TCurrentRecord> record, const TProcessOutput& output = {}) {
        FinishRecord(std::move(record), Options, Encoders, Journal, Log, FinishingCount, Capture,
                     output, Limits);
    }

    // The list is written into the encoder folder, so a relative FileName such as enc.sh resolves
    // to a script beside it.
    void UseEncoderList(const QByteArray& list) {
        Encoders.LoadFromFile(Root.Write(QStringLiteral("enc dir/Encoders.ini"), list));
    }
    QString WriteScript(const QByteArray& body, const QString& name = QStringLiteral("enc.sh")) {
        const QString path =
            Root.Write(QStringLiteral("enc dir/") + name, "#!/bin/sh\n" + body + "\n");
        // Owner-only read, write and execute; without the execute bit the script could not be
        // started as the encoder.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Root.Write takes a path relative to the root, so the root prefix is cut off. The path must
    // lie under Root.Path().
    void WriteFile(const QString& path, const QByteArray& content) const {
        Root.Write(path.mid(Root.Path().size()), content);
    }

    // Back to an empty storage folder, journal and day log for the next case of a table.
    void ClearStorage() {
        // The whole storage root is removed, not just the day folder, so files under other names
        // cannot leak between cases. Removing today's log resets the event count to zero.
        Journal.Clear();
        QDir(Root.Path() + QStringLiteral("store [1] \"x\"/")).removeRecursively();
        QFile::remove(Log.LogFileOf(Clock->Now()));
    }

    // The log file is chosen by the fixed clock's current time, so every event of a test lands in
    // one file.
    QList<TEventLine> Events() { return ReadEventLog(Log.LogFileOf(Clock->Now())).Lines; }

    // The description file beside the stored file and the journal's only entry both describe
    // the record as stored under that name.
    void ExpectStored(const QString& fileName, const QString& encoder, const QString& format) {
        const QString path = DayFolder() + fileName;
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        TJournalRec read;
        // The description file is found by InfFileNameOf from the stored path, and the same name
        // must appear as the journal entry's InfFileName.
        ASSERT_TRUE(read.LoadFromFile(InfFileNameOf(path)));
        EXPECT_EQ(read.FileName, fileName);
        EXPECT_EQ(read.FilePath, path);
        EXPECT_EQ(read.Description, QStringLiteral("Утро \"1\""));
        EXPECT_EQ(read.Encoder, encoder);
        EXPECT_EQ(read.Format, format);
        ASSERT_EQ(Journal.Count(), 1);
        const TJournalRecPtr entry = Journal.Items(0);
        EXPECT_EQ(entry->FilePath, path);
        EXPECT_EQ(entry->FileName, fileName);
        EXPECT_EQ(entry->InfFileName, InfFileNameOf(path));
        EXPECT_EQ(entry->Encoder, encoder);
        EXPECT_EQ(entry->Format, format);
        // Start comes from the stamp and Stop from MakeRecord's one-second length. The times are
        // compared with SameMoment instead of ==.
        EXPECT_TRUE(SameMoment(entry->Start, EncodeDateTime(2024, 3, 5, 10, 0, 0)));
        EXPECT_TRUE(SameMoment(entry->Stop, EncodeDateTime(2024, 3, 5, 10, 0, 1)));
        EXPECT_TRUE(SameMoment(read.Start, entry->Start));
        EXPECT_TRUE(SameMoment(read.Stop, entry->Stop));
    }

    // The information event with the command line (the encoder writes under the unfinished
    // name of the target) and its code, then "EncoderFailed" followed by the reason.
    void ExpectFailureEvents(const QString& program, const QString& target, int code,
                             const QString& reason) {
        const QList<TEventLine> events = Events();
        // The Info event with the command line is logged even when the run fails, so a failure
        // always gives exactly two events.
        ASSERT_EQ(events.size(), 2);
        EXPECT_EQ(events[0].Kind, TEventKind::Info);
        // The expected line is the quoted program, the quoted source WAV, the quoted unfinished
        // path of the target and then the exit code in brackets. For example, exit 3 ends with "
        // [3]".
        EXPECT_EQ(events[0].Text, u'"' + program + QStringLiteral("\" \"") + TempFolder() +
                                      QStringLiteral("20240305-100000.wav\" \"") +
                                      UnfinishedPath(target) + QStringLiteral("\" [") +
                                      QString::number(code) + u']');
        EXPECT_EQ(events[1].Kind, TEventKind::Error);
        EXPECT_EQ(events[1].Text, FailedText + u' ' + reason);
    }

    // Wave is the encoder name recorded for a WAV stored uncompressed. CaptureText joins the three
    // capture texts with spaces and is recorded as its format.
    const QString Wave = QStringLiteral("Wave PCM");
    const QString CaptureText = QStringLiteral("44100 Hz 16 bit Stereo");

    avtest::TTempFolder Root;
    avtest::TLocaleGuard Locale;
    TScopedTestClock Clock;
    std::unique_ptr<TSettings> Settings;
    TEventLog Log;
    TOptions Options;
    TEncoderList Encoders;
    TJournalRecList Journal;
    // Shared by every finishing. Tests expect 0 after each one, and the failing-encoder test sees
    // 1 while the encoder's output arrives.
    std::atomic<int> FinishingCount{0};
    TCaptureFormatTexts Capture{QStringLiteral("44100 Hz"), QStringLiteral("16 bit"),
                                QStringLiteral("Stereo")};
    // Defaults apply unless a test shortens FileWait, EncoderMinimum or StopGrace, or sets
    // StopEncoders.
    TFinishLimits Limits;
};

void RequireLame() {
    // Fails with an install hint when lame is not found on the executable search path.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        << "The encoder program \"lame\" is missing: install the Debian package \"lame\" "
           "(apt-get install lame).";
}

} // namespace

TEST_F(FinishRecordTest, CompressesWithLameFromTheShippedEncoderList) {
    RequireLame();
    // Uses the shipped encoder list; its first encoder must be the one whose description is "LAME
    // MP3".
    Encoders.LoadFromFile(QStringLiteral(AURAVOX_TEST_RESOURCES "/Encoders/Encoders.ini"));
    ASSERT_GT(Encoders.Count(), 0);
    ASSERT_EQ(Encoders.Items(0)->Description, QStringLiteral("LAME MP3"));
    Options.SetFormatBox_ItemIndexSave(2);
    // The format text that ExpectStored later requires in both the description file and the
    // journal.
    const QString format = Encoders.Items(0)->Formats.at(2).Format;

    auto record = MakeRecord();
    const QString wav = record->WavFile;
    // The weak pointer outlives the record, so after Finish the test can check that the record and
    // its block were freed.
    const std::weak_ptr<TLogBlock> block = record->Block = std::make_shared<TLogBlock>();
    Finish(std::move(record));

    EXPECT_FALSE(QFileInfo::exists(wav));
    EXPECT_EQ(FilesIn(DayFolder()), (QStringList{QStringLiteral("20240305-100000.inf"),
                                                 QStringLiteral("20240305-100000.mp3")}));
    const QByteArray mp3 = ReadAll(DayFolder() + QStringLiteral("20240305-100000.mp3"));
    ASSERT_GT(mp3.size(), 4000); // about 16 KB for 1 s at 128 kbit/s
    // Accepts either an ID3 tag or an MPEG frame sync: a 0xFF byte followed by a byte whose top
    // three bits are set.
    EXPECT_TRUE(mp3.startsWith("ID3") ||
                (static_cast<uchar>(mp3[0]) == 0xFF && (static_cast<uchar>(mp3[1]) & 0xE0) == 0xE0))
        << "no MPEG audio frame at the start";
    ExpectStored(QStringLiteral("20240305-100000.mp3"), QStringLiteral("LAME MP3"), format);

    const QList<TEventLine> events = Events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].Kind, TEventKind::Info);
    EXPECT_TRUE(OkText.match(events[0].Text).hasMatch()) << events[0].Text.toStdString();
    // Back to 0 once finishing ends, whatever path it took.
    EXPECT_EQ(FinishingCount.load(), 0);
    EXPECT_TRUE(block.expired()) << "the record was not freed";
}

TEST_F(FinishRecordTest, CompressionOffMovesTheWavWithoutEvents) {
    // With compression off, no encoder runs even though a working script is present.
    Options.SetMP3Check_Checked(false);
    UseEncoderList(ScriptEncoderList());
    WriteScript("cp \"$1\" \"$2\"");
    auto record = MakeRecord();
    const QString wav = record->WavFile;
    const QByteArray content = ReadAll(wav);
    Finish(std::move(record));

    EXPECT_FALSE(QFileInfo::exists(wav));
    EXPECT_EQ(ReadAll(DayFolder() + QStringLiteral("20240305-100000.wav")), content);
    EXPECT_EQ(FilesIn(DayFolder()), (QStringList{QStringLiteral("20240305-100000.inf"),
                                                 QStringLiteral("20240305-100000.wav")}));
    ExpectStored(QStringLiteral("20240305-100000.wav"), Wave, CaptureText);
    // An uncompressed store logs no events at all.
    EXPECT_TRUE(Events().isEmpty());
    EXPECT_EQ(FinishingCount.load(), 0);
}

TEST_F(FinishRecordTest, NoUsableEncoderStoresTheWavWithEncoderNotFound) {
    struct TCase {
        const char* Name;
        QByteArray List;
        int EncoderIndex;
        int FormatIndex;
    };
    // Each list leaves no usable choice: the list is empty, the encoder has no Format entries, the
    // program file is absent, the saved format index 3 lies beyond the single format, or the saved
    // encoder index 2 lies beyond the single encoder.
    const TCase cases[] = {
        {"empty list", "", 0, 0},
        {"encoder without formats",
         "[Encoder]\nDescription=Bare\nFileName=enc.sh\nParamOrder=\"[Source]\" \"[Dest]\"\n", 0,
         0},
        {"program missing", ScriptEncoderList("no-such-encoder"), 0, 0},
        {"saved format gone", ScriptEncoderList(), 0, 3},
        {"saved encoder gone", ScriptEncoderList(), 2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearStorage();
        UseEncoderList(c.List);
        // The working script is written in every case, so only the listed cause differs.
        WriteScript("cp \"$1\" \"$2\"");
        Options.SetEncoderBox_ItemIndexSave(c.EncoderIndex);
        Options.SetFormatBox_ItemIndexSave(c.FormatIndex);

        auto record = MakeRecord();
        const QString wav = record->WavFile;
        Finish(std::move(record));

        EXPECT_FALSE(QFileInfo::exists(wav));
        ExpectStored(QStringLiteral("20240305-100000.wav"), Wave, CaptureText);
        const QList<TEventLine> events = Events();
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].Kind, TEventKind::Error);
        EXPECT_EQ(events[0].Text, NotFoundText);
        EXPECT_EQ(FinishingCount.load(), 0);
    }
}

TEST_F(FinishRecordTest, FailingEncoderReportsItsCommandLineAndStoresTheWav) {
    struct TCase {
        const char* Name;
        bool ShowEncoder;
    };
    for (const TCase& c : {TCase{"window shown", true}, TCase{"window hidden", false}}) {
        SCOPED_TRACE(c.Name);
        ClearStorage();
        UseEncoderList(ScriptEncoderList());
        // The script prints one line naming its source and exits with code 3.
        const QString program = WriteScript("echo working on \"$1\"\nexit 3");
        Options.SetCheck_ShowEncoder_Checked(c.ShowEncoder);

        QString output;
        int countWhileRunning = -1;
        auto record = MakeRecord();
        const QString wav = record->WavFile;
        // The callback collects the encoder's output and samples the counter while the encoder
        // runs.
        Finish(std::move(record), [&](const QString& text) {
            output += text;
            countWhileRunning = FinishingCount.load();
        });

        // What the encoder said ends the reason, whether it was shown or not.
        ExpectFailureEvents(program, DayFolder() + QStringLiteral("20240305-100000.mp3"), 3,
                            QStringLiteral("Кодировщик завершился с кодом 3. Вывод кодировщика: "
                                           "working on ") +
                                wav);
        EXPECT_FALSE(QFileInfo::exists(wav));
        ExpectStored(QStringLiteral("20240305-100000.wav"), Wave, CaptureText);
        EXPECT_EQ(FilesIn(DayFolder()), (QStringList{QStringLiteral("20240305-100000.inf"),
                                                     QStringLiteral("20240305-100000.wav")}));
        if (c.ShowEncoder) {
            // echo adds the newline seen in the collected output, while the logged reason ends at
            // the WAV path without it.
            EXPECT_EQ(output, QStringLiteral("working on ") + wav + u'\n');
            EXPECT_EQ(countWhileRunning, 1);
        } else {
            // With the window hidden the callback is never called, yet the reason still carries
            // the output.
            EXPECT_TRUE(output.isEmpty());
        }
        EXPECT_EQ(FinishingCount.load(), 0);
    }
}

TEST_F(FinishRecordTest, EncoderGetsEachPathAsOneArgumentAndAZeroLengthRecordHasSpeedZero) {
    UseEncoderList(ScriptEncoderList());
    // printf writes each argument on its own line. Paths split at blanks or quotes would give more
    // than the two expected lines, and an empty [Param] would add an empty line.
    WriteScript("printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\ncp \"$1\" \"$2\"");
    auto record = MakeRecord();
    // A zero length must still succeed, and the reported speed is expected to be 0.
    record->Stop = record->Start; // stopped before it started: length 0
    const QString wav = record->WavFile;
    const QByteArray content = ReadAll(wav);
    Finish(std::move(record));

    const QString target = DayFolder() + QStringLiteral("20240305-100000.mp3");
    EXPECT_EQ(ReadAll(EncoderFolder() + QStringLiteral("args.txt")),
              (wav + u'\n' + UnfinishedPath(target) + u'\n').toUtf8());
    EXPECT_EQ(ReadAll(target), content);
    EXPECT_FALSE(QFileInfo::exists(wav));
    const QList<TEventLine> events = Events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(OkText.match(events[0].Text).hasMatch()) << events[0].Text.toStdString();
    EXPECT_TRUE(events[0].Text.contains(QStringLiteral(" Скорость сжатия: 0. ")))
        << events[0].Text.toStdString();
    ASSERT_EQ(Journal.Count(), 1);
    EXPECT_EQ(Journal.Items(0)->Encoder, QStringLiteral("Script"));
    EXPECT_EQ(Journal.Items(0)->Format, QStringLiteral("Copy"));
}

TEST_F(FinishRecordTest, OutputWrittenAfterTheEncoderEndedStillCounts) {
    UseEncoderList(ScriptEncoderList());
    // The copy runs in the background a second after the script exits. The test relies on the
    // default FileWait lasting longer than that delay.
    WriteScript("(sleep 1; cp \"$1\" \"$2\") &\nexit 0");
    auto record = MakeRecord();
    const QString wav = record->WavFile;
    Finish(std::move(record));

    EXPECT_FALSE(QFileInfo::exists(wav));
    ExpectStored(QStringLiteral("20240305-100000.mp3"), QStringLiteral("Script"),
                 QStringLiteral("Copy"));
    const QList<TEventLine> events = Events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(OkText.match(events[0].Text).hasMatch()) << events[0].Text.toStdString();
}

TEST_F(FinishRecordTest, EncoderEndingWithoutOutputFailsAfterTheWait) {
    // A short wait keeps the test quick; the script exits 0 without writing anything, so the code
    // is 0 and the reason is that no file was made.
    Limits.FileWait = 300ms;
    UseEncoderList(ScriptEncoderList());
    const QString program = WriteScript("exit 0");
    Finish(MakeRecord());

    ExpectFailureEvents(program, DayFolder() + QStringLiteral("20240305-100000.mp3"), 0,
                        QStringLiteral("Кодировщик не создал файл."));
    ExpectStored(QStringLiteral("20240305-100000.wav"), Wave, CaptureText);
}

TEST_F(FinishRecordTest, HangingEncoderIsStoppedAndTheWavStored) {
    // With these limits the reported limit is 2 seconds, well under the script's 30-second sleep.
    Limits.EncoderMinimum = 1s;
    Limits.StopGrace = 300ms;
    UseEncoderList(ScriptEncoderList());
    // Leaves a partial output behind, which must not pass for a record.
    const QString program = WriteScript("echo partial > \"$2\"\nexec sleep 30");
    auto record = MakeRecord();
    const auto started = std::chrono::steady_clock::now();
    Finish(std::move(record));

    // Well before the encoder's own end: it was stopped, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    ExpectFailureEvents(program, DayFolder() + QStringLiteral("20240305-100000.mp3"), RunStopped,
                        QStringLiteral("Кодировщик не завершился за 2 сек. и был остановлен."));
    ExpectStored(QStringLiteral("20240305-100000.wav"), Wave, CaptureText);
    EXPECT_FALSE(QFileInfo::exists(DayFolder() + QStringLiteral("20240305-100000.mp3")));
    EXPECT_EQ(FinishingCount.load(), 0);
}

TEST_F(FinishRecordTest, EncoderRunsThatEndBadlyNeverCostTheWav) {
    struct TCase {
        const char* Name;
        QByteArray Script;
        int Code;
        const char* Reason;
    };
    // The preset claims 64 kbit/s: a second of it is 8 KB, so under 819 bytes is no record.
    const TCase cases[] = {
        {"partial output, then exit 1", "head -c 50000 \"$1\" > \"$2\"\nexit 1", 1,
         "Кодировщик завершился с кодом 1."},
        {"killed by a signal", "cp \"$1\" \"$2\"\nkill -KILL $$", 128 + SIGKILL,
         "Кодировщик остановлен сигналом SIGKILL (9, Killed)."},
        {"file size limit", "ulimit -f 8\nexec cp \"$1\" \"$2\"", 128 + SIGXFSZ,
         "Кодировщик остановлен сигналом SIGXFSZ (25, File size limit exceeded)."},
        {"empty output", ": > \"$2\"", 0,
         "Файл кодировщика слишком мал: 0 байт, ожидалось не менее 819."},
        {"implausibly short output", "head -c 700 \"$1\" > \"$2\"", 0,
         "Файл кодировщика слишком мал: 700 байт, ожидалось не менее 819."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearStorage();
        // A list of its own with Bitrate=64 makes the minimum size 819 bytes for the one-second
        // record.
        UseEncoderList("[Encoder]\nDescription=Script\nFileName=enc.sh\n"
                       "ParamOrder=\"[Source]\" \"[Dest]\"\nFormat=MP3 64\nBitrate=64\nSwitch=\n");
        const QString program = WriteScript(c.Script);
        auto record = MakeRecord();
        const QString wav = record->WavFile;
        const QByteArray content = ReadAll(wav);
        Finish(std::move(record));

        ExpectFailureEvents(program, DayFolder() + QStringLiteral("20240305-100000.mp3"), c.Code,
                            QString::fromUtf8(c.Reason));
        // The WAV stored after a failure must be byte-identical to the recorded one.
        EXPECT_EQ(ReadAll(DayFolder() + QStringLiteral("20240305-100000.wav")), content)
            << "the sound is stored whole";
        EXPECT_EQ(FilesIn(DayFolder()), (QStringList{QStringLiteral("20240305-100000.inf"),
                                                     QStringLiteral("20240305-100000.wav")}))
            << "what the encoder left is removed";
        ExpectStored(QStringLiteral("20240305-100000.wav"), Wave, CaptureText);
        EXPECT_FALSE(QFileInfo::exists(wav));
    }
}

TEST_F(FinishRecordTest, LameKilledByAFileSizeLimitLeavesTheWavStored) {
    RequireLame();
    // [Param] comes first here, so lame receives "--quiet -b 128" before the two paths.
    UseEncoderList("[Encoder]\nDescription=LAME\nFileName=enc.sh\n"
                   "ParamOrder=[Param] \"[Source]\" \"[Dest]\"\n"
                   "Format=MP3 128\nBitrate=128\nSwitch=--quiet -b 128\n");
    // The file size limit applies to lame through exec, so lame is killed partway through writing
    // the MP3.
    const QString program = WriteScript("ulimit -f 4\nexec lame \"$@\"");
    auto record = MakeRecord();
    // Twenty seconds of stereo 16-bit audio is 3528000 bytes, large enough for the MP3 to exceed
    // the size limit.
    record->Stop = record->Start + SecondsToDays(20);
    WriteWav(record->WavFile, 20.0);
    Finish(std::move(record));

    const QList<TEventLine> events = Events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[1].Text.contains(QStringLiteral("SIGXFSZ"))) << events[1].Text.toStdString();
    // The full 20-second WAV was stored uncompressed after the kill.
    EXPECT_TRUE(QFileInfo(DayFolder() + QStringLiteral("20240305-100000.wav")).size() > 3000000);
    EXPECT_FALSE(QFileInfo::exists(DayFolder() + QStringLiteral("20240305-100000.mp3")));
    ASSERT_EQ(Journal.Count(), 1);
    EXPECT_EQ(Journal.Items(0)->Encoder, Wave);
}

TEST_F(FinishRecordTest, TheWavStaysUntilTheCompressedRecordIsDescribed) {
    UseEncoderList(ScriptEncoderList());
    // The description file's place is taken by a folder once the encoder ran.
    WriteScript("cp \"$1\" \"$2\"\nmkdir \"${2%.part.mp3}.inf\"");
    auto record = MakeRecord();
    const QString wav = record->WavFile;
    const QByteArray content = ReadAll(wav);
    Finish(std::move(record));

    // Because the description could not be written, the WAV stays in the recording folder to be
    // finished again at the next start.
    EXPECT_EQ(ReadAll(wav), content) << "the WAV is kept for the next start";
    EXPECT_EQ(ReadAll(DayFolder() + QStringLiteral("20240305-100000.mp3")), content);
    const QList<TEventLine> events = Events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(OkText.match(events[0].Text).hasMatch());
    EXPECT_EQ(events[1].Kind, TEventKind::Error);
    EXPECT_TRUE(
        events[1].Text.startsWith(QStringLiteral("Не удалось записать файл описания записи. ")))
        << events[1].Text.toStdString();
    EXPECT_TRUE(events[1].Text.contains(DayFolder() + QStringLiteral("20240305-100000.inf")))
        << events[1].Text.toStdString();
    // The compressed file is stored and listed even though its description failed.
    ASSERT_EQ(Journal.Count(), 1) << "the stored file is still listed";
    EXPECT_EQ(Journal.Items(0)->FileName, QStringLiteral("20240305-100000.mp3"));
}

TEST_F(FinishRecordTest, AnEncoderStoppedByClosingLeavesTheWavForTheNextStart) {
    UseEncoderList(ScriptEncoderList());
    // The script leaves a partial output and then sleeps far longer than the test runs.
    WriteScript("echo partial > \"$2\"\nexec sleep 600");
    std::atomic<bool> stop{false};
    // The flag is declared in the test's scope, so it outlives Finish and the thread that sets it.
    Limits.StopEncoders = &stop;
    Limits.StopGrace = 300ms;
    auto record = MakeRecord();
    const QString wav = record->WavFile;
    const QByteArray content = ReadAll(wav);
    // Closing is simulated 300 ms in, while the encoder is still sleeping.
    std::thread closing([&] {
        std::this_thread::sleep_for(300ms);
        stop = true;
    });
    Finish(std::move(record));
    closing.join();

    EXPECT_EQ(ReadAll(wav), content);
    // A stop on closing stores nothing, not even the WAV; the WAV waits in the recording folder.
    EXPECT_TRUE(FilesIn(DayFolder()).isEmpty()) << "nothing is stored, nothing partial is left";
    EXPECT_EQ(Journal.Count(), 0);
    const QList<TEventLine> events = Events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].Kind, TEventKind::Error);
    EXPECT_TRUE(events[0].Text.contains(QStringLiteral("20240305-100000.wav")))
        << events[0].Text.toStdString();
    EXPECT_EQ(FinishingCount.load(), 0);
}

TEST(MinimumEncodedSize, IsATenthOfTheBitrateOverTheLength) {
    // 64 kbit/s over 1 s is 64 × 1024 / 8 = 8192 bytes, and a tenth of that is 819. 128 kbit/s
    // over 3600 s is 58982400 bytes, and a tenth is 5898240.
    EXPECT_EQ(MinimumEncodedSize(1.0, 64), 819);
    EXPECT_EQ(MinimumEncodedSize(3600.0, 128), 5898240);
    // A zero bitrate, or a zero or negative length, gives a minimum of 1, so only an empty file is
    // rejected.
    EXPECT_EQ(MinimumEncodedSize(10.0, 0), 1) << "unknown bitrate: any non-empty file";
    EXPECT_EQ(MinimumEncodedSize(0.0, 128), 1);
    EXPECT_EQ(MinimumEncodedSize(-5.0, 128), 1);
}

TEST_F(FinishRecordTest, FileOfTheTargetsNameIsNeitherOutputNorReplaced) {
    struct TCase {
        const char* Name;
        QByteArray Script;
        bool Compressed;
    };
    const TCase cases[] = {
        {"encoder writes output", "cp \"$1\" \"$2\"", true},
        {"encoder writes nothing", "exit 0", false},
    };
    Limits.FileWait = 300ms;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearStorage();
        UseEncoderList(ScriptEncoderList());
        WriteScript(c.Script);
        // The file already at the target's name must be neither taken for the encoder's output nor
        // replaced.
        const QString old = DayFolder() + QStringLiteral("20240305-100000.mp3");
        WriteFile(old, "older file");

        auto record = MakeRecord();
        const QString wav = record->WavFile;
        const QByteArray content = ReadAll(wav);
        Finish(std::move(record));

        EXPECT_EQ(ReadAll(old), QByteArray("older file"));
        EXPECT_FALSE(QFileInfo::exists(wav));
        if (c.Compressed) {
            // The compressed record moves aside to the next free name, with -1 appended to the
            // stem.
            EXPECT_EQ(ReadAll(DayFolder() + QStringLiteral("20240305-100000-1.mp3")), content);
            ExpectStored(QStringLiteral("20240305-100000-1.mp3"), QStringLiteral("Script"),
                         QStringLiteral("Copy"));
        } else {
            ASSERT_EQ(Events().size(), 2);
            // Without output, the older file does not count as one; the run fails and the WAV is
            // stored instead.
            EXPECT_EQ(Events()[1].Text, FailedText + QStringLiteral(" Кодировщик не создал файл."));
            ExpectStored(QStringLiteral("20240305-100000.wav"), Wave, CaptureText);
        }
    }
}

TEST_F(FinishRecordTest, StoredFileOfAnotherRecordWithTheSameNameIsKept) {
    Options.SetMP3Check_Checked(false);
    // The WAV and description of another record already use the name the new record would take.
    WriteFile(DayFolder() + QStringLiteral("20240305-100000.wav"), "other record");
    WriteFile(DayFolder() + QStringLiteral("20240305-100000.inf"),
              "FileName=20240305-100000.wav\r\n");
    auto record = MakeRecord();
    const QByteArray content = ReadAll(record->WavFile);
    Finish(std::move(record));

    EXPECT_EQ(ReadAll(DayFolder() + QStringLiteral("20240305-100000.wav")),
              QByteArray("other record"));
    EXPECT_EQ(ReadAll(DayFolder() + QStringLiteral("20240305-100000.inf")),
              QByteArray("FileName=20240305-100000.wav\r\n"));
    // The new record is stored under the -1 name, leaving both older files byte-identical.
    EXPECT_EQ(ReadAll(DayFolder() + QStringLiteral("20240305-100000-1.wav")), content);
    ExpectStored(QStringLiteral("20240305-100000-1.wav"), Wave, CaptureText);
}

TEST_F(FinishRecordTest, MissingWavGivesNoJournalEntry) {
    struct TCase {
        const char* Name;
        bool Compression;
        int Events;
    };
    Limits.FileWait = 300ms;
    UseEncoderList(ScriptEncoderList());
    WriteScript("cp \"$1\" \"$2\"");
    // Compression off gives no events; compression on gives the command-line Info event and a
    // failure event.
    for (const TCase& c : {TCase{"compression off", false, 0}, TCase{"compression on", true, 2}}) {
        SCOPED_TRACE(c.Name);
        // Only the log is reset between cases. The journal stays empty because neither case adds
        // an entry.
        QFile::remove(Log.LogFileOf(Clock->Now()));
        Options.SetMP3Check_Checked(c.Compression);
        Finish(MakeRecord(QStringLiteral("20240305-100000"), false));
        EXPECT_EQ(Journal.Count(), 0);
        EXPECT_TRUE(FilesIn(DayFolder()).isEmpty());
        EXPECT_EQ(Events().size(), c.Events);
        EXPECT_EQ(FinishingCount.load(), 0);
    }
    // A null record is accepted and leaves the counter at 0.
    Finish(nullptr);
    EXPECT_EQ(FinishingCount.load(), 0);
}

TEST_F(FinishRecordTest, EventLogErrorEndsFinishingButLowersTheCountAndFreesTheRecord) {
    // A folder where the day's log file belongs makes every event fail.
    QDir().mkpath(Log.LogFileOf(Clock->Now()));
    // An empty list makes the not-found event the first one written, which throws EInOutError.
    UseEncoderList("");
    auto record = MakeRecord();
    const QString wav = record->WavFile;
    const std::weak_ptr<TLogBlock> block = record->Block = std::make_shared<TLogBlock>();
    EXPECT_THROW(Finish(std::move(record)), EInOutError);
    // Even when an event throws, the counter is lowered and the record freed.
    EXPECT_EQ(FinishingCount.load(), 0);
    EXPECT_TRUE(block.expired());
    EXPECT_TRUE(QFileInfo::exists(wav)); // finishing ended at the "EncoderNotFound" event
    EXPECT_EQ(Journal.Count(), 0);
}

TEST_F(FinishRecordTest, RecordsFinishedInParallelAreAllStoredAndSorted) {
    RequireLame();
    Encoders.LoadFromFile(QStringLiteral(AURAVOX_TEST_RESOURCES "/Encoders/Encoders.ini"));
    // Stamps in mixed order, so the sorted journal shows the order does not come from finishing
    // order.
    const QStringList stamps = {
        QStringLiteral("20240305-100003"), QStringLiteral("20240305-100001"),
        QStringLiteral("20240305-100004"), QStringLiteral("20240305-100002")};
    std::vector<std::unique_ptr<TCurrentRecord>> records;
    // Every record is built before any thread starts, so the vector never reallocates under the
    // threads' references.
    for (const QString& stamp : stamps)
        records.push_back(MakeRecord(stamp));
    std::vector<std::thread> threads;
    for (auto& record : records)
        threads.emplace_back([this, &record] { Finish(std::move(record)); });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(FinishingCount.load(), 0);
    ASSERT_EQ(Journal.Count(), 4);
    QStringList stored;
    for (int i = 0; i < Journal.Count(); ++i) {
        const TJournalRecPtr entry = Journal.Items(i);
        stored.append(entry->FileName);
        EXPECT_TRUE(QFileInfo(entry->FilePath).isFile());
        EXPECT_TRUE(QFileInfo(entry->InfFileName).isFile());
        EXPECT_EQ(entry->Encoder, QStringLiteral("LAME MP3"));
    }
    // Journal entries come out sorted by file name, whichever thread stored first.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("20240305-100001.mp3"),
                                   QStringLiteral("20240305-100002.mp3"),
                                   QStringLiteral("20240305-100003.mp3"),
                                   QStringLiteral("20240305-100004.mp3")}));
    // Every temporary WAV was removed after storing.
    EXPECT_TRUE(FilesIn(TempFolder()).isEmpty());
    const QList<TEventLine> events = Events();
    ASSERT_EQ(events.size(), 4);
    for (const TEventLine& event : events)
        EXPECT_TRUE(OkText.match(event.Text).hasMatch()) << event.Text.toStdString();
}

// --- A finishing cut off by a kill, a storage disk that is full, an encoder that floods ---

namespace {

// The files of a stored record, and what a journal read from the storage lists.
struct TStoredState {
    QStringList Files;
    QStringList Listed;
};

} // namespace

// What a finishing killed at each of its steps leaves behind, made from a finishing that ran
// to its end by taking its last steps back. The next start finishes the WAV again: the record
// is stored once, under its own name, and nothing unfinished stays or is listed.
TEST_F(FinishRecordTest, AFinishingKilledAtAnyStepIsStoredOnceAtTheNextStart) {
    struct TCase {
        const char* Name;
        bool Compressed;
        std::function<void(const QString& sound, const QString& inf)> Undo;
    };
    // The helpers use ASSERT, so a failed rename or removal ends only the lambda, which is why the
    // test checks the folder right after.
    const auto rename = [](const QString& from, const QString& to) {
        ASSERT_TRUE(QFile::rename(from, to)) << from.toStdString();
    };
    const auto remove = [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); };
    // Inserts ".part" before the extension; for example, a/x.mp3 becomes a/x.part.mp3, the
    // unfinished name the encoder is given.
    const auto part = [](const QString& sound) {
        return sound.left(sound.lastIndexOf(u'.')) + QStringLiteral(".part") +
               sound.mid(sound.lastIndexOf(u'.'));
    };
    const TCase cases[] = {
        {"the encoder running", true,
         [&](const QString& sound, const QString& inf) {
             remove(inf);
             rename(sound, part(sound));
             QFile file(part(sound));
             ASSERT_TRUE(file.resize(100)); // cut off mid-write
         }},
        {"a copy to another disk", false,
         [&](const QString& sound, const QString& inf) {
             remove(inf);
             // A temporary copy name left under the unfinished name, as a cross-disk copy would
             // leave it.
             rename(sound, part(sound) + QStringLiteral(".x3k9q2.tmp"));
         }},
        {"the description being written", true,
         [&](const QString& sound, const QString& inf) {
             // A description still under a temporary name, with the sound not yet renamed to its
             // final name.
             rename(inf, inf + QStringLiteral(".7fz01k.tmp"));
             rename(sound, part(sound));
         }},
        {"the description's rename done, the sound's not", true,
         [&](const QString& sound, const QString&) { rename(sound, part(sound)); }},
        {"stored, the WAV not yet deleted", true, [](const QString&, const QString&) {}},
        {"stored uncompressed, the WAV not yet deleted", false,
         [](const QString&, const QString&) {}},
    };
    UseEncoderList(ScriptEncoderList());
    WriteScript("cp \"$1\" \"$2\"");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearStorage();
        Options.SetMP3Check_Checked(c.Compressed);
        const QString name = c.Compressed ? QStringLiteral("20240305-100000.mp3")
                                          : QStringLiteral("20240305-100000.wav");
        auto record = MakeRecord();
        const QString wav = record->WavFile;
        const QByteArray content = ReadAll(wav);
        Finish(std::move(record));
        // The first finishing must end complete before its last steps are undone.
        ASSERT_EQ(FilesIn(DayFolder()), (QStringList{QStringLiteral("20240305-100000.inf"), name}));

        // The kill: the steps after it never happened, so the WAV is still there.
        c.Undo(DayFolder() + name, DayFolder() + QStringLiteral("20240305-100000.inf"));
        // The WAV is rewritten because the kill came before its deletion; the ASSERT confirms it
        // matches the first recording byte for byte.
        WriteWav(wav);
        ASSERT_EQ(ReadAll(wav), content);

        // The next start reads the journal, then finishes the WAV it finds again.
        Journal.Clear();
        // Loading from storage must list only a finished file, never a part or temporary file.
        Journal.LoadFromFolder(Root.Path() + QStringLiteral("store [1] \"x\"/"));
        for (const TJournalRecPtr& listed : Journal.Snapshot())
            EXPECT_EQ(listed->FileName, name) << "only a finished file is listed";
        Journal.Clear();
        // The rewritten WAV is finished again without writing a new one.
        auto again = MakeRecord(QStringLiteral("20240305-100000"), false);
        Finish(std::move(again));

        EXPECT_FALSE(QFileInfo::exists(wav));
        // The second finishing must not add a -1 copy or leave any unfinished file behind.
        EXPECT_EQ(FilesIn(DayFolder()), (QStringList{QStringLiteral("20240305-100000.inf"), name}))
            << "one record, nothing unfinished left";
        EXPECT_EQ(ReadAll(DayFolder() + name), content);
        Journal.Clear();
        Journal.LoadFromFolder(Root.Path() + QStringLiteral("store [1] \"x\"/"));
        ASSERT_EQ(Journal.Count(), 1);
        EXPECT_EQ(Journal.Items(0)->FileName, name);
    }
}

// The same WAV name (a clock set back) over a stored record of another WAV is no sign of a
// finishing cut off: the new record is stored beside it.
TEST_F(FinishRecordTest, AStoredRecordOfAnotherWavOfTheSameNameIsNotTakenForThisOne) {
    Options.SetMP3Check_Checked(false);
    // The first finishing stores the one-second WAV uncompressed under the stamp's name.
    Finish(MakeRecord());
    // A two-second WAV under the same name differs from the stored record, so it cannot be a
    // cut-off finishing of it.
    WriteWav(TempFolder() + QStringLiteral("20240305-100000.wav"), 2.0); // another length
    Journal.Clear();
    Finish(MakeRecord(QStringLiteral("20240305-100000"), false));
    EXPECT_EQ(FilesIn(DayFolder()), (QStringList{QStringLiteral("20240305-100000-1.inf"),
                                                 QStringLiteral("20240305-100000-1.wav"),
                                                 QStringLiteral("20240305-100000.inf"),
                                                 QStringLiteral("20240305-100000.wav")}));
}

// A storage disk that is full: the record is not lost and not left silently. The failure is
// said once with the system's reason, the record is handed back to wait in the recording
// folder, retries while the disk is still full say nothing more, and once there is room it is
// stored and that is said too.
TEST_F(FinishRecordTest, AFullStorageDiskKeepsTheRecordWaitingUntilThereIsRoom) {
    struct TCase {
        const char* Name;
        bool Compression;
        QStringList Kinds; // of the first try's events
    };
    const TCase cases[] = {
        {"stored uncompressed", false, {"Error"}},
        // The encoder's output names the full disk; the WAV cannot be stored either.
        {"the encoder fails on the full disk", true, {"Info", "Error", "Error"}},
    };
    UseEncoderList(ScriptEncoderList());
    WriteScript("cp \"$1\" \"$2\"");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh small disk, which becomes the storage for its day folder.
        avtest::TSmallDisk disk(1024);
        AVTEST_REQUIRE_SMALL_DISK(disk);
        QFile::remove(Log.LogFileOf(Clock->Now()));
        Journal.Clear();
        Options.SetMP3Check_Checked(c.Compression);
        const QString day = disk.Path() + QStringLiteral("2024/Март/05/");
        ASSERT_TRUE(QDir().mkpath(day));
        // Filled before the first try, so both the encoder's output and the fallback WAV copy
        // fail.
        ASSERT_TRUE(disk.Fill());

        auto record = MakeRecord();
        record->DestFolder = day;
        const QString wav = record->WavFile;
        const QByteArray content = ReadAll(wav);
        // FinishRecord is called directly because the handed-back record is needed for the
        // retries.
        auto back = FinishRecord(std::move(record), Options, Encoders, Journal, Log, FinishingCount,
                                 Capture, {}, Limits);
        ASSERT_TRUE(back) << "handed back to wait";
        // StoreFailed marks the handed-back record, and the WAV stays untouched in the recording
        // folder.
        EXPECT_TRUE(back->StoreFailed);
        EXPECT_EQ(ReadAll(wav), content);
        EXPECT_EQ(Journal.Count(), 0);
        EXPECT_TRUE(FilesIn(day).isEmpty()) << "nothing half-stored is left";
        QList<TEventLine> events = Events();
        ASSERT_EQ(events.size(), c.Kinds.size());
        for (qsizetype i = 0; i < events.size(); ++i)
            EXPECT_EQ(EventKindName(events[i].Kind), c.Kinds[i]);
        // The last event of the first try is always the store failure carrying the system's reason
        // text.
        const QString stored = events.last().Text;
        EXPECT_TRUE(
            stored.startsWith(QStringLiteral("Не удалось сохранить запись 20240305-100000.wav: ")))
            << stored.toStdString();
        EXPECT_TRUE(stored.contains(QStringLiteral("No space left on device")))
            << stored.toStdString();
        if (c.Compression) {
            // With compression, the failure event says the fallback store failed too, and it ends
            // with the encoder's output from cp.
            EXPECT_TRUE(events[1].Text.startsWith(QStringLiteral(
                "Сжатие блока завершилось неудачей. Сохранить блок без сжатия тоже не удалось.")))
                << events[1].Text.toStdString();
            EXPECT_TRUE(events[1].Text.contains(QStringLiteral("Вывод кодировщика: cp: ")))
                << events[1].Text.toStdString();
        }

        // Retried with the waiting records while the disk is still full: no word, no encoder.
        back = FinishRecord(std::move(back), Options, Encoders, Journal, Log, FinishingCount,
                            Capture, {}, Limits);
        ASSERT_TRUE(back);
        EXPECT_EQ(Events().size(), c.Kinds.size());

        // Room is made, and the retry stores the record and returns no record.
        disk.Unfill();
        back = FinishRecord(std::move(back), Options, Encoders, Journal, Log, FinishingCount,
                            Capture, {}, Limits);
        EXPECT_FALSE(back) << "stored";
        EXPECT_FALSE(QFileInfo::exists(wav));
        ASSERT_EQ(Journal.Count(), 1);
        const QString name = c.Compression ? QStringLiteral("20240305-100000.mp3")
                                           : QStringLiteral("20240305-100000.wav");
        EXPECT_EQ(Journal.Items(0)->FilePath, day + name);
        EXPECT_EQ(ReadAll(day + name), content);
        events = Events();
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.last().Kind, TEventKind::Info);
        // A single Info event names both the WAV and its stored path.
        EXPECT_EQ(events.last().Text,
                  QStringLiteral("Запись 20240305-100000.wav сохранена: ") + day + name + u'.');
    }
}
