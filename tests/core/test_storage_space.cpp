// Disk space checks, making room by deleting the oldest records, retention by age, the empty
// folder sweep and the figures of the information panels.
#include "StorageFixture.h"

#include "encoders/Encoder.h"
#include "eventlog/EventLog.h"
#include "files/FileOperations.h"
#include "journal/JournalRecList.h"
#include "language/Lang.h"
#include "options/Options.h"
#include "settings/CommonSettings.h"
#include "storage/SpaceFigures.h"
#include "storage/StorageSpace.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace av;

namespace {

// Formats under the Russian locale, so the event texts checked below use that language and its
// date format, and hands TStorageParts a fake drive query, so each test sets free space through
// Capacity and the files it stores.
class StorageSpaceTest : public ::testing::Test,
                         private avtest::TLocaleGuard,
                         protected avtest::TStorageParts {
protected:
    StorageSpaceTest()
        : TLocaleGuard(QLocale(QLocale::Russian, QLocale::Russia)),
          TStorageParts([this](const QString& f) { return Drive(f); }) {
        // 0 days turns retention off, so only tests that set a count delete by age; each folder
        // keeps a 1 MB reserve, and the checks below treat free space equal to the reserve as no
        // room.
        Options.SetDaysCount_Value(0);
        Options.SetEdit_RecordFolder_Reserv_Value(1);
        Options.SetEdit_SaveFolder_Reserv_Value(1);
        // The source is asked for the record now playing; Playing starts null, and tests set it to
        // protect one record from deletion.
        Space.SetPlayingRecordSource([this] { return Playing; });
    }

    // The storage drive holds Capacity bytes; what is free is what the stored files leave.
    // The temporary folder shares that drive unless TempOnOtherDrive.
    TDriveInfo Drive(const QString& folder) const {
        TDriveInfo info;
        // A prefix match, so any path inside the temporary folder counts as that folder.
        const bool temp = folder.startsWith(Settings->RecordTempFolder());
        if (temp && TempOnOtherDrive) {
            info.Root = QStringLiteral("/tmpdrive");
            info.Device = "tmpdev";
            // The other drive's free space is fixed by TempAvailable and does not grow when stored
            // records are deleted.
            info.Available = TempAvailable;
            info.Total = 100 * 1048576;
            return info;
        }
        info.Root = QStringLiteral("/store");
        info.Device = "storedev";
        // A drive that cannot be asked: root and device are known, but Available and Total stay as
        // a default TDriveInfo leaves them.
        if (Unanswering)
            return info;
        // Free space is recomputed from the files on every call, hidden ones included, so deleting
        // a record raises Available at once; for example, 10 MB capacity minus 9 MB stored leaves
        // 1 MB.
        qint64 used = 0;
        for (QDirIterator it(Settings->StorageFolder(), QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            it.next();
            used += it.fileInfo().size();
        }
        info.Available = Capacity - used;
        info.Total = Capacity;
        return info;
    }

    // A stored record of `megabytes` MB starting at the moment, listed in the journal.
    TJournalRecPtr Store(TDateTime start, int megabytes) {
        auto record = std::make_shared<TJournalRec>();
        const QString folder = Settings->RecordFolder(start);
        // The pattern gives 15 characters, 8 digits of date, a dash and 6 of time (nn is minutes),
        // which the .inf name below keeps with left(15) before adding its own extension.
        record->FileName =
            FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), start) + QStringLiteral(".mp3");
        record->FilePath = folder + record->FileName;
        record->Start = start;
        // One minute long, which is why the deletion events read from 09:00:00 to 09:01:00.
        record->Stop = start + 60.0 / SecondsPerDay;
        QDir().mkpath(folder);
        QFile file(record->FilePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing sets the size the drive query adds up without writing any data.
        file.resize(static_cast<qint64>(megabytes) * 1048576);
        record->SaveToFile(folder + record->FileName.left(15) + QStringLiteral(".inf"));
        Journal.Add(record);
        // Sorting after each addition keeps the journal in start order whatever order a test
        // stores records in.
        Journal.Sort();
        return record;
    }

    QStringList EventTexts(TEventKind kind) {
        return avtest::EventTexts(Events, Clock->Now(), kind);
    }

    // Start times in journal order, which is ascending because Store sorts.
    QList<TDateTime> JournalStarts() const {
        QList<TDateTime> starts;
        for (const TJournalRecPtr& r : Journal.Snapshot())
            starts.append(r->Start);
        return starts;
    }

    // What the playing-record source returns; null means nothing is playing.
    const TJournalRec* Playing = nullptr;
    // Size of the storage drive in bytes; 0 until a test sets it, so the free figure turns
    // negative as soon as anything is stored.
    qint64 Capacity = 0;
    bool TempOnOtherDrive = false;
    qint64 TempAvailable = 0;
    // When set, Drive returns no space figures for the storage drive.
    bool Unanswering = false;
};

// Days and hours within one fixed month, so the tests name moments by day and hour only.
TDateTime At(int day, int hour, int minute = 0) {
    return EncodeDateTime(2026, 12, day, hour, minute, 0);
}

} // namespace

