/*
 * Tests for a single journal record and its description file: the lines written under several
 * locales, the round trip back, the rules for reading, fallbacks on the sound file for unreadable
 * dates, FileName values that are not bare names, line breaks inside values, save failures and
 * deleting files. It also covers range text, naming a description after its sound file, reading a
 * start from a sound file name, WAV length, and exact-moment keys. The helpers build WAV byte
 * images in memory and write a description beside an optional sound file in a temporary folder, so
 * LoadFromFile sees both. Locale guards and a scoped test clock fix the locale and "now", which
 * decide how dates are written and how two-digit years are read.
 */
#include "files/TextFiles.h"
#include "journal/DescriptionDates.h"
#include "journal/JournalRec.h"
#include "journal/SoundFileInfo.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace av;

namespace {

// Three locales with different short date layouts: day first with dots, month first with a
// two-digit year and 12-hour time, and year first.
const QLocale Russian(QLocale::Russian, QLocale::Russia);
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Hungarian(QLocale::Hungarian, QLocale::Hungary);

using avtest::U32;
using avtest::U64;

// Builds a format chunk whose byte rate is what WAV length divides by; the expected lengths below
// are data bytes divided by this rate.
QByteArray Fmt(quint32 byteRate) {
    // PCM, 2 channels, 44100 Hz, the given byte rate, block 4, 16 bit.
    return "fmt " + U32(16) + QByteArray("\x01\x00\x02\x00", 4) + U32(44100) + U32(byteRate) +
           QByteArray("\x04\x00\x10\x00", 4);
}

// A WAV file: header chunks, then a data chunk declaring a size, then that many bytes.
QByteArray Wav(const QByteArray& chunks, quint32 declared, int bytes, const char* riff = "RIFF") {
    // The RIFF size field is written as 0, so readers cannot rely on it. The declared data size
    // may differ from the bytes that actually follow, which the length tests use.
    return QByteArray(riff) + U32(0) + "WAVE" + chunks + "data" + U32(declared) +
           QByteArray(bytes, '\0');
}

// Start and stop carry 400 ms and 600 ms, so writing must round them to whole seconds.
TJournalRec SampleRecord() {
    TJournalRec rec;
    rec.FileName = QStringLiteral("20171211-060708.mp3");
    rec.Start = EncodeDateTime(2017, 12, 11, 6, 7, 8, 400);
    rec.Stop = EncodeDateTime(2017, 12, 11, 7, 0, 0, 600);
    rec.Description = QStringLiteral("Новости");
    rec.Encoder = QStringLiteral("LAME MP3");
    rec.Format = QStringLiteral("MP3 128 kbit/s CBR");
    return rec;
}

// Reads a description file of the given lines beside a sound file of the given bytes.
TJournalRec ReadRecord(const avtest::TTempFolder& root, const QByteArray& lines,
                       const QString& soundName = QString(), const QByteArray& sound = "x") {
    // No sound file is written when no name is given; both files go into "day/".
    if (!soundName.isEmpty())
        root.Write(QStringLiteral("day/") + soundName, sound);
    TJournalRec rec;
    // A failed load is reported inside the calling test, and the record is returned either way.
    EXPECT_TRUE(rec.LoadFromFile(root.Write(QStringLiteral("day/rec.inf"), lines)));
    return rec;
}

} // namespace

