// A journal that never hides or deletes sound because of a damaged description file, and an
// archive that reads the same under any process locale.
#include "StorageFixture.h"

#include "files/TextFiles.h"
#include "journal/DescriptionDates.h"
#include "journal/JournalRecList.h"
#include "options/Options.h"
#include "settings/CommonSettings.h"
#include "settings/IniFile32.h"
#include "storage/StorageSpace.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace av;

namespace {

const QLocale Russian(QLocale::Russian, QLocale::Russia);
const QLocale German(QLocale::German, QLocale::Germany);

// A PCM WAV of the given seconds of silence at 8000 bytes a second.
QByteArray Wav(int seconds) {
    return avtest::PcmWav(8000, 1, 8, QByteArray(seconds * 8000, '\x80'));
}

// Sets the archive locale for the lifetime of the object.
class TArchiveLocaleGuard {
public:
    explicit TArchiveLocaleGuard(const QLocale& locale) { SetArchiveLocale(locale); }
    ~TArchiveLocaleGuard() { SetArchiveLocale(std::nullopt); }
};

// Settings, options, event log and retention over one temporary storage folder; the clock is
// at 13 December 2026, 10:00, retention 30 days.
class ArchiveTest : public ::testing::Test, protected avtest::TStorageParts {
protected:
    ArchiveTest()
        : TStorageParts([](const QString&) {
              TDriveInfo info;
              info.Root = QStringLiteral("/store");
              info.Available = qint64(1) << 40;
              info.Total = qint64(1) << 40;
              return info;
          }) {
        Options.SetDaysCount_Value(30);
    }

    QString Storage() const { return Settings->StorageFolder(); }
};

TEST_F(ArchiveTest, DamagedDescriptionsNeverHideOrLoseTheSound) {
    const TArchiveLocaleGuard archive(Russian);
    const TDateTime start = EncodeDateTime(2026, 12, 11, 10, 0, 0);
    QByteArray random(300, '\0');
    QRandomGenerator generator(7);
    for (char& c : random)
        c = static_cast<char>(generator.bounded(256));
    struct TCase {
        const char* Name;
        QByteArray Inf;
    };
    const TCase cases[] = {
        {"empty", ""},
        {"random bytes", random},
        {"a 10 MB line",
         "FileName=20261211-100000.wav\r\nStart=" + QByteArray(10 << 20, ' ') + "\r\n"},
        {"a path in FileName", "FileName=../20261211-100000.wav\r\nStart=11.12.2026 10:00:00\r\n"},
        {"an impossible date",
         "FileName=20261211-100000.wav\r\nStart=31.02.2026 10:00:00\r\nStop=31.02.2026 "
         "10:00:05\r\n"},
        {"a date of the last century",
         "FileName=20261211-100000.wav\r\nStart=30.12.1899\r\nStop=30.12.1899\r\n"},
        {"a date in another locale",
         "FileName=20261211-100000.wav\r\nStart=12/11/26 10:00:00 AM\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString day = Settings->RecordFolder(start);
        QDir(Storage()).removeRecursively();
        QDir().mkpath(day);
        const QString sound = day + QStringLiteral("20261211-100000.wav");
        const QString inf = day + QStringLiteral("20261211-100000.inf");
        {
            QFile file(sound);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(Wav(5));
        }
        {
            QFile file(inf);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Inf);
        }

        const QList<TJournalLoadReport> reports = Journal.LoadFromFolder(Storage());
        ASSERT_EQ(Journal.Count(), 1);
        const TJournalRecPtr record = Journal.Items(0);
        EXPECT_EQ(record->FilePath, sound);
        EXPECT_TRUE(SameMoment(record->Start, start)) << DateTimeText(record->Start).toStdString();
        EXPECT_TRUE(SameMoment(record->Duration(), SecondsToDays(5)))
            << DurationText(record->Duration()).toStdString();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0].InfFile, inf);
        EXPECT_EQ(reports[0].KeptAs, inf + QStringLiteral(".bad"));
        EXPECT_FALSE(QFileInfo::exists(inf));
        EXPECT_EQ(QFileInfo(inf + QStringLiteral(".bad")).size(), c.Inf.size());

        // Reported once: the next load finds nothing new to put aside, and lists the sound.
        EXPECT_TRUE(Journal.LoadFromFolder(Storage()).isEmpty());
        ASSERT_EQ(Journal.Count(), 1);
        EXPECT_TRUE(SameMoment(Journal.Items(0)->Start, start));

