// The main loop while the storage disk is frozen (fsfreeze): writes to it block until it thaws,
// and none of them may be waited for on the main thread.
#include "service/CoreFixture.h"

#include "app/LoopLatency.h"
#include "language/Lang.h"

#include <QProcess>

using namespace av;

namespace {

// Runs a system tool; its output when it failed, nothing when it worked.
std::optional<QString> RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAllStandardError()) + process.errorString();
    return std::nullopt;
}

// A small ext4 file system in an image file, mounted through a loop device (tmpfs cannot be
// frozen). Thawed and unmounted in every way out, or writers on the machine would hang.
class TFreezableDisk {
public:
    explicit TFreezableDisk(const QString& folder)
        : FImage(folder + QStringLiteral("disk.img")), FMount(folder + QStringLiteral("mnt")) {}
    ~TFreezableDisk() {
        Thaw();
        if (FMounted)
            (void)RunTool(QStringLiteral("umount"), {FMount});
    }

    std::optional<QString> Mount() {
        QDir().mkpath(FMount);
        if (auto failed = RunTool(QStringLiteral("truncate"),
                                  {QStringLiteral("-s"), QStringLiteral("64M"), FImage}))
            return failed;
        if (auto failed = RunTool(QStringLiteral("mkfs.ext4"),
                                  {QStringLiteral("-q"), QStringLiteral("-F"), FImage}))
            return failed;
        if (auto failed = RunTool(QStringLiteral("mount"),
                                  {QStringLiteral("-o"), QStringLiteral("loop"), FImage, FMount}))
            return failed;
        FMounted = true;
        return std::nullopt;
    }
    std::optional<QString> Freeze() {
        auto failed = RunTool(QStringLiteral("fsfreeze"), {QStringLiteral("--freeze"), FMount});
        FFrozen = !failed;
        return failed;
    }
    void Thaw() {
        if (FFrozen)
            (void)RunTool(QStringLiteral("fsfreeze"), {QStringLiteral("--unfreeze"), FMount});
        FFrozen = false;
    }
    QString Folder() const { return FMount + u'/'; }

private:
    QString FImage;
    QString FMount;
    bool FMounted = false;
    bool FFrozen = false;
};

} // namespace

TEST_F(TCoreTest, TheMainLoopKeepsTurningWhileTheStorageDiskIsFrozen) {
    avtest::TTempFolder place;
    TFreezableDisk disk(place.Path() + u'/');
    if (const auto failed = disk.Mount())
        FAIL() << "cannot mount a loop file system for the test (root needed): "
               << failed->toStdString();
    WriteIni(QStringLiteral("AuravoxSet.ini"),
             "[Auravox]\r\nMP3Check_Checked=False\r\nDirEdit_Text=" + disk.Folder().toUtf8() +
                 "\r\n");
    Launch();
    ASSERT_EQ(Core->Settings().StorageFolder(), disk.Folder());
    Core->Recorder().StartRecording(false);
    ASSERT_TRUE(Core->IsRecording());
    Record(1);
    ASSERT_TRUE(Core->EventLog().Flush(std::chrono::seconds(10)));

    if (const auto failed = disk.Freeze())
        FAIL() << "cannot freeze the test file system: " << failed->toStdString();
    TLoopLatency latency;
    // 10 s frozen: events of every kind the recording writes, and the recording goes on.
    int written = 0;
    QElapsedTimer frozen;
    frozen.start();
    while (frozen.elapsed() < 10000) {
        Core->WriteEvent(TEventKind::Info, QStringLiteral("frozen %1").arg(written++), false);
        Clock->AdvanceMs(200);
        Backend->Produce(200);
        Core->Recorder().Capture().Poll();
        Spin(200);
    }
    EXPECT_TRUE(Core->IsRecording());
    EXPECT_GT(Core->FileWork().Pending(), 0) << "the writes waited for the disk";
    const qint64 longest = latency.LongestStallMs();
    disk.Thaw();

    // Behaviour, with a bound far above any scheduling noise: a wait for the disk would be 10 s.
    EXPECT_LT(longest, 2000) << "the main loop stalled while the disk was frozen";
    ASSERT_TRUE(Core->EventLog().Flush(std::chrono::seconds(30)));
    QStringList texts;
    for (const TEventLine& line : DayEvents())
        if (line.Text.startsWith(QStringLiteral("frozen ")))
            texts.append(line.Text);
    ASSERT_EQ(texts.size(), written) << "every event reached the file once it thawed";
    for (int i = 0; i < written; ++i)
        EXPECT_EQ(texts[i], QStringLiteral("frozen %1").arg(i));

    Core->RequestClose(TCloseCause::Signal);
    ASSERT_TRUE(WaitFor([this] { return ClosedCount > 0; }));
    Core.reset();
}
