// One recorder per data folder, with the real programs on the test's PulseAudio server: a second
// recorder refuses and the first one's record stays whole; a lock left by a killed recorder is
// taken over; choosing the input from the command line.
#include "eventlog/EventLog.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

using avtest::FilesBelow;

// A program run with its stderr collected.
class TRun {
public:
    // Strips DISPLAY and WAYLAND_DISPLAY so the child cannot reach a real display. With window
    // set, QT_QPA_PLATFORM=offscreen lets the windowed program start without one. Otherwise the
    // variable is removed so the child does not inherit the test's platform choice. start() does
    // not wait; callers wait through WaitFor.
    TRun(const QString& program, QStringList arguments, bool window = false) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (window)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        FProcess.setProcessEnvironment(environment);
        FProcess.start(program, arguments);
    }
    // A child still running is killed and waited for up to 5 s, so no recorder outlives its TRun
    // and holds the data folder for the next case.
    ~TRun() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    // The result comes from avtest::WaitCollecting. It is handed Errors and, by pointer, Output,
    // and waits up to ms for condition; the --list-devices test reads the device listing from
    // Output.
    bool WaitFor(const std::function<bool()>& condition, int ms) {
        return avtest::WaitCollecting(FProcess, Errors, condition, ms, &Output);
    }
    // A substring search over everything gathered so far, so a text seen once stays found in later
    // checks.
    bool Says(const QString& text) const { return Errors.contains(text); }
    // True once the process is NotRunning, whether it exited or was killed; callers check exitCode
    // separately.
    bool WaitForExit(int ms) {
        return WaitFor([this] { return FProcess.state() == QProcess::NotRunning; }, ms);
    }
    qint64 Pid() const { return FProcess.processId(); }
    // Sends a raw POSIX signal: SIGTERM for an orderly stop, SIGKILL to end a recorder without any
    // handler running.
    void Signal(int signal) const { ::kill(static_cast<pid_t>(FProcess.processId()), signal); }

    // Public so the tests read state, exit code and the gathered text directly.
    QProcess FProcess;
    QString Errors;
    QString Output;
};

class DataFolderLockTest : public ::testing::Test {
protected:
    // Data ends in a slash, so every path below is built by plain appending.
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            << "the test's PulseAudio server is not running (start the tests with scripts/test.sh)";
        Data = Root.Path() + QStringLiteral("station/");
    }

    // A fresh data folder whose recorder stores WAV files.
    void FreshFolder() {
        // The whole folder goes, so no marker, lock or record of the previous loop pass carries
        // over. The written settings turn MP3 off so records stay WAV, which the "*.wav" searches
        // and WavSeconds rely on.
        QDir(Data).removeRecursively();
        Root.Write(QStringLiteral("station/Ini/AuravoxSet.ini"),
                   "[Auravox]\r\nMP3Check_Checked=False\r\n");
    }

    // Runs the headless program on Data. It counts as recording only when stderr shows "
    // BlockStart: " and a WAV already exists in TmpRec, within 20 s. EXPECT is used because
    // gtest's ASSERT cannot return a value. The run is returned either way so its destructor still
    // cleans up.
    std::unique_ptr<TRun> StartRecorder() {
        auto run = std::make_unique<TRun>(
            QStringLiteral(AURAVOX_HEADLESS_EXECUTABLE),
            QStringList{QStringLiteral("--headless"), QStringLiteral("/Data=") + Data});
        const bool recording = run->WaitFor(
            [&] {
                return run->Says(QStringLiteral(" BlockStart: ")) &&
                       !FilesBelow(Data + QStringLiteral("TmpRec"), "*.wav").isEmpty();
            },
            20000);
        EXPECT_TRUE(recording) << run->Errors.toStdString();
        return run;
    }

    // Stops the recorder in order; its stored WAV files.
    QStringList StopAndStored(TRun& run) {
        // SIGTERM asks for an orderly stop, with up to 60 s allowed and exit code 0 required.
        // Stored records are looked for below Log/Record, not in TmpRec.
        run.Signal(SIGTERM);
        EXPECT_TRUE(run.WaitForExit(60000)) << run.Errors.toStdString();
        EXPECT_EQ(run.FProcess.exitCode(), 0) << run.Errors.toStdString();
        return FilesBelow(Data + QStringLiteral("Log/Record"), "*.wav");
    }

    // The data length is the file size minus a 44-byte header, divided by the byte rate read at
    // offset 28. Example: mono 16-bit 22050 Hz gives 44100 bytes/s, so a file of 132344 bytes
    // lasts (132344-44)/44100 = 3.0 s. An unreadable file or a zero rate gives -1.
    static double WavSeconds(const QString& file) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray header = in.read(44);
        const quint32 byteRate = qFromLittleEndian<quint32>(header.constData() + 28);
        return byteRate > 0 ? static_cast<double>(in.size() - 44) / byteRate : -1;
    }

    avtest::TTempFolder Root;
    QString Data;
};

} // namespace