        // Two days old against thirty days of retention: it stays.
        EXPECT_FALSE(Space.DeleteExpiredRecords());
        EXPECT_EQ(Journal.Count(), 1);
        EXPECT_TRUE(QFileInfo::exists(sound));
    }
}

TEST_F(ArchiveTest, SoundFilesWithoutADescriptionAreListed) {
    const TArchiveLocaleGuard archive(Russian);
    const TDateTime day = EncodeDate(2026, 12, 12);
    const QString folder = Settings->RecordFolder(day);
    QDir().mkpath(folder);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    };
    write(folder + QStringLiteral("20261212-080000.wav"), Wav(3));
    // No moment in the name: the file's time less its length.
    const QString plain = folder + QStringLiteral("jingle.wav");
    write(plain, Wav(2));
    {
        QFile file(plain);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(ToQDateTime(EncodeDateTime(2026, 12, 12, 9, 0, 2)),
                         QFileDevice::FileModificationTime);
    }
    // A compressed file, measured by the reader the audio layer hands in; a file dated 1970
    // falls back on its folder's day.
    const QString mp3 = folder + QStringLiteral("old.mp3");
    write(mp3, "ID3");
    {
        QFile file(mp3);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::fromSecsSinceEpoch(0), QFileDevice::FileModificationTime);
    }
    // Not sound: a log, a description put aside earlier, an event log tree.
    write(folder + QStringLiteral("encoder.log"), "x");
    write(folder + QStringLiteral("x.inf.bad"), "x");
    QDir().mkpath(Storage() + QStringLiteral("TxtLog/2026/Декабрь"));
    write(Storage() + QStringLiteral("TxtLog/2026/Декабрь/notes.txt"), "x");
    // Files outside the day folders are the operator's own.
    write(Storage() + QStringLiteral("readme.txt"), "x");
    QDir().mkpath(Storage() + QStringLiteral("Record/2026"));
    write(Storage() + QStringLiteral("Record/2026/list.txt"), "x");

    const QList<TJournalLoadReport> reports =
        Journal.LoadFromFolder(Storage(), [&](const QString& path) -> std::optional<TDateTime> {
            if (path == mp3)
                return SecondsToDays(60);
            return std::nullopt;
        });
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_EQ(Journal.Count(), 3);
    const QList<TJournalRecPtr> records = Journal.Snapshot();
    EXPECT_EQ(records[0]->FilePath, mp3);
    EXPECT_TRUE(SameMoment(records[0]->Start, day));
    EXPECT_TRUE(SameMoment(records[0]->Duration(), SecondsToDays(60)));
    EXPECT_TRUE(SameMoment(records[1]->Start, EncodeDateTime(2026, 12, 12, 8, 0, 0)));
    EXPECT_TRUE(SameMoment(records[1]->Duration(), SecondsToDays(3)));
    EXPECT_EQ(records[2]->FilePath, plain);
    EXPECT_TRUE(SameMoment(records[2]->Start, EncodeDateTime(2026, 12, 12, 9, 0, 0)));

    // Retention takes the listed sound like any record once it is old enough.
    Options.SetDaysCount_Value(1);
    EXPECT_TRUE(Space.DeleteExpiredRecords());
    EXPECT_FALSE(QFileInfo::exists(mp3));
}

// A long line of blanks after "Start=" is no date; reading it must not try each blank.
TEST(DescriptionDates, LongValuesAreNoDates) {
    const TArchiveLocaleGuard archive(Russian);
    EXPECT_FALSE(ReadDescriptionDate(QString(200000, u' ') + QStringLiteral("x y z")));
    EXPECT_FALSE(ReadDescriptionDate(QStringLiteral("11.12.2026 ") + QString(200, u'1')));
    EXPECT_EQ(ReadDescriptionDate(QStringLiteral("11.12.2026 9:05:03")),
              EncodeDateTime(2026, 12, 11, 9, 5, 3));
}