TEST_F(StorageSpaceTest, MakingRoomDeletesOldestFirstAndStopsAsSoonAsThereIsSpace) {
    Store(At(12, 9), 3);
    Store(At(10, 9), 2); // the oldest, listed second
    Store(At(11, 9), 2);
    Store(At(13, 9), 2);
    // 9 MB stored on 10 MB with 1 MB reserved: no room. Deleting the 2 MB record of the 10th
    // leaves 1 MB + 2 MB - reserve > 0, so it is the only one to go.
    Capacity = 10 * 1048576;
    Options.SetCheck_DeleteRecordsOnNoSpace_Checked(true);
    int changed = 0;
    Space.SetJournalChanged([&] { ++changed; });
    EXPECT_TRUE(Space.CheckSaveSpace(false));
    EXPECT_EQ(JournalStarts(), (QList<TDateTime>{At(11, 9), At(12, 9), At(13, 9)}));
    EXPECT_FALSE(
        QFile::exists(Settings->RecordFolder(At(10, 9)) + QStringLiteral("20261210-090000.mp3")));
    // One event per deleted record, giving its start, its stop and the reason, lack of free space.
    EXPECT_EQ(EventTexts(TEventKind::FileDelete),
              QStringList{QStringLiteral("Удаление записи: 10.12.2026 09:00:00 - 09:01:00  "
                                         "Нехватка свободного места..")});
    // One deletion, one call of the journal-changed callback.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(EventTexts(TEventKind::Error).isEmpty());

    // Room enough now: nothing more goes.
    EXPECT_TRUE(Space.CheckSaveSpace(false));
    EXPECT_EQ(Journal.Count(), 3);
}

TEST_F(StorageSpaceTest, WithoutPermissionOrWithOnlyThePlayingRecordNothingIsDeleted) {
    const TJournalRecPtr only = Store(At(12, 9), 9);
    // 9 MB stored on 10 MB leaves 1 MB, exactly the reserve, so there is no room.
    Capacity = 10 * 1048576;
    EXPECT_FALSE(Space.CheckSaveSpace(false)); // deleting not allowed
    EXPECT_EQ(Journal.Count(), 1);

    Options.SetCheck_DeleteRecordsOnNoSpace_Checked(true);
    // Deletion is now allowed, but the only record is playing, so nothing can go.
    Playing = only.get();
    EXPECT_FALSE(Space.CheckSaveSpace(false));
    EXPECT_EQ(Journal.Count(), 1);
    EXPECT_TRUE(QFile::exists(only->FilePath));
    // Each failed check logs its own error, so the two calls above give two identical lines naming
    // the drive root.
    EXPECT_EQ(EventTexts(TEventKind::Error),
              QStringList(2, QStringLiteral("Нет места для хранения записи на диске /store!")));
}

