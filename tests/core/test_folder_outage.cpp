// Storage and recording folders on disks that go away: the folder guard, the event log while the
// storage is away, and finishing that hands its record back.
#include "encoders/EncoderList.h"
#include "eventlog/EventLog.h"
#include "finishing/FinishRecord.h"
#include "journal/JournalRecList.h"
#include "options/Options.h"
#include "recording/CurrentRecord.h"
#include "settings/CommonSettings.h"
#include "storage/DriveSpace.h"
#include "storage/FolderGuard.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "time/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace av;
using TState = TFolderGuard::TState;

// After Note, Check tells Ready while the folder's disk is still there, Unmounted once the path
// lies on another file system, and ReadOnly on a disk that cannot be written.
TEST(FolderGuard, AnUnpluggedOrReadOnlyDiskIsNoPlaceToWrite) {
    avtest::TTempFolder root;
    const QString folder = root.Path() + QStringLiteral("store/");
    avtest::TPluggableDisk disk(folder, 256);
    AVTEST_NEED_SMALL_DISK(disk);
    TFolderGuard guard;
    guard.Note(folder + QStringLiteral("Log/"));
    EXPECT_EQ(guard.Check(folder + QStringLiteral("Log/")), TState::Ready);

    // Removed on the same disk: it may be made again.
    QDir(folder + QStringLiteral("Log/")).removeRecursively();
    // A folder that was only removed, with its disk still mounted, stays Ready because it can be
    // made again.
    EXPECT_EQ(guard.Check(folder + QStringLiteral("Log/")), TState::Ready);
    QDir().mkpath(folder + QStringLiteral("Log/"));

    ASSERT_TRUE(disk.Unplug());
    EXPECT_EQ(guard.Check(folder + QStringLiteral("Log/")), TState::Unmounted)
        << "the bare mount point is on another file system";
    ASSERT_TRUE(disk.Plug());
    EXPECT_EQ(guard.Check(folder + QStringLiteral("Log/")), TState::Ready);

    ASSERT_TRUE(disk.SetReadOnly(true));
    EXPECT_EQ(guard.Check(folder + QStringLiteral("Log/")), TState::ReadOnly);
    ASSERT_TRUE(disk.SetReadOnly(false));
    EXPECT_EQ(guard.Check(folder + QStringLiteral("Log/")), TState::Ready);
    // A folder that was never noted has nothing to compare with and counts as Ready.
    EXPECT_EQ(guard.Check(root.Path() + QStringLiteral("never noted/")), TState::Ready);
}

// Each tmpfs mount has its own device, and a path that is not made yet reports the device of the
// mount it would be made on.
TEST(FolderGuard, TwoTmpfsMountsAreTwoDrives) {
    const avtest::TSmallDisk first(64);
    const avtest::TSmallDisk second(64);
    AVTEST_NEED_SMALL_DISK(first);
    AVTEST_NEED_SMALL_DISK(second);
    EXPECT_NE(QueryDrive(first.Path()).Device, QueryDrive(second.Path()).Device);
    EXPECT_EQ(QueryDrive(first.Path()).Device,
              QueryDrive(first.Path() + QStringLiteral("not yet made/")).Device);
}

// While the gate is closed, lines still go to the callback but wait for the file; once it opens,
// the waiting lines are written in order before the new one.
TEST(EventLogGate, LinesWaitWhileTheDiskIsAwayAndArriveInOrder) {
    avtest::TTempFolder root;
    const auto settings = avtest::MakeSettings(root);
    TScopedTestClock clock(EncodeDateTime(2026, 12, 13, 9, 0, 0));
    QStringList shown;
    TEventLog log(*settings, [&](TEventList list, const TEventLine& line) {
        if (list == TEventList::Live)
            shown.append(line.Text);
    });
    bool open = true;
    log.SetFileGate([&] { return open; });
    log.WriteEvent(TEventKind::Info, QStringLiteral("one"), false);
    open = false;
    log.WriteEvent(TEventKind::Error, QStringLiteral("two"), false);
    log.WriteEvent(TEventKind::Info, QStringLiteral("three"), false);
    // Only "one" got into the file while the gate was closed.
    EXPECT_EQ(ReadEventLog(log.LogFileOf(clock->Now())).Lines.size(), 1);
    EXPECT_EQ(shown.size(), 3) << "the lists still get every line";
    open = true;
    log.WriteEvent(TEventKind::Info, QStringLiteral("four"), false);
    QStringList texts;
    for (const TEventLine& line : ReadEventLog(log.LogFileOf(clock->Now())).Lines)
        texts.append(line.Text);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("one"), QStringLiteral("two"),
                                  QStringLiteral("three"), QStringLiteral("four")}));
}

// If StorageReady is false, FinishRecord hands the record back with the WAV kept, creates nothing
// under the mount point, and changes neither the journal nor the counter.
TEST(FinishRecordStorage, ARecordWhoseStorageIsGoneIsHandedBackUntouched) {
    avtest::TTempFolder root;
    const auto settings = avtest::MakeSettings(root);
    TScopedTestClock clock(EncodeDateTime(2026, 12, 13, 9, 0, 0));
    TEventLog log(*settings, {});
    TOptions options;
    options.SetMP3Check_Checked(false);
    TEncoderList encoders;
    TJournalRecList journal;
    std::atomic<int> count{0};
    auto record = std::make_unique<TCurrentRecord>();
    record->WavFile = root.Write(QStringLiteral("tmp/20261213-085900.wav"), "RIFF....WAVE");
    record->DestFolder = root.Path() + QStringLiteral("mount point/2026/12/13/");
    record->Start = EncodeDateTime(2026, 12, 13, 8, 59, 0);
    record->Stop = clock->Now();
    TFinishLimits limits;
    limits.StorageReady = [] { return false; };

    const auto back =
        FinishRecord(std::move(record), options, encoders, journal, log, count, {}, {}, limits);
    ASSERT_TRUE(back);
    EXPECT_TRUE(QFileInfo::exists(back->WavFile));
    EXPECT_FALSE(QFileInfo::exists(root.Path() + QStringLiteral("mount point")))
        << "nothing is made where the disk should be";
    EXPECT_EQ(journal.Count(), 0);
    EXPECT_EQ(count.load(), 0);

    limits.StorageReady = [] { return true; };
    // Once the storage is back the same record is stored.
    EXPECT_FALSE(FinishRecord(std::make_unique<TCurrentRecord>(*back), options, encoders, journal,
                              log, count, {}, {}, limits));
    EXPECT_EQ(journal.Count(), 1);
    EXPECT_TRUE(QFileInfo::exists(root.Path() +
                                  QStringLiteral("mount point/2026/12/13/20261213-085900.wav")));
}