TEST(ArchiveMonths, MonthNamesOfAnyLocaleAreRecognised) {
    const TArchiveLocaleGuard archive(QLocale::c());
    struct TCase {
        const char* Name;
        int Month;
        QLocale::Language Language;
    };
    const TCase cases[] = {
        {"Декабрь", 12, QLocale::Russian}, {"декабрь", 12, QLocale::Russian},
        {"December", 12, QLocale::C},      {"Dezember", 12, QLocale::German},
        {"MAI", 5, QLocale::German},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto spelling = MonthOfName(QString::fromUtf8(c.Name));
        ASSERT_TRUE(spelling);
        EXPECT_EQ(spelling->Month, c.Month);
        bool found = false;
        for (const QLocale& locale : spelling->Locales)
            found = found || locale.language() == c.Language;
        EXPECT_TRUE(found);
    }
    EXPECT_FALSE(MonthOfName(QStringLiteral("11")));
    EXPECT_FALSE(MonthOfName(QStringLiteral("Backup")));
}

// An archive written under ru_RU, read by processes whose archive locale is C or de_DE.
TEST_F(ArchiveTest, AnArchiveWrittenUnderOneLocaleReadsTheSameUnderOthers) {
    const TDateTime day = EncodeDate(2026, 12, 11);
    struct TWritten {
        TDateTime Start;
        int Seconds;
    };
    const TWritten written[] = {{day + EncodeTime(9, 5, 3), 125},
                                {day + EncodeTime(13, 0, 0), 3600}};
    {
        const TArchiveLocaleGuard archive(Russian);
        for (const TWritten& w : written) {
            TJournalRec record;
            record.FileName =
                FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), w.Start) + QStringLiteral(".mp3");
            const QString folder = Settings->RecordFolder(w.Start);
            ASSERT_TRUE(folder.contains(QStringLiteral("/Декабрь/"))) << folder.toStdString();
            QDir().mkpath(folder);
            record.FilePath = folder + record.FileName;
            record.Start = w.Start;
            record.Stop = w.Start + SecondsToDays(w.Seconds);
            record.Description = QStringLiteral("Новости");
            QFile(record.FilePath).open(QIODevice::WriteOnly);
            record.SaveToFile(InfFileNameOf(record.FilePath));
        }
        // Events of the day, with a midday hour that a 12-hour clock would write otherwise.
        const QString log = Settings->TxtLogFolder(day) + QStringLiteral("20261211.log");
        AppendLines({QStringLiteral("MessTime=") + LongTimeText(day + EncodeTime(9, 5, 3)),
                     QStringLiteral("MessType=BlockStart"), QStringLiteral("MessText=one"),
                     QStringLiteral("MessTime=") + LongTimeText(day + EncodeTime(14, 0, 0)),
                     QStringLiteral("MessType=BlockStop"), QStringLiteral("MessText=two")},
                    log, true);
    }
    for (const QLocale& reader :
         {QLocale::c(), German, QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(reader.name().toStdString());
        const avtest::TLocaleGuard process(reader);
        const TArchiveLocaleGuard archive(reader);
        EXPECT_TRUE(Journal.LoadFromFolder(Storage()).isEmpty());
        ASSERT_EQ(Journal.Count(), 2);
        for (int i = 0; i < 2; ++i) {
            const TJournalRecPtr record = Journal.Items(i);
            EXPECT_TRUE(SameMoment(record->Start, written[i].Start))
                << DateTimeText(record->Start).toStdString();
            EXPECT_TRUE(SameMoment(record->Duration(), SecondsToDays(written[i].Seconds)));
            const TJournalRecPtr found =
                Journal.FindByTime(written[i].Start + SecondsToDays(written[i].Seconds / 2));
            EXPECT_EQ(found, record);
        }
        EXPECT_EQ(Journal.RecordsOfDay(day).size(), 2);

        // A record of the new locale joins the month folder already there.
        EXPECT_TRUE(Settings->RecordFolder(day).contains(QStringLiteral("/Декабрь/")));
        const QStringList logs = Events.LogFilesOf(day);
        ASSERT_EQ(logs.size(), 1);
        const TEventLogContents events = ReadEventLogs(logs);
        EXPECT_TRUE(events.Error.isEmpty()) << events.Error.toStdString();
        ASSERT_EQ(events.Lines.size(), 2);
        EXPECT_TRUE(SameMoment(events.Lines[1].Time, EncodeTime(14, 0, 0)));
        EXPECT_EQ(events.Lines[1].Text, QStringLiteral("two"));
    }
}