TEST_F(StorageSpaceTest, TheTemporaryFolderDeletesStoredRecordsOnlyOnTheirOwnDrive) {
    Store(At(12, 9), 5);
    // 5 MB stored on 10 MB leaves 5 MB on the storage drive, so only the temporary drive lacks
    // room.
    Capacity = 10 * 1048576;
    Options.SetCheck_DeleteRecordsOnNoSpace_Checked(true);
    TempOnOtherDrive = true;
    TempAvailable = 1048576; // exactly the reserve: no room
    // Deleting stored records could not raise the temporary drive's free figure, so the check
    // fails without touching them.
    EXPECT_FALSE(Space.CheckRecordSpace(true));
    EXPECT_EQ(Journal.Count(), 1) << "records elsewhere cannot free this drive";
    EXPECT_EQ(
        EventTexts(TEventKind::Error),
        QStringList{QStringLiteral("Нет места для временных файлов записи на диске /tmpdrive!")});

    // The storage folder's own check may delete on its drive.
    Capacity = 6 * 1048576 - 1;
    // Free is 1 MB minus one byte, below the reserve; deleting the 5 MB record gives 6 MB minus
    // one byte, which is enough.
    EXPECT_TRUE(Space.CheckSaveSpace(false));
    EXPECT_EQ(Journal.Count(), 0);

    // On a shared drive the temporary folder's check deletes too.
    TempOnOtherDrive = false;
    Store(At(12, 10), 5);
    // The new 5 MB record brings free space back to 1 MB minus one byte, and the temporary
    // folder's check, now on the storage drive, deletes it.
    EXPECT_TRUE(Space.CheckRecordSpace(false));
    EXPECT_EQ(Journal.Count(), 0);
}

TEST_F(StorageSpaceTest, ADriveThatCannotBeAskedPassesTheCheckAndIsReportedOnce) {
    Store(At(12, 9), 1);
    Options.SetCheck_DeleteRecordsOnNoSpace_Checked(true);
    Unanswering = true;
    // Without figures the check passes rather than delete on an unknown value, and the second
    // failing call adds no new error.
    EXPECT_TRUE(Space.CheckSaveSpace(false));
    EXPECT_TRUE(Space.CheckSaveSpace(false));
    EXPECT_EQ(Journal.Count(), 1) << "an unknown figure must not delete records";
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 1);
    // Unknown figures read as 0 in the panel figures.
    EXPECT_EQ(Space.SaveFreeSpace(), 0);
    EXPECT_EQ(Space.SaveTotalSpace(), 0);

    // It answers again, then fails again: a second report.
    Unanswering = false;
    Capacity = 100 * 1048576;
    // A successful answer resets the report, so the next failure is reported again.
    EXPECT_TRUE(Space.CheckSaveSpace(false));
    Unanswering = true;
    EXPECT_TRUE(Space.CheckSaveSpace(false));
    EXPECT_EQ(EventTexts(TEventKind::Error).size(), 2);
}

TEST_F(StorageSpaceTest, RetentionGoesByTheStartInTheDescription) {
    Capacity = 100 * 1048576;
    EXPECT_FALSE(Space.DeleteExpiredRecords()) << "0 days keeps everything";

    const TJournalRecPtr atLimit = Store(At(12, 10, 0), 1);
    Store(At(12, 10, 1), 1);
    const TJournalRecPtr old = Store(At(1, 8), 1);
    Store(At(13, 9), 1);
    // An empty folder tree under the storage folder, for the sweep that goes with a retention run.
    const QString emptyFolder = Settings->StorageFolder() + QStringLiteral("Record/2020/x/");
    QDir().mkpath(emptyFolder);

    Options.SetDaysCount_Value(0);
    EXPECT_FALSE(Space.DeleteExpiredRecords());
    EXPECT_EQ(Journal.Count(), 4);
    EXPECT_TRUE(QDir(emptyFolder).exists()) << "0 days does not sweep folders either";

    Options.SetDaysCount_Value(1); // limit: 12 December 10:00
    // The oldest record is playing, so it must survive although it is long past the limit.
    Playing = old.get();
    // Returns true when the run deleted something; the last call below, with nothing left to
    // delete, gives false.
    EXPECT_TRUE(Space.DeleteExpiredRecords());
    EXPECT_EQ(JournalStarts(), (QList<TDateTime>{At(1, 8), At(12, 10, 1), At(13, 9)}))
        << "the playing record stays; the one at the limit goes, the one after it stays";
    EXPECT_FALSE(QFile::exists(atLimit->FilePath));
    // The description file written by Store goes together with the sound file.
    EXPECT_FALSE(QFile::exists(atLimit->InfFileName));
    EXPECT_EQ(EventTexts(TEventKind::FileDelete),
              QStringList{QStringLiteral("Удаление записи: 12.12.2026 10:00:00 - 10:01:00  "
                                         "Истекло время хранения..")});
    // The empty tree goes, its top folder included, while the folders of the remaining records
    // stay.
    EXPECT_FALSE(QDir(Settings->StorageFolder() + QStringLiteral("Record/2020")).exists());
    EXPECT_TRUE(QDir(Settings->RecordFolder(At(12, 10, 1))).exists());

    // One minute later the limit moves to 10:01, and a record starting exactly at the limit counts
    // as expired, as atLimit did.
    Clock->AdvanceMs(60 * 1000);
    EXPECT_TRUE(Space.DeleteExpiredRecords()) << "10:01 of the day before goes a minute later";
    // Only the playing record is still past the limit, so this run deletes nothing.
    EXPECT_FALSE(Space.DeleteExpiredRecords());
}