TEST_F(DataFolderLockTest, ASecondRecorderRefusesAndTheFirstsRecordIsWhole) {
    const struct {
        const char* What;
        QString Program;
        QStringList Arguments;
        bool Window;
    } seconds[] = {
        {"a second service",
         QStringLiteral(AURAVOX_HEADLESS_EXECUTABLE),
         {QStringLiteral("--headless")},
         false},
        {"the window", QStringLiteral(AURAVOX_EXECUTABLE), {}, true},
    };
    // Each pass uses a fresh folder and a new first recorder, then tries one kind of second
    // program on the same folder.
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.What);
        FreshFolder();
        const auto first = StartRecorder();
        QElapsedTimer recording;
        recording.start();
        // value(0) gives an empty path if no WAV was found, so the later exists check fails
        // instead of indexing out of range.
        const QString wav = FilesBelow(Data + QStringLiteral("TmpRec"), "*.wav").value(0);

        TRun refused(second.Program,
                     second.Arguments + QStringList{QStringLiteral("/Data=") + Data},
                     second.Window);
        // An exit within 30 s is the refusal itself; a program still running means it shares the
        // folder.
        ASSERT_TRUE(refused.WaitForExit(30000)) << "the second program runs beside the first";
        EXPECT_NE(refused.FProcess.exitCode(), 0);
        // One line of the program's own (Qt may add warnings of its platform).
        const QStringList lines = refused.Errors.split(u'\n').filter(QStringLiteral("auravox: "));
        // The refusal is a single line of the program's own that names the data folder and the pid
        // of the recorder holding it.
        EXPECT_EQ(lines.size(), 1) << refused.Errors.toStdString();
        EXPECT_TRUE(refused.Says(Data)) << refused.Errors.toStdString();
        EXPECT_TRUE(refused.Says(QString::number(first->Pid()))) << refused.Errors.toStdString();

        // The first goes on, its open WAV untouched and its run marker in place.
        QThread::msleep(1500);
        // After 1.5 s the first recorder must still be running and still own its TmpRec WAV and
        // its Ini/Auravox.run marker.
        EXPECT_EQ(first->FProcess.state(), QProcess::Running);
        EXPECT_TRUE(QFileInfo::exists(wav)) << "the open record was taken for a leftover";
        EXPECT_TRUE(QFileInfo::exists(Data + QStringLiteral("Ini/Auravox.run")));
        // Measured before the stop, so the stored WAV must be at least this long less 0.5 s of
        // slack. Example: 3.2 s of running requires at least 2.7 s of sound.
        const double ran = recording.elapsed() / 1000.0;
        const QStringList stored = StopAndStored(*first);
        ASSERT_EQ(stored.size(), 1) << first->Errors.toStdString();
        EXPECT_GE(WavSeconds(stored[0]), ran - 0.5) << "the record is whole";
        // Exactly one ProgStart in the shared event log shows the refused program never logged a
        // start of its own.
        const QList<av::TEventLine> events =
            av::ReadEventLogs(FilesBelow(Data + QStringLiteral("Log/TxtLog"), "*.log")).Lines;
        EXPECT_EQ(std::count_if(
                      events.begin(), events.end(),
                      [](const av::TEventLine& e) { return e.Kind == av::TEventKind::ProgStart; }),
                  1)
            << "one program wrote the log";
    }
}

// SIGKILL runs no handler, so the lock and the TmpRec WAV stay behind. The 1 s wait gives that WAV
// some sound.
TEST_F(DataFolderLockTest, TheLockOfAKilledRecorderIsTakenOverAndItsRecordStored) {
    FreshFolder();
    auto killed = StartRecorder();
    const qint64 pid = killed->Pid();
    QThread::msleep(1000);
    killed->Signal(SIGKILL);
    ASSERT_TRUE(killed->WaitForExit(10000));
    // The process has already ended; reset only drops the TRun.
    killed.reset();

    const auto next = StartRecorder();
    EXPECT_TRUE(next->Says(QString::number(pid))) << "the take-over names the ended holder\n"
                                                  << next->Errors.toStdString();
    const QStringList stored = StopAndStored(*next);
    // Two stored WAVs: the killed run's leftover record, stored by the new recorder, and the new
    // recorder's own.
    EXPECT_EQ(stored.size(), 2) << "the killed run's record and the new one\n"
                                << next->Errors.toStdString();
}

