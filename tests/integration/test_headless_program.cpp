// The headless recorder as a service manager runs it: a real process, the test's PulseAudio
// server, signals from outside.
#include "audio/OwnPulseServer.h"
#include "eventlog/EventLog.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using avtest::FilesBelow;

// Scans raw lines for the first one starting with key=, in any section, and returns the rest
// trimmed. Trimming drops the CR of CRLF lines. A missing file or key gives an empty string.
QString IniValue(const QString& file, const char* key) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : in.readAll().split('\n')) {
        if (line.startsWith(QByteArray(key) + '='))
            return QString::fromUtf8(line.mid(qstrlen(key) + 1)).trimmed();
    }
    return {};
}

class HeadlessProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            << "the test's PulseAudio server is not running (start the tests with scripts/test.sh)";
        Data = Root.Path() + QStringLiteral("station/");
        // Ini must exist before WriteIni opens files in it.
        ASSERT_TRUE(QDir().mkpath(Data + QStringLiteral("Ini")));
    }

    // Overwrites the file. A failed ASSERT here only returns from this helper, so the calling test
    // goes on.
    void WriteIni(const QString& name, const QByteArray& data) {
        QFile file(Data + QStringLiteral("Ini/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Uses the same display stripping as in the other files. /Data= is appended after the caller's
    // arguments.
    void Start(const QString& program, QStringList arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        Program.setProcessEnvironment(environment);
        arguments.append(QStringLiteral("/Data=") + Data);
        Program.start(program, arguments);
        ASSERT_TRUE(Program.waitForStarted());
    }

    // A program left running by a failed assertion is killed so it cannot hold the folder.
    void TearDown() override {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(5000);
        }
    }

    // Collects stderr while waiting for the condition.
    bool WaitFor(const std::function<bool()>& condition, int ms) {
        // Only stderr is gathered here; stdout is not needed by these tests.
        return avtest::WaitCollecting(Program, Errors, condition, ms);
    }

    QList<av::TEventLine> LogLines() {
        return av::ReadEventLogs(FilesBelow(Data + QStringLiteral("Log/TxtLog"), "*.log")).Lines;
    }

    avtest::TTempFolder Root;
    QString Data;
    QProcess Program;
    QString Errors;
};

TEST_F(HeadlessProgramTest, RecordsLogsToStderrReloadsOnSighupAndStoresOnSigterm) {
    // A first run on a fresh data folder: the shipped lists (a start at midnight, no stop).
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nMP3Check_Checked=False\r\n");
    // The windowed program's executable is run with --headless, not the separate headless one.
    Start(QStringLiteral(AURAVOX_EXECUTABLE), {QStringLiteral("--headless")});
    ASSERT_TRUE(WaitFor([this] { return Errors.contains(QStringLiteral(" BlockStart: ")); }, 20000))
        << Errors.toStdString();
    EXPECT_TRUE(Errors.contains(QStringLiteral(" ProgStart: "))) << Errors.toStdString();
    ASSERT_TRUE(WaitFor(
        [this] { return !FilesBelow(Data + QStringLiteral("TmpRec"), "*.wav").isEmpty(); }, 5000));

    // A stop time a few seconds ahead, taken up by SIGHUP; not across midnight.
    QDateTime now = QDateTime::currentDateTime();
    // After 23:59:40 the test sleeps until 2 s past 23:59:59, so the stop time 4 s ahead cannot
    // wrap past midnight. Example: at 23:59:50 secsTo gives 9, and the sleep of 11 s lands at
    // 00:00:01.
    if (now.time() > QTime(23, 59, 40)) {
        QThread::sleep(static_cast<unsigned long>(now.time().secsTo(QTime(23, 59, 59)) + 2));
        now = QDateTime::currentDateTime();
    }
    const QString stop = now.addSecs(4).time().toString(QStringLiteral("HH:mm:ss"));
    // The stop list is a single HH:mm:ss line; SIGHUP makes the running program reread it.
    WriteIni(QStringLiteral("StopTimes.ini"), stop.toLatin1() + "\r\n");
    ::kill(static_cast<pid_t>(Program.processId()), SIGHUP);
    ASSERT_TRUE(WaitFor([this] { return Errors.contains(QStringLiteral(" BlockStop: ")); }, 20000))
        << "the new stop time ended the record\n"
        << Errors.toStdString();
    // The ended record is stored as exactly one .inf and one .wav in Log/Record.
    ASSERT_TRUE(WaitFor(
        [this] {
            return FilesBelow(Data + QStringLiteral("Log/Record"), "*.inf").size() == 1 &&
                   FilesBelow(Data + QStringLiteral("Log/Record"), "*.wav").size() == 1;
        },
        20000));
    EXPECT_EQ(Program.state(), QProcess::Running) << "a reload does not end the service";

    // A record started by hand (an operator's earlier run left AutoRecord off): SIGTERM stores
    // what runs and ends in order.
    ::kill(static_cast<pid_t>(Program.processId()), SIGTERM);
    ASSERT_TRUE(WaitFor([this] { return Program.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
    EXPECT_TRUE(Errors.contains(QStringLiteral(" ProgStop: "))) << Errors.toStdString();
    const QList<av::TEventLine> lines = LogLines();
    ASSERT_FALSE(lines.isEmpty());
    // The event log must begin with ProgStart and end with ProgStop.
    EXPECT_EQ(lines.first().Kind, av::TEventKind::ProgStart);
    EXPECT_EQ(lines.last().Kind, av::TEventKind::ProgStop);
    EXPECT_EQ(IniValue(Data + QStringLiteral("Ini/AuravoxSet.ini"), "MP3Check_Checked"),
              QStringLiteral("False"));
    // Nothing is left in TmpRec after an orderly stop.
    EXPECT_TRUE(FilesBelow(Data + QStringLiteral("TmpRec"), "*.wav").isEmpty());
}

TEST_F(HeadlessProgramTest, SigtermAtAnyMomentOfTheStartKeepsTheSettingsAndEnds) {
    // The delays place SIGTERM at different moments of the start, from before any handler exists
    // to well into running.
    for (const int delayMs : {0, 30, 120, 400, 1500}) {
        SCOPED_TRACE(delayMs);
        // Each pass starts from a wiped folder with known settings.
        QDir(Data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Data + QStringLiteral("Ini")));
        WriteIni(QStringLiteral("AuravoxSet.ini"),
                 "[Auravox]\r\nAutoRecord_Checked=True\r\n"
                 "DaysCount_Value=33\r\nMP3Check_Checked=False\r\n");
        // Cleared so each pass's stderr is checked on its own.
        Errors.clear();
        Start(QStringLiteral(AURAVOX_HEADLESS_EXECUTABLE), {});
        QThread::msleep(static_cast<unsigned long>(delayMs));
        ::kill(static_cast<pid_t>(Program.processId()), SIGTERM);
        ASSERT_TRUE(WaitFor([this] { return Program.state() == QProcess::NotRunning; }, 60000))
            << "the process ended";
        // Before its handler is set up the signal ends the process at once: nothing written.
        if (Program.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(Program.exitCode(), 0) << Errors.toStdString();
        }
        const QString settings = Data + QStringLiteral("Ini/AuravoxSet.ini");
        // The settings must come through unchanged however early the signal came.
        EXPECT_EQ(IniValue(settings, "AutoRecord_Checked"), QStringLiteral("True"));
        EXPECT_EQ(IniValue(settings, "DaysCount_Value"), QStringLiteral("33"));
        const QList<av::TEventLine> lines = LogLines();
        // A log may not exist if the process was killed before writing one; if it exists it must
        // be complete.
        if (!lines.isEmpty()) {
            EXPECT_EQ(lines.first().Kind, av::TEventKind::ProgStart);
            EXPECT_EQ(lines.last().Kind, av::TEventKind::ProgStop);
        }
        EXPECT_TRUE(FilesBelow(Data + QStringLiteral("TmpRec"), "*.wav").isEmpty())
            << "no WAV is left behind";
    }
}

// A boot where the service starts before the sound server: a fresh data folder, no device ever
// chosen, nothing answering. When a server comes up, the recorder takes its default source and
// records within a try (every 10 s), and says so; the choice is stored.
TEST_F(HeadlessProgramTest, AFirstStartBeforeTheSoundServerRecordsOnceItComes) {
    // The guard restores PULSE_SERVER after the test. The server is built here but started only
    // later.
    const auto restore = avtest::KeepPulseServerVariable();
    avtest::TOwnPulseServer server(
        "rate=48000 channels=2 norewinds=1 sink_properties=device.description=Late_Output");
    qputenv("PULSE_SERVER", server.Address()); // nothing answers there yet
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nMP3Check_Checked=False\r\n");
    Start(QStringLiteral(AURAVOX_EXECUTABLE), {QStringLiteral("--headless")});
    // Before the server starts, the program must report " Error: " rather than exit or hang.
    ASSERT_TRUE(WaitFor([this] { return Errors.contains(QStringLiteral(" Error: ")); }, 20000))
        << "the first start reports the missing server\n"
        << Errors.toStdString();
    ASSERT_TRUE(server.Start()) << "the test's own PulseAudio server did not start: "
                                << server.Output().toStdString();
    ASSERT_TRUE(WaitFor([this] { return Errors.contains(QStringLiteral(" BlockStart: ")); }, 20000))
        << "no record within 20 s of the server coming up\n"
        << Errors.toStdString();
    // The source taken is the monitor of the sink whose description the server was given.
    EXPECT_TRUE(Errors.contains(QStringLiteral("Monitor of Late_Output"))) << Errors.toStdString();
    ::kill(static_cast<pid_t>(Program.processId()), SIGTERM);
    ASSERT_TRUE(WaitFor([this] { return Program.state() == QProcess::NotRunning; }, 60000));
    // The chosen source is stored after SIGTERM, and the single record is stored too.
    EXPECT_EQ(IniValue(Data + QStringLiteral("Ini/AuravoxSet.ini"), "DevList_DeviceName"),
              QStringLiteral("Monitor of Late_Output"));
    EXPECT_EQ(FilesBelow(Data + QStringLiteral("Log/Record"), "*.wav").size(), 1);
}

} // namespace