TEST_F(StorageSpaceTest, RetentionDeletesTheEventLogsOfThe366DaysBeforeTheLimitsDay) {
    Options.SetDaysCount_Value(10); // limit: 3 December 2026 10:00
    // The day of the limit, from which each case's days back are subtracted.
    const TDateTime limitDay = EncodeDate(2026, 12, 3);
    const struct {
        int DaysBack;
        bool Kept;
    } cases[] = {{0, true}, {1, false}, {200, false}, {366, false}, {367, true}};
    for (const auto& c : cases) {
        const QString log = Events.LogFileOf(limitDay - c.DaysBack);
        QDir().mkpath(QFileInfo(log).path());
        // An empty file is enough; only its existence is checked after the run.
        QFile(log).open(QIODevice::WriteOnly);
    }
    // No records are stored, so the log sweep runs even when no record is deleted.
    Space.DeleteExpiredRecords();
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(Events.LogFileOf(limitDay - c.DaysBack)), c.Kept) << c.DaysBack;
}

TEST(FileOperations, RemoveEmptyFoldersKeepsTheFolderAndAnythingHoldingAFile) {
    avtest::TTempFolder root;
    const QString base = root.Path() + QStringLiteral("store/");
    // A hidden file counts as content, so a and b must stay.
    root.Write(QStringLiteral("store/a/b/.hidden"), "x");
    root.Write(QStringLiteral("store/c/d/file.mp3"), "x");
    // An empty chain beside d: c/e and everything below it go, while c stays for d.
    QDir().mkpath(base + QStringLiteral("c/e/f/g"));
    QDir().mkpath(base + QStringLiteral("h"));
    QDir().mkpath(root.Path() + QStringLiteral("target"));
    QDir().mkpath(base + QStringLiteral("i"));
    // A link to a folder outside the base; it is kept and not followed, so target is untouched.
    QFile::link(root.Path() + QStringLiteral("target"), base + QStringLiteral("i/link"));
    RemoveEmptyFolders(base);
    EXPECT_TRUE(QDir(base).exists());
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("a/b/.hidden")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("c/d/file.mp3")));
    EXPECT_FALSE(QDir(base + QStringLiteral("c/e")).exists());
    EXPECT_FALSE(QDir(base + QStringLiteral("h")).exists());
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("i/link")).isSymLink()) << "a link is kept";
    EXPECT_TRUE(QDir(root.Path() + QStringLiteral("target")).exists());

    // The folder passed in is never removed, even when it is empty itself.
    RemoveEmptyFolders(root.Path() + QStringLiteral("target/"));
    EXPECT_TRUE(QDir(root.Path() + QStringLiteral("target")).exists());
}