TEST_F(DataFolderLockTest, TheInputIsListedAndChosenFromTheCommandLine) {
    FreshFolder();
    for (const QString& program :
         {QStringLiteral(AURAVOX_EXECUTABLE), QStringLiteral(AURAVOX_HEADLESS_EXECUTABLE)}) {
        // Both programs list devices to stdout as tab-separated lines, one of them "aircheck_in",
        // a tab and "Test_Input".
        TRun list(program, {QStringLiteral("--list-devices")});
        ASSERT_TRUE(list.WaitForExit(30000));
        EXPECT_EQ(list.FProcess.exitCode(), 0) << list.Errors.toStdString();
        EXPECT_TRUE(list.Output.split(u'\n').contains(QStringLiteral("aircheck_in\tTest_Input")))
            << list.Output.toStdString();
    }

    const QString settings = Data + QStringLiteral("Ini/AuravoxSet.ini");
    // Either column of the listed line selects the same input, which is always stored as
    // DevList_DeviceName=Test_Input.
    for (const QString& name : {QStringLiteral("aircheck_in"), QStringLiteral("Test_Input")}) {
        TRun choose(QStringLiteral(AURAVOX_EXECUTABLE),
                    {QStringLiteral("/Data=") + Data, QStringLiteral("--device"), name});
        ASSERT_TRUE(choose.WaitForExit(30000));
        EXPECT_EQ(choose.FProcess.exitCode(), 0) << choose.Errors.toStdString();
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content.contains("DevList_DeviceName=Test_Input\r\n")) << content.toStdString();
        EXPECT_TRUE(content.contains("MP3Check_Checked=False")) << "the rest is kept";
    }

    TRun unknown(
        QStringLiteral(AURAVOX_EXECUTABLE),
        {QStringLiteral("/Data=") + Data, QStringLiteral("--device"), QStringLiteral("nowhere")});
    ASSERT_TRUE(unknown.WaitForExit(30000));
    // An unknown device name ends with exit code 2, and the name appears in the message.
    EXPECT_EQ(unknown.FProcess.exitCode(), 2);
    EXPECT_TRUE(unknown.Says(QStringLiteral("nowhere"))) << unknown.Errors.toStdString();

    // A recorder holds the folder: its settings are not written under it.
    const auto recorder = StartRecorder();
    TRun busy(QStringLiteral(AURAVOX_EXECUTABLE),
              {QStringLiteral("/Data=") + Data, QStringLiteral("--device"),
               QStringLiteral("aircheck_in")});
    ASSERT_TRUE(busy.WaitForExit(30000));
    // While a recorder holds the folder, --device ends with exit code 1 and names the holder's
    // pid.
    EXPECT_EQ(busy.FProcess.exitCode(), 1);
    EXPECT_TRUE(busy.Says(QString::number(recorder->Pid()))) << busy.Errors.toStdString();
    // Stops the recorder so nothing runs after the test; the stored files are not checked here.
    StopAndStored(*recorder);
}

// Two exports at once from the folder a recorder is recording into: both complete, and neither
// takes the recorder's lock or touches its files.
TEST_F(DataFolderLockTest, TwoExportsAtOnceBesideARunningRecorderBothComplete) {
    FreshFolder();
    auto first = StartRecorder();
    // A first run records about 3 s and is stored, so a finished record exists for the exports.
    QThread::msleep(3000);
    const QStringList stored = StopAndStored(*first);
    ASSERT_EQ(stored.size(), 1);
    first.reset();
    // The stored file's first 15 name characters are parsed as the record's start.
    const QDateTime start = QDateTime::fromString(QFileInfo(stored[0]).completeBaseName().left(15),
                                                  QStringLiteral("yyyyMMdd-HHmmss"));
    ASSERT_TRUE(start.isValid()) << stored[0].toStdString();
    // The range runs from 1 s to 2 s after that start, inside the 3 s record. Each export should
    // therefore hold 1.0 s.
    const QString from = start.addSecs(1).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const QString to = start.addSecs(2).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));

    // A second recorder runs while both exports start together without waiting on each other.
    const auto recorder = StartRecorder();
    std::vector<std::unique_ptr<TRun>> exports;
    for (const char* name : {"one.wav", "two.wav"})
        exports.push_back(std::make_unique<TRun>(
            QStringLiteral(AURAVOX_EXECUTABLE),
            QStringList{QStringLiteral("/Data=") + Data, QStringLiteral("--export"), from, to,
                        Root.Path() + QString::fromLatin1(name)}));
    for (const auto& run : exports) {
        ASSERT_TRUE(run->WaitForExit(60000));
        EXPECT_EQ(run->FProcess.exitCode(), 0) << run->Errors.toStdString();
    }
    for (const char* name : {"one.wav", "two.wav"})
        EXPECT_NEAR(WavSeconds(Root.Path() + QString::fromLatin1(name)), 1.0, 0.01) << name;
    EXPECT_EQ(recorder->FProcess.state(), QProcess::Running);
    // The recorder keeps running, and no " Error: " line shows that an export disturbed it.
    EXPECT_FALSE(recorder->Says(QStringLiteral(" Error: "))) << recorder->Errors.toStdString();
    StopAndStored(*recorder);
}