// Two processes under two locales that each started a month: the journal and the event views
// see both folders, and retention clears both.
TEST_F(ArchiveTest, MonthFoldersOfTwoSpellingsAreOneMonth) {
    const TDateTime day = EncodeDate(2026, 11, 2);
    for (const QLocale& locale : {Russian, German}) {
        const TArchiveLocaleGuard archive(locale);
        const QString folder =
            Storage() + QStringLiteral("Record/2026/") + MonthName(11) + QStringLiteral("/02/");
        QDir().mkpath(folder);
        TJournalRec record;
        record.FileName = locale.name() + QStringLiteral(".mp3");
        record.FilePath = folder + record.FileName;
        record.Start = day + EncodeTime(locale == Russian ? 8 : 9, 0, 0);
        record.Stop = record.Start + SecondsToDays(60);
        QFile(record.FilePath).open(QIODevice::WriteOnly);
        record.SaveToFile(InfFileNameOf(record.FilePath));
        AppendLines({QStringLiteral("MessTime=") + LongTimeText(record.Start),
                     QStringLiteral("MessType=Info"), QStringLiteral("MessText=") + locale.name()},
                    Storage() + QStringLiteral("TxtLog/2026/") + MonthName(11) +
                        QStringLiteral("/20261102.log"),
                    true);
    }
    const TArchiveLocaleGuard archive(QLocale::c());
    Journal.LoadFromFolder(Storage());
    ASSERT_EQ(Journal.RecordsOfDay(day).size(), 2);
    EXPECT_EQ(QDir(Storage() + QStringLiteral("Record/2026"))
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                  .size(),
              2);
    const TEventLogContents events = ReadEventLogs(Events.LogFilesOf(day));
    ASSERT_EQ(events.Lines.size(), 2);
    EXPECT_EQ(events.Lines[0].Text, Russian.name());
    EXPECT_EQ(events.Lines[1].Text, German.name());

    // Retention of 30 days on 13 December takes the records and both day files.
    EXPECT_TRUE(Space.DeleteExpiredRecords());
    EXPECT_EQ(Journal.Count(), 0);
    EXPECT_TRUE(Events.LogFilesOf(day).isEmpty());
}

TEST(ArchiveLocaleSetting, ChosenOnceAndKept) {
    avtest::TTempFolder root;
    const QString ini = root.Path() + QStringLiteral("AuravoxSet.ini");
    {
        const avtest::TLocaleGuard process(Russian);
        auto settings = avtest::MakeSettings(root);
        EXPECT_TRUE(settings->LoadArchiveLocale(TIniFile32(ini, false))) << "chosen now";
        EXPECT_EQ(ArchiveLocale().name(), QStringLiteral("ru_RU"));
        // What the window does with a locale chosen now: it is written at once.
        TIniFile32 stored(ini, false);
        settings->SaveArchiveLocale(stored);
        ASSERT_TRUE(stored.Save());
        EXPECT_EQ(TIniFile32(ini, false)
                      .ReadString(QStringLiteral("Auravox"), QStringLiteral("ArchiveLocale"), {}),
                  QStringLiteral("ru_RU"));
    }
    {
        // A later start under another environment keeps the stored locale.
        const avtest::TLocaleGuard process(QLocale::c());
        auto settings = avtest::MakeSettings(root);
        EXPECT_FALSE(settings->LoadArchiveLocale(TIniFile32(ini, false)));
        EXPECT_EQ(ArchiveLocale().name(), QStringLiteral("ru_RU"));
        EXPECT_EQ(MonthName(12), QStringLiteral("Декабрь"));
        EXPECT_EQ(settings->RecordFolder(EncodeDate(2026, 12, 1)),
                  settings->StorageFolder() + QStringLiteral("Record/2026/Декабрь/01/"));
        // Changed in the settings, and saved.
        SetArchiveLocale(German);
        TIniFile32 out(ini, false);
        settings->SaveArchiveLocale(out);
        out.Save();
        EXPECT_EQ(TIniFile32(ini, false)
                      .ReadString(QStringLiteral("Auravox"), QStringLiteral("ArchiveLocale"), {}),
                  QStringLiteral("de_DE"));
    }
    // The settings gone, nothing is left to follow but the process.
    const avtest::TLocaleGuard process(QLocale::c());
    EXPECT_EQ(ArchiveLocale().name(), QLocale::c().name());
}

} // namespace