// Lines are written in a fixed order, FileName, Start, Stop, Description, Encoder and Format, each
// ending in CRLF, with dates in the locale's short format.
TEST(JournalDescriptionFile, WrittenLinesUnderTwoLocales) {
    struct TCase {
        QLocale Locale;
        const char* Start;
        const char* Stop;
    };
    const TCase cases[] = {
        // Rounded to the second before writing: 08.400 -> 08, 00.600 -> 01.
        {Russian, "Start=11.12.2017 06:07:08", "Stop=11.12.2017 07:00:01"},
        {English, "Start=12/11/17 6:07:08 AM", "Stop=12/11/17 7:00:01 AM"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString());
        const avtest::TLocaleGuard locale(c.Locale);
        avtest::TTempFolder root;
        TJournalRec rec = SampleRecord();
        // The folders in this path do not exist yet; saving creates them.
        const QString path = root.Path() + QStringLiteral("new/folder/20171211-060708.inf");
        rec.SaveToFile(path);
        // Saving remembers the path it wrote to.
        EXPECT_EQ(rec.InfFileName, path);
        EXPECT_EQ(QString::fromUtf8(root.Read(QStringLiteral("new/folder/20171211-060708.inf"))),
                  QStringLiteral("FileName=20171211-060708.mp3\r\n") + QString::fromUtf8(c.Start) +
                      QStringLiteral("\r\n") + QString::fromUtf8(c.Stop) +
                      QStringLiteral("\r\nDescription=Новости\r\nEncoder=LAME MP3\r\n"
                                     "Format=MP3 128 kbit/s CBR\r\n"));
    }
}

// Each moment is written and read back under four locales. The moments cover morning and evening,
// which differ in 12-hour formats, midnight, a leap day, and a moment that rounds into the next
// day. The fixed clock keeps two-digit years stable.
TEST(JournalDescriptionFile, RoundTripUnderEveryLocale) {
    const TScopedTestClock clock(EncodeDateTime(2024, 5, 1, 12, 0, 0));
    const TDateTime moments[] = {
        EncodeDateTime(2017, 12, 11, 6, 7, 8),         EncodeDateTime(2017, 12, 11, 18, 7, 8),
        EncodeDateTime(2017, 12, 11, 0, 0, 0),         EncodeDateTime(2024, 2, 29, 23, 59, 59),
        EncodeDateTime(2017, 12, 11, 23, 59, 59, 600), // rounds into the next day, at midnight
    };
    for (const QLocale& l : {Russian, English, Hungarian, QLocale(QLocale::German)}) {
        const avtest::TLocaleGuard locale(l);
        for (const TDateTime moment : moments) {
            SCOPED_TRACE((l.name() + u' ' + DateTimeText(moment)).toStdString());
            avtest::TTempFolder root;
            TJournalRec rec = SampleRecord();
            rec.Start = moment;
            rec.Stop = moment + SecondsToDays(90);
            rec.SaveToFile(root.Path() + QStringLiteral("a.inf"));
            TJournalRec back;
            ASSERT_TRUE(back.LoadFromFile(root.Path() + QStringLiteral("a.inf")));
            // Reading gives the moment rounded to the second, because that is all the file holds.
            EXPECT_TRUE(SameMoment(back.Start, RoundToSeconds(moment)));
            EXPECT_TRUE(SameMoment(back.Stop, RoundToSeconds(moment + SecondsToDays(90))));
            EXPECT_EQ(back.FileName, rec.FileName);
            // The sound path is the description's folder joined with the bare FileName.
            EXPECT_EQ(back.FilePath, root.Path() + rec.FileName);
            EXPECT_EQ(back.Description, rec.Description);
            EXPECT_EQ(back.Encoder, rec.Encoder);
            EXPECT_EQ(back.Format, rec.Format);
        }
    }
}

// A moment at midnight after rounding is written as the date alone. 23:59:59.500 rounds up into
// the next day and so is written the same way, while one second past midnight keeps its time.
TEST(JournalDescriptionFile, MidnightIsWrittenAsADateAlone) {
    const avtest::TLocaleGuard locale(Russian);
    EXPECT_EQ(DescriptionDateText(EncodeDateTime(2017, 12, 11, 0, 0, 0)),
              QStringLiteral("11.12.2017"));
    EXPECT_EQ(DescriptionDateText(EncodeDateTime(2017, 12, 10, 23, 59, 59, 500)),
              QStringLiteral("11.12.2017"));
    EXPECT_EQ(DescriptionDateText(EncodeDateTime(2017, 12, 11, 0, 0, 1)),
              QStringLiteral("11.12.2017 00:00:01"));
    EXPECT_EQ(ReadDescriptionDate(QStringLiteral("11.12.2017")), EncodeDate(2017, 12, 11));
}

