// A storage disk that goes away while the recorder runs: records wait in the recording folder,
// nothing is written under the bare mount point, and they are stored in order once it is back.
#include "RecordingWindowFixture.h"

#include "eventlog/EventLog.h"
#include "support/SmallDisk.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace av;

namespace {

// Adds to the recording-window fixture a pluggable disk over the storage folder, which the tests
// unplug, plug back or make read-only while records are made.
class StorageOutageTest : public TRecordingWindowTest {
protected:
    void BeforeLaunch() override {
        Disk = std::make_unique<avtest::TPluggableDisk>(Window->Settings().StorageFolder(), 8192);
    }

    // One record of two seconds made with the buttons.
    void MakeRecord() {
        QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord")),
                          Qt::LeftButton);
        // A failed ASSERT in this void helper only returns from the helper, so the calling test
        // goes on to its own checks.
        ASSERT_TRUE(Window->IsRecording());
        Record(2000);
        QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("Button_StopRecord")),
                          Qt::LeftButton);
        // Stored, or handed back to wait for its disk.
        const int before = Window->Journal().Count() + Window->WaitingRecordCount();
        // A record either lands in the journal or joins the waiting records, so their sum grows by
        // one whatever state the disk is in. Waiting for the finishing count to reach zero as well
        // makes sure the work after the stop has ended.
        ASSERT_TRUE(WaitFor([this, before] {
            return Window->FinishingCount().load() == 0 &&
                   Window->Journal().Count() + Window->WaitingRecordCount() > before;
        }));
        // Moves the test clock so the next record starts 12 s after this one (2 s recorded plus
        // these 10 s), which gives each record its own time-stamped file name.
        Clock->AdvanceSeconds(10);
    }

    // Sorted by name, so the time-stamped records come back in the order they were made.
    QStringList TempWavs() const {
        return QDir(Window->Settings().RecordTempFolder())
            .entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    }

    std::unique_ptr<avtest::TPluggableDisk> Disk;
};

} // namespace

TEST_F(StorageOutageTest, RecordsWaitForTheirDiskAndAreStoredInOrderWhenItReturns) {
    AVTEST_NEED_SMALL_DISK(*Disk);
    const QString storage = Window->Settings().StorageFolder();
    MakeRecord();
    ASSERT_EQ(Window->Journal().Count(), 1);

    ASSERT_TRUE(Disk->Unplug());
    MakeRecord();
    MakeRecord();
    // Both records made during the outage stay in the temporary folder, their names 12 s apart as
    // MakeRecord's timing gives.
    EXPECT_EQ(TempWavs(), (QStringList{QStringLiteral("20261213-093012.wav"),
                                       QStringLiteral("20261213-093024.wav")}));
    EXPECT_TRUE(QDir(storage).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "nothing is made under the bare mount point";
    // The journal still holds only the record made before the unplug.
    EXPECT_EQ(Window->Journal().Count(), 1);
    EXPECT_EQ(Window->WaitingRecordCount(), 2);

    ASSERT_TRUE(Disk->Plug());
    // The periodic jobs run once at once and again after just over a minute of test-clock time, so
    // the waiting records get their retry whichever of the two passes brings it.
    Window->RunPeriodicJobs();
    Clock->AdvanceSeconds(61);
    Window->RunPeriodicJobs();
    ASSERT_TRUE(WaitFor([this] {
        return Window->FinishingCount().load() == 0 && Window->Journal().Count() == 3;
    })) << "the waiting records were not stored: "
        << [this] {
               QStringList texts;
               for (const TEventLine& e :
                    ReadEventLog(Window->EventLog().LogFileOf(Clock->Now())).Lines)
                   texts.append(e.Text);
               return texts.join(u'|').toStdString();
           }();
    EXPECT_TRUE(TempWavs().isEmpty());
    QStringList stored;
    // The snapshot must list the three records in the order they were made: the first one stored
    // directly, then the two that waited.
    for (const TJournalRecPtr& record : Window->Journal().Snapshot())
        stored.append(QFileInfo(record->FilePath).completeBaseName());
    EXPECT_EQ(stored,
              (QStringList{QStringLiteral("20261213-093000"), QStringLiteral("20261213-093012"),
                           QStringLiteral("20261213-093024")}));

    // The day's log has the whole story, the lines of the outage included.
    QStringList kinds;
    // Only error lines and lines holding the given text are kept, each cut to 30 characters.
    // Exactly two are expected, and the first must start with the text checked below.
    for (const TEventLine& e : ReadEventLog(Window->EventLog().LogFileOf(Clock->Now())).Lines) {
        if (e.Kind == TEventKind::Error || e.Text.contains(QStringLiteral("снова доступна")))
            kinds.append(e.Text.left(30));
    }
    EXPECT_EQ(kinds.size(), 2) << kinds.join(u'|').toStdString();
    EXPECT_TRUE(kinds.value(0).startsWith(QStringLiteral("Папка хранения")));
}

TEST_F(StorageOutageTest, AReadOnlyStorageLetsRecordingGoOn) {
    AVTEST_NEED_SMALL_DISK(*Disk);
    // The disk is present but cannot be written, yet the record may still start, and its sound
    // waits in the temporary folder.
    ASSERT_TRUE(Disk->SetReadOnly(true));
    MakeRecord();
    EXPECT_EQ(TempWavs(), QStringList{QStringLiteral("20261213-093000.wav")});
    ASSERT_TRUE(Disk->SetReadOnly(false));
    // The jobs run as in the outage test: once, then again after 61 s of test-clock time.
    Window->RunPeriodicJobs();
    Clock->AdvanceSeconds(61);
    Window->RunPeriodicJobs();
    ASSERT_TRUE(WaitFor(
        [this] { return Window->FinishingCount().load() == 0 && Window->Journal().Count() == 1; }));
    EXPECT_TRUE(TempWavs().isEmpty());
}
