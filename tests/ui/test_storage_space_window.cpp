// Disk space and retention through the window: a record that may not start, a record stopped
// by the space job, retention refreshing the journal page, and the information tab.
#include "RecordingWindowFixture.h"
#include "eventlog/EventLog.h"
#include "journal/JournalRecList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>

using namespace av;

namespace {

// Adds a fake drive whose free space the test sets, plus helpers that read the error lines of the
// day's log and a label's text by object name.
class StorageSpaceWindowTest : public TRecordingWindowTest {
protected:
    // The temporary and storage folders' drive, with the free bytes the test sets.
    void FakeDrive() {
        // Replaces the window's drive query. The lambda ignores the folder, so every folder
        // reports the same /records drive with a total of 1<<36 bytes (65536 MiB) and the free
        // bytes held in Available.
        Window->StorageSpace().SetDriveQuery([this](const QString&) {
            TDriveInfo info;
            info.Root = QStringLiteral("/records");
            info.Device = "disk";
            info.Available = Available.load();
            info.Total = qint64{1} << 36;
            return info;
        });
    }

    QStringList ErrorTexts() {
        return avtest::EventTexts(Window->EventLog(), Clock->Now(), TEventKind::Error);
    }

    QString Label(const char* name) const {
        return Window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // Atomic so that the value the test writes is read whole by the drive query, which may run off
    // the test thread. The default of 1<<34 bytes (16 GiB) leaves plenty of room.
    std::atomic<qint64> Available{qint64{1} << 34};
};

} // namespace

TEST_F(StorageSpaceWindowTest, NoRoomKeepsARecordFromStartingAndStopsARunningOne) {
    FakeDrive();
    Available = 10 * 1048576; // exactly the reserve
    auto* start = Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord"));
    QTest::mouseClick(start, Qt::LeftButton);
    // Free space equal to the reserve is not enough: the start is refused and one error line is
    // written.
    EXPECT_FALSE(Window->IsRecording());
    const QString noRoom =
        QStringLiteral("Нет места для временных файлов записи на диске /records!");
    ASSERT_TRUE(WaitFor([&] { return ErrorTexts() == QStringList{noRoom}; }));

    Available = qint64{1} << 34;
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(Window->IsRecording());
    Record(2000);
    Available = 0;
    // With no free bytes, running the space-check job by hand must stop the record under way.
    Window->StartJob(TJobKind::SpaceCheck);
    ASSERT_TRUE(WaitFor([&] { return !Window->IsRecording(); }))
        << "the space job did not stop the record";
    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    ASSERT_TRUE(WaitFor([&] {
        return Window->FinishingCount().load() == 0 && files->topLevelItemCount() == 1;
    })) << "the stopped record is stored like any other";
    // The refused start and the stopped record each write the same error line, so it appears
    // twice.
    EXPECT_EQ(ErrorTexts(), (QStringList{noRoom, noRoom}));
}

TEST_F(StorageSpaceWindowTest, RetentionRemovesOldRecordsFromThePage) {
    // With a limit of one day, a record made now is removed only once the test clock has moved a
    // whole day.
    Window->findChild<QSpinBox*>(QStringLiteral("DaysCount"))->setValue(1);
    Window->findChild<QPushButton*>(QStringLiteral("Button_StartRecord"))->click();
    Record(1000);
    Window->findChild<QPushButton*>(QStringLiteral("Button_StopRecord"))->click();
    auto* files = Window->findChild<QTreeWidget*>(QStringLiteral("FileView"));
    ASSERT_TRUE(WaitFor(
        [&] { return Window->FinishingCount().load() == 0 && files->topLevelItemCount() == 1; }));
    const QString stored = Window->Journal().Items(0)->FilePath;

    Window->StartJob(TJobKind::Retention);
    // A fixed wait rather than WaitFor, because the check is that nothing changes.
    QTest::qWait(200);
    EXPECT_EQ(Window->Journal().Count(), 1) << "a day has not passed yet";

    // 24 * 3600 * 1000 = 86400000 ms, exactly one day.
    Clock->AdvanceMs(24 * 3600 * 1000);
    Window->StartJob(TJobKind::Retention);
    ASSERT_TRUE(WaitFor([&] { return Window->Journal().Count() == 0; }));
    // The journal losing the record is not enough: the file list on the page must drop it as well.
    EXPECT_TRUE(WaitFor([&] { return files->topLevelItemCount() == 0; }))
        << "the page still lists the deleted record";
    EXPECT_FALSE(QFile::exists(stored));
}

TEST_F(StorageSpaceWindowTest, TheInformationTabShowsFoldersCapacityAndFormats) {
    FakeDrive();
    Available = qint64{176400} * 3600 + 10 * 1048576; // an hour of CD sound above the reserve
    // These choices must give 176400 bytes a second, as the expected labels below require.
    Window->findChild<QComboBox*>(QStringLiteral("InFreqBox"))->setCurrentIndex(3);
    Window->findChild<QComboBox*>(QStringLiteral("InBitBox"))->setCurrentIndex(1);
    Window->findChild<QComboBox*>(QStringLiteral("InMonoBox"))->setCurrentIndex(1);
    Window->findChild<QCheckBox*>(QStringLiteral("MP3Check"))->setChecked(false);
    Window->RefreshStatus();
    EXPECT_EQ(Label("Label_RecFolder_Value"), Window->Settings().RecordTempFolder());
    // 65536 Mb is the 1<<36 total. At 176400 bytes a second it lasts just over 389565 s, which the
    // label shows as 4 days and 12:12:46.
    EXPECT_EQ(Label("Label_RecSpace_Value"), QStringLiteral("65536 Mb ( 4 дн. 12:12:46 )"));
    // The free bytes less the reserve are 635040000, which is 605.6 MiB shown as 605 Mb, and
    // exactly 3600 s of sound.
    EXPECT_EQ(Label("Label_RecFreeSpace_Value"), QStringLiteral("605 Mb ( 0 дн. 01:00:00 )"));
    const QString pcm = Label("Label_RecFormat_Value");
    // 176400 / 1024 = 172.3, shown as 172.
    EXPECT_TRUE(pcm.startsWith(QStringLiteral("PCM  ")) && pcm.endsWith(u"(172 Кб/сек)"))
        << pcm.toStdString();
    EXPECT_EQ(Label("Label_SaveFolder_Value"), Window->Settings().RecordFolder(Clock->Now()));
    EXPECT_EQ(Label("Label_SaveFreeSpace_Value"), Label("Label_RecFreeSpace_Value"))
        << "without compression the storage shows the sound's figures";
    EXPECT_EQ(Label("Label_SaveFormat_Value"), pcm);

    Window->findChild<QCheckBox*>(QStringLiteral("MP3Check"))->setChecked(true);
    Window->RefreshStatus();
    const QString mp3 = Label("Label_SaveFormat_Value");
    EXPECT_TRUE(mp3.startsWith(QStringLiteral("MP3  ")) && mp3.contains(u"Кб/сек"))
        << mp3.toStdString();
    // With MP3 the figures depend on the compressed rate, so only the form of the text is checked.
    static const QRegularExpression space(
        QStringLiteral("^\\d+ Mb \\( \\d+ дн\\. \\d\\d:\\d\\d:\\d\\d \\)$"));
    EXPECT_TRUE(space.match(Label("Label_SaveFreeSpace_Value")).hasMatch())
        << Label("Label_SaveFreeSpace_Value").toStdString();
}