// With the clock set in 2024, a two-digit year resolves to the century that keeps it within 50
// years of now: "73" gives 2073, while "74" would be 2074, exactly 50 years ahead, so it gives
// 1974.
TEST(JournalDescriptionFile, DatesByTheLocalesConventions) {
    const TScopedTestClock clock(EncodeDateTime(2024, 5, 1, 12, 0, 0));
    struct TCase {
        QLocale Locale;
        const char* Text;
        TDateTime Expected; // -1: cannot be read
    };
    const TCase cases[] = {
        {Russian, "11.12.2017 06:07:08", EncodeDateTime(2017, 12, 11, 6, 7, 8)},
        {Russian, " 11.12.2017   6:07:08 ", EncodeDateTime(2017, 12, 11, 6, 7, 8)},
        {Russian, "11.12.2017 06:07", EncodeDateTime(2017, 12, 11, 6, 7, 0)},
        {Russian, "12/11/17 6:07:08 AM", -1}, // another locale's format
        {Russian, "31.02.2017 06:07:08", -1},
        {Russian, "11.12.2017 25:00:00", -1},
        {Russian, "", -1},
        {Russian, "вчера", -1},
        {English, "12/11/17 6:07:08 PM", EncodeDateTime(2017, 12, 11, 18, 7, 8)},
        {English, "12/11/17", EncodeDate(2017, 12, 11)},
        {English, "1/2/73", EncodeDate(2073, 1, 2)}, // two-digit years within 50 years of now
        {English, "1/2/74", EncodeDate(1974, 1, 2)},
        {English, "11.12.2017 06:07:08", -1},
        {Hungarian, "2017. 12. 11. 6:07:08", EncodeDateTime(2017, 12, 11, 6, 7, 8)},
        {Hungarian, "2017. 12. 11.", EncodeDate(2017, 12, 11)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(
            (c.Locale.name() + QStringLiteral(": ") + QString::fromUtf8(c.Text)).toStdString());
        const avtest::TLocaleGuard locale(c.Locale);
        // Extra spaces around and between the parts are accepted, seconds may be left out, and
        // impossible dates or hours and other locales' layouts give no value.
        const std::optional<TDateTime> read = ReadDescriptionDate(QString::fromUtf8(c.Text));
        if (c.Expected < 0) {
            EXPECT_FALSE(read.has_value());
        } else {
            ASSERT_TRUE(read.has_value());
            EXPECT_TRUE(SameMoment(*read, c.Expected)) << DateTimeText(*read).toStdString();
        }
    }
}

// Keys are matched without regard to case, and both LF and CRLF end a line. Unknown keys and lines
// without "=" are skipped, and keys may come in any order. A repeated key keeps its last value, so
// Format is "last".
TEST(JournalDescriptionFile, ReadingRules) {
    const avtest::TLocaleGuard locale(Russian);
    avtest::TTempFolder root;
    const TJournalRec rec = ReadRecord(root,
                                       "format=first\n"
                                       "Unknown=1\r\n"
                                       "no sign here\r\n"
                                       "FILENAME=song.mp3\r\n"
                                       "Stop=11.12.2017 07:00:00\r\n"
                                       "Description= a=b \r\n"
                                       "start=11.12.2017 06:00:00\r\n"
                                       "Format=last\r\n"
                                       "Encoder\r\n",
                                       QStringLiteral("song.mp3"));
    // InfFileName is set to the file that was read.
    EXPECT_EQ(rec.InfFileName, root.Path() + QStringLiteral("day/rec.inf"));
    EXPECT_EQ(rec.FileName, QStringLiteral("song.mp3"));
    EXPECT_EQ(rec.FilePath, root.Path() + QStringLiteral("day/song.mp3"));
    // "Encoder" has no "=", so it is skipped, and Encoder stays empty below.
    EXPECT_EQ(rec.Description, QStringLiteral(" a=b ")); // nothing trimmed, split at first "="
    EXPECT_EQ(rec.Format, QStringLiteral("last"));
    EXPECT_EQ(rec.Encoder, QString());
    EXPECT_EQ(rec.Start, EncodeDateTime(2017, 12, 11, 6, 0, 0));
    EXPECT_EQ(rec.Stop, EncodeDateTime(2017, 12, 11, 7, 0, 0));
    // Duration is Stop minus Start: 06:00 to 07:00 gives 3600 seconds.
    EXPECT_TRUE(SameMoment(rec.Duration(), SecondsToDays(3600)));

    // A file that cannot be read returns false and leaves every field as it was.
    TJournalRec untouched = SampleRecord();
    EXPECT_FALSE(untouched.LoadFromFile(root.Path() + QStringLiteral("day/none.inf")));
    EXPECT_EQ(untouched.Description, QStringLiteral("Новости"));
}

// A start that cannot be read comes from the sound file's name; a stop that cannot be read is
// the start plus the sound's length, which only WAV files tell.
TEST(JournalDescriptionFile, UnreadableDatesFallBackOnTheSoundFile) {
    const avtest::TLocaleGuard locale(Russian);
    const TDateTime named = EncodeDateTime(2017, 12, 11, 6, 7, 8);
    // 441000 data bytes at 176400 bytes per second give 2.5 s.
    const QByteArray wav25 = Wav(Fmt(176400), 441000, 441000); // 2.5 s
    struct TCase {
        const char* Name;
        QString Sound;
        QByteArray SoundBytes;
        QByteArray Lines;
        TDateTime Start;
        TDateTime Stop;
    };
    // In the cases, a "_2" suffix after the moment still gives the start. A stop that can be read
    // is kept, unless it falls before the start taken from the name. A sound file that is not WAV
    // has length 0, so the stop equals the start. For names without a valid moment, Stop holds the
    // expected length.
    const TCase cases[] = {
        {"another locale's dates", "20171211-060708.wav", wav25,
         "Start=12/11/17 6:07:08 AM\r\nStop=12/11/17 7:00:00 AM\r\n", named,
         named + SecondsToDays(2.5)},
        {"dates missing", "20171211-060708_2.wav", wav25, "", named, named + SecondsToDays(2.5)},
        {"stop read, start not", "20171211-060708.mp3", "mp3",
         "Start=garbage\r\nStop=11.12.2017 07:00:00\r\n", named,
         EncodeDateTime(2017, 12, 11, 7, 0, 0)},
        // A stop before the start the sound gives would be a negative length.
        {"stop read before the start from the name", "20171211-060708.wav", wav25,
         "Start=garbage\r\nStop=11.12.2017 05:00:00\r\n", named, named + SecondsToDays(2.5)},
        {"start read, stop not", "20171211-060708.wav", wav25,
         "Start=11.12.2017 05:00:00\r\nStop=\r\n", EncodeDateTime(2017, 12, 11, 5, 0, 0),
         EncodeDateTime(2017, 12, 11, 5, 0, 0) + SecondsToDays(2.5)},
        {"not a WAV: length 0", "20171211-060708.mp3", "ID3 not a wave", "Start=?\r\n", named,
         named},
        // No moment in the name: the file was last written when the record ended.
        {"no moment in the name", "news.wav", wav25, "Start=12/11/17\r\n", -1, SecondsToDays(2.5)},
        {"invalid moment in the name", "20171311-060708.mp3", "x", "", -1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        avtest::TTempFolder root;
        const TJournalRec rec = ReadRecord(root, "FileName=" + c.Sound.toUtf8() + "\r\n" + c.Lines,
                                           c.Sound, c.SoundBytes);
        // Without a moment in the name, the stop is the sound file's modification time and the
        // start is that time minus the length. The invalid name has length 0, so both equal the
        // modification time.
        if (c.Start < 0) {
            const TDateTime written = ToDateTime(QFileInfo(rec.FilePath).lastModified());
            // Allows 2 seconds, expressed in days, between the file write and the reading.
            EXPECT_NEAR(rec.Start, written - c.Stop, 2 / SecondsPerDay)
                << DateTimeText(rec.Start).toStdString();
            EXPECT_NEAR(rec.Stop, written, 2 / SecondsPerDay)
                << DateTimeText(rec.Stop).toStdString();
            continue;
        }
        EXPECT_TRUE(SameMoment(rec.Start, c.Start)) << DateTimeText(rec.Start).toStdString();
        EXPECT_TRUE(SameMoment(rec.Stop, c.Stop)) << DateTimeText(rec.Stop).toStdString();
    }
}

// FileName values with "../" or an absolute path give no sound path. An empty value gives the
// description's folder, and no FileName line gives none.
TEST(JournalDescriptionFile, FileNamesThatAreNoBareNamesGiveNoSoundPath) {
    avtest::TTempFolder root;
    root.Write(QStringLiteral("secret.txt"), "keep");
    struct TCase {
        const char* Line;
        QString Expected;
    };
    const TCase cases[] = {
        {"FileName=../secret.txt", QString()},
        {"FileName=/etc/passwd", QString()},
        {"FileName=", root.Path() + QStringLiteral("day/")},
        {"Description=no file name", QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const TJournalRec rec = ReadRecord(root, QByteArray(c.Line) + "\r\n");
        EXPECT_EQ(rec.FilePath, c.Expected);
        // Deleting never reaches the file named outside the folder, yet it always removes the
        // description itself.
        rec.DeleteFiles();
        EXPECT_EQ(root.Read(QStringLiteral("secret.txt")), "keep");
        EXPECT_FALSE(QFileInfo::exists(rec.InfFileName));
    }
}

// Line breaks inside a value are turned into spaces when writing, a CRLF pair into one space, so
// text inside a value can never start a line of its own.
TEST(JournalDescriptionFile, LineBreaksInValuesCannotForgeKeys) {
    const avtest::TLocaleGuard locale(Russian);
    avtest::TTempFolder root;
    TJournalRec rec = SampleRecord();
    rec.Description = QStringLiteral("Утро\r\nFileName=other.wav\nStart=01.01.2000");
    rec.SaveToFile(root.Path() + QStringLiteral("day/x.inf"));
    root.Write(QStringLiteral("day/20171211-060708.mp3"), "x");
    TJournalRec back;
    ASSERT_TRUE(back.LoadFromFile(rec.InfFileName));
    // The real FileName and Start lines win over the text embedded in Description.
    EXPECT_EQ(back.FileName, QStringLiteral("20171211-060708.mp3"));
    EXPECT_EQ(back.Start, EncodeDateTime(2017, 12, 11, 6, 7, 8));
    EXPECT_EQ(back.Description, QStringLiteral("Утро FileName=other.wav Start=01.01.2000"));
}

TEST(JournalDescriptionFile, SaveFailureRaisesAndDeleteFilesRemovesBoth) {
    avtest::TTempFolder root;
    root.Write(QStringLiteral("blocker"), "a file where a folder should be");
    TJournalRec rec = SampleRecord();
    // A file stands where a folder must be created, so saving raises EInOutError.
    EXPECT_THROW(rec.SaveToFile(root.Path() + QStringLiteral("blocker/x.inf")), EInOutError);

    rec.SaveToFile(root.Path() + QStringLiteral("day/20171211-060708.inf"));
    rec.FilePath = root.Write(QStringLiteral("day/20171211-060708.mp3"), "sound");
    // Without a path, saving writes to the InfFileName set by the previous save.
    rec.SaveToFile(); // to InfFileName again
    EXPECT_TRUE(QFileInfo::exists(rec.InfFileName));
    // Removes both the description and the sound file at FilePath.
    rec.DeleteFiles();
    EXPECT_FALSE(QFileInfo::exists(rec.InfFileName));
    EXPECT_FALSE(QFileInfo::exists(rec.FilePath));
    rec.DeleteFiles(); // nothing left: no failure
}

// RangeText shows the rounded start, then the stop: only its time on the same day, its full date
// on another day, and the date alone at midnight. A description follows in brackets after two
// spaces; without one the text ends in a single space.
TEST(JournalRecord, DurationAndRangeText) {
    const avtest::TLocaleGuard locale(Russian);
    struct TCase {
        TDateTime Start;
        TDateTime Stop;
        const char* Description;
        const char* Range;
        double Seconds;
    };
    const TCase cases[] = {
        {EncodeDateTime(2017, 12, 11, 6, 7, 8, 400), EncodeDateTime(2017, 12, 11, 7, 0, 0, 600), "",
         "11.12.2017 06:07:08 - 07:00:01 ", 3172},
        {EncodeDateTime(2017, 12, 11, 23, 30, 0), EncodeDateTime(2017, 12, 12, 0, 30, 0), "Ночь",
         "11.12.2017 23:30:00 - 12.12.2017 00:30:00  [Ночь]", 3600},
        {EncodeDateTime(2017, 12, 11, 0, 0, 0), EncodeDateTime(2017, 12, 12, 0, 0, 0), "Day",
         "11.12.2017 - 12.12.2017  [Day]", 86400},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Range);
        TJournalRec rec;
        rec.Start = c.Start;
        rec.Stop = c.Stop;
        rec.Description = QString::fromUtf8(c.Description);
        EXPECT_EQ(rec.RangeText(), QString::fromUtf8(c.Range));
        EXPECT_TRUE(SameMoment(rec.Duration(), SecondsToDays(c.Seconds)));
    }
}

// Only the last extension of the file name is replaced. A dot in a folder name is not an
// extension, so ".inf" is appended there.
TEST(JournalRecord, InfFileNameReplacesTheExtension) {
    struct TCase {
        const char* Sound;
        const char* Inf;
    };
    const TCase cases[] = {
        {"/s/20171211-060708.mp3", "/s/20171211-060708.inf"},
        {"/s/20171211-060708.wav", "/s/20171211-060708.inf"},
        {"/s.d/name", "/s.d/name.inf"},
        {"/s/a.b.opus", "/s/a.b.inf"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(InfFileNameOf(QString::fromUtf8(c.Sound)), QString::fromUtf8(c.Inf));
}

// A name must start with yyyyMMdd-HHmmss, and anything after it, such as "_3", is ignored. The
// date must exist, so February 29 is read in 2024 but not in 2023. Hour 24, fewer digits, a
// leading character, other layouts and an empty name give no value.
TEST(JournalSoundFile, StartFromTheFileName) {
    struct TCase {
        const char* Name;
        TDateTime Expected; // -1: none
    };
    const TCase cases[] = {
        {"20171211-060708.wav", EncodeDateTime(2017, 12, 11, 6, 7, 8)},
        {"20171211-235959_3.mp3", EncodeDateTime(2017, 12, 11, 23, 59, 59)},
        {"20240229-000000.flac", EncodeDate(2024, 2, 29)},
        {"20230229-000000.flac", -1},
        {"20171211-240000.wav", -1},
        {"20171211-0607.wav", -1},
        {"x20171211-060708.wav", -1},
        {"2017-12-11 06:07:08.wav", -1},
        {"", -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto start = StartFromFileName(QString::fromUtf8(c.Name));
        if (c.Expected < 0)
            EXPECT_FALSE(start.has_value());
        else
            EXPECT_EQ(start, c.Expected);
    }
}

// Length is data bytes divided by byte rate. The odd-sized LIST chunk is followed by a pad byte,
// which must be skipped to find the format chunk.
TEST(JournalSoundFile, WavLengthFromByteRateAndDataSize) {
    const QByteArray list = "LIST" + U32(3) + "abc" + QByteArray(1, '\0'); // odd size, padded
    const QByteArray ds64 = "ds64" + U32(28) + U64(0) + U64(352800) + U64(0) + U32(0);
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        double Seconds; // -1: no length
    };
    // A declared size of 0 or one past the end uses the 88200 bytes present, giving 0.5 s. Bytes
    // after the data chunk are ignored. For RF64 the 2.0 s matches 352800 bytes taken from the
    // ds64 chunk. A missing chunk, a zero byte rate, non-RIFF or cut bytes give no length.
    const TCase cases[] = {
        {"plain", Wav(Fmt(176400), 352800, 352800), 2.0},
        {"chunk of odd size first", Wav(list + Fmt(176400), 176400, 176400), 1.0},
        {"size never written", Wav(Fmt(176400), 0, 88200), 0.5},
        {"size beyond the end", Wav(Fmt(176400), 1000000, 88200), 0.5},
        {"trailing chunk after data", Wav(Fmt(176400), 88200, 88200) + "junk", 0.5},
        {"RF64", Wav(ds64 + Fmt(176400), 0xFFFFFFFFu, 352800, "RF64"), 2.0},
        {"no fmt chunk", Wav(QByteArray(), 88200, 88200), -1},
        {"byte rate 0", Wav(Fmt(0), 88200, 88200), -1},
        {"no data chunk", QByteArray("RIFF") + U32(0) + "WAVE" + Fmt(176400), -1},
        {"not RIFF", "ID3\x04 some mp3 bytes", -1},
        {"cut header", QByteArray("RIFF") + U32(0) + "WAVEfm", -1},
        {"empty", QByteArray(), -1},
    };
    // One file is overwritten for each case.
    avtest::TTempFolder root;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto length = WavFileLength(root.Write(QStringLiteral("x.wav"), c.Bytes));
        if (c.Seconds < 0) {
            EXPECT_FALSE(length.has_value());
        } else {
            ASSERT_TRUE(length.has_value());
            EXPECT_TRUE(SameMoment(*length, SecondsToDays(c.Seconds)));
        }
    }
    EXPECT_FALSE(WavFileLength(root.Path() + QStringLiteral("missing.wav")).has_value());
}

// A record's exact start (and stop) to the microsecond: "Start" and the name give the second
// it falls in (never rounded up into the next one), "StartExact"/"StopExact" keep it whole and
// win over "Start"/"Stop" when read back; a file without them reads as before; a damaged exact
// key falls back on "Start".
TEST(JournalDescriptionFile, TheExactStartIsKeptToTheMicrosecondBesideTheWholeSecond) {
    const avtest::TLocaleGuard locale(Russian);
    avtest::TTempFolder root;
    TJournalRec rec = SampleRecord();
    // The start carries 0.623417 of a second past 16:54:41.
    rec.Start = EncodeDateTime(2026, 12, 13, 16, 54, 41) + 0.623417 / SecondsPerDay;
    rec.Stop = rec.Start + 37.2 / SecondsPerDay;
    rec.ExactStart = true;
    rec.ExactStop = true;
    // Builds the lines without writing a file.
    const QStringList lines = rec.DescriptionLines();
    // The plain Start line keeps the second the moment falls in, 41, and does not round up to 42.
    EXPECT_TRUE(lines.contains(QStringLiteral("Start=13.12.2026 16:54:41")))
        << lines.join(u'\n').toStdString();
    const QString exact = lines.filter(QStringLiteral("StartExact=")).value(0);
    // The exact key is an ISO-like local time with six fraction digits and the UTC offset.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^StartExact=2026-12-13 16:54:41\\.623417[+-]\\d\\d:\\d\\d$"))
                    .match(exact)
                    .hasMatch())
        << exact.toStdString();

    const QString path = root.Path() + QStringLiteral("day/20261213-165441.inf");
    rec.SaveToFile(path);
    root.Write(QStringLiteral("day/20261213-165441.mp3"), "x");
    TJournalRec back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_TRUE(back.ExactStart);
    EXPECT_TRUE(back.ExactStop);
    // The exact keys restore both moments within 2 microseconds.
    EXPECT_NEAR(DaysToSeconds(back.Start - rec.Start), 0.0, 2e-6);
    EXPECT_NEAR(DaysToSeconds(back.Stop - rec.Stop), 0.0, 2e-6);

    const struct {
        const char* What;
        QByteArray Lines;
        bool Exact;
        double Second; // of 16:54:xx
    } cases[] = {
        {"no exact key: as before", "FileName=a.mp3\r\nStart=13.12.2026 16:54:42\r\n", false, 42},
        {"the exact key wins over a rounded Start",
         "FileName=a.mp3\r\nStart=13.12.2026 16:54:42\r\nStartExact=" +
             ExactMomentText(rec.Start).toLatin1() + "\r\n",
         true, 41.623417},
        {"a damaged exact key",
         "FileName=a.mp3\r\nStart=13.12.2026 16:54:41\r\nStartExact=soon\r\n", false, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TJournalRec read = ReadRecord(root, c.Lines, QStringLiteral("a.mp3"));
        EXPECT_EQ(read.ExactStart, c.Exact);
        EXPECT_NEAR(DaysToSeconds(read.Start - EncodeDateTime(2026, 12, 13, 16, 54, 0)), c.Second,
                    2e-6);
    }
}

// StartSecond cuts a moment down to its second, except that a fraction within 1 ms of the next
// second counts as that next second: 0.9989 stays at 41, 0.9991 becomes 42.
TEST(TimeFunctions, ExactMomentsAndTheirWholeSecond) {
    const TDateTime second = EncodeDateTime(2026, 12, 13, 16, 54, 41);
    const struct {
        double Fraction;
        double Truncated;
    } cases[] = {{0.0, 0.0},    {0.000001, 0.0}, {0.5, 0.0},
                 {0.9989, 0.0}, {0.9991, 1.0},   {1.0, 1.0}}; // a cut within 1 ms: its second
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fraction);
        const TDateTime moment = second + c.Fraction / SecondsPerDay;
        EXPECT_TRUE(SameMoment(StartSecond(moment), second + c.Truncated / SecondsPerDay));
        // Writing and reading an exact moment returns it within 1.5 microseconds for every
        // fraction.
        const std::optional<TDateTime> back = ReadExactMoment(ExactMomentText(moment));
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(DaysToSeconds(*back - moment), 0.0, 1.5e-6);
    }
    // The same instant written in another zone reads as this machine's local moment.
    const QDateTime local = ToQDateTime(second);
    // The same instant is expressed with an offset 3 hours further east, plus a quarter second.
    const QDateTime elsewhere = local.toOffsetFromUtc(local.offsetFromUtc() + 3 * 3600);
    const std::optional<TDateTime> read = ReadExactMoment(
        elsewhere.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(".250000") +
        (elsewhere.offsetFromUtc() < 0 ? u'-' : u'+') +
        QStringLiteral("%1:%2")
            .arg(std::abs(elsewhere.offsetFromUtc()) / 3600, 2, 10, QLatin1Char('0'))
            .arg(std::abs(elsewhere.offsetFromUtc()) % 3600 / 60, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(read.has_value());
    // Converted to local time it reads as the original second plus 0.25 s.
    EXPECT_NEAR(DaysToSeconds(*read - second), 0.25, 1.5e-6);
    // Rejected: empty text, no fraction or offset, a fraction with fewer than six digits, an
    // offset of 25 hours, and month 13.
    for (const char* bad : {"", "2026-12-13 16:54:41", "2026-12-13 16:54:41.5+00:00",
                            "2026-12-13 16:54:41.500000+25:00", "2026-13-13 16:54:41.500000+00:00"})
        EXPECT_FALSE(ReadExactMoment(QString::fromLatin1(bad)).has_value()) << bad;
}