TEST(SpaceFigures, RatesAndCapacityTexts) {
    const avtest::TLocaleGuard locale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(PcmBytesPerSec(3, 1, 1), 176400); // 44100 Hz, 16 bit, stereo
    EXPECT_EQ(PcmBytesPerSec(0, 0, 0), 16000);
    EXPECT_EQ(PcmBytesPerSec(6, 1, 0), 192000);
    EXPECT_EQ(PcmBytesPerSec(9, 7, 7), 44100) << "an unknown position is 44100 Hz, 8 bit, mono";
    // A negative rate position also falls back to 44100 Hz: 44100 × 2 bytes × 2 channels = 176400.
    EXPECT_EQ(PcmBytesPerSec(-1, 1, 1), 176400);

    TEncoderFormat mp3;
    mp3.Bitrate = 128;
    // 128 kbit/s taken as 128 × 1024 / 8 = 16384 bytes per second.
    EXPECT_EQ(EncodedBytesPerSec(&mp3), 16384);
    // No format reads as 1 byte per second, while a zero bitrate stays 0.
    EXPECT_EQ(EncodedBytesPerSec(nullptr), 1);
    mp3.Bitrate = 0;
    EXPECT_EQ(EncodedBytesPerSec(&mp3), 0);

    // In the second case, 176400 × (2 × 86400 + 3661) = 31127720400 bytes: the megabytes are
    // truncated to 29685, and the time is 2 days and 3661 s.
    const struct {
        qint64 Bytes, Rate;
        const char* Text;
    } cases[] = {
        {0, 176400, "0 Mb ( 0 дн. 00:00:00 )"},
        {176400LL * 86400 * 2 + 176400LL * 3661, 176400, "29685 Mb ( 2 дн. 01:01:01 )"},
        {1048576LL * 5 + 5, 16384, "5 Mb ( 0 дн. 00:05:20 )"},
        {1048576LL * 5, 0, "5 Mb ( ? дн. ? )"},
        {-5, 100, "0 Mb ( 0 дн. 00:00:00 )"},
    };
    // Rate 0 leaves the time unknown and shown as question marks, and a negative byte count shows
    // as zero.
    for (const auto& c : cases)
        EXPECT_EQ(SpaceText(c.Bytes, c.Rate), QString::fromUtf8(c.Text)) << c.Bytes;
    EXPECT_EQ(FreeAfterReserve(5 * 1048576, 10), 0) << "a reserve above the free space";
    // One byte above a 5 MB reserve leaves exactly 1 byte.
    EXPECT_EQ(FreeAfterReserve(5 * 1048576 + 1, 5), 1);
}

TEST_F(StorageSpaceTest, ADriveFullOfOtherDataKeepsTheArchive) {
    Store(At(10, 9), 1);
    Store(At(11, 9), 1);
    // 20 MB of something else on the drive; 0.5 MB free against a 10 MB reserve. Deleting both
    // records would free 2 MB: not enough, so neither goes.
    QFile other(Settings->StorageFolder() + QStringLiteral("other.bin"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.resize(20 * 1048576);
    other.close();
    // 20 MB of other data plus 2 MB of records on 22.5 MB.
    Capacity = 22 * 1048576 + 524288;
    Options.SetEdit_SaveFolder_Reserv_Value(10);
    Options.SetCheck_DeleteRecordsOnNoSpace_Checked(true);

    // Even deleting both records leaves 2.5 MB against the 10 MB reserve; the 7.5 MB gap is
    // reported as 8 MB, followed by the usual no-room error.
    EXPECT_FALSE(Space.CheckSaveSpace(false));
    EXPECT_EQ(Journal.Count(), 2);
    EXPECT_TRUE(EventTexts(TEventKind::FileDelete).isEmpty());
    const QStringList errors = EventTexts(TEventKind::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Удаление всех старых записей не освободит нужного места на диске /store: "
                       "не хватает 8 МБ.")))
        << errors[0].toStdString();
    EXPECT_EQ(errors[1], QStringLiteral("Нет места для хранения записи на диске /store!"));

    // With 9 MB more, deleting helps again: the oldest goes, as before.
    Capacity += 9 * 1048576;
    // Free becomes 9.5 MB, and deleting the oldest 1 MB record gives 10.5 MB, above the reserve,
    // so the newer one stays.
    EXPECT_TRUE(Space.CheckSaveSpace(false));
    EXPECT_EQ(JournalStarts(), QList<TDateTime>{At(11, 9)});
}

TEST_F(StorageSpaceTest, ARecordThePlayerMovesToDuringADeletionRunStays) {
    const TJournalRecPtr first = Store(At(10, 9), 2);
    const TJournalRecPtr second = Store(At(11, 9), 2);
    Store(At(12, 9), 2);
    // The player was on the oldest record and chains to the next once it is gone.
    Space.SetPlayingRecordSource([&]() -> const TJournalRec* {
        return QFile::exists(first->FilePath) ? nullptr : second.get();
    });
    Capacity = 2 * 1048576; // 5 MB short: every record would have to go
    Options.SetCheck_DeleteRecordsOnNoSpace_Checked(true);
    // Free is 2 − 6 = −4 MB; the run deletes the first and third records but skips the second once
    // it is playing; the result is not checked.
    Space.CheckSaveSpace(false);
    EXPECT_EQ(JournalStarts(), QList<TDateTime>{At(11, 9)});
    EXPECT_TRUE(QFile::exists(second->FilePath));
}
