// The player on the PulseAudio server that scripts/test.sh starts (null sink "aircheck",
// described "Test_Output", the default output): the sinks listed, playing to the end with the
// position taken from what the sink has played, the sound arriving at the sink's monitor, and
// the errors of outputs and of a server that dies. The player's own logic (seeking, stopping,
// lengths, file errors) is tested on the synthetic output in test_playback_synthetic.cpp. Test
// files are made with sox.
#include "audio/capture/DSResult.h"
#include "audio/playback/AudioReader.h"
#include "audio/playback/DSPlayer.h"
#include "support/TestTone.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace av;

namespace {

// Generous: only a machine that has stopped would need it.
constexpr int kWaitMs = 60000;

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return program + QStringLiteral(" did not start");
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
    return QString();
}

// A 16-bit WAV of a sine tone at half scale, generated at the given rate.
QString MakeTone(const QString& path, int rate, int channels, double seconds, int frequency) {
    const QString failure =
        RunTool(QStringLiteral("sox"),
                {QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                 QString::number(channels), QStringLiteral("-n"), QStringLiteral("-b"),
                 QStringLiteral("16"), path, QStringLiteral("synth"), QString::number(seconds),
                 QStringLiteral("sine"), QString::number(frequency), QStringLiteral("vol"),
                 QStringLiteral("0.5")});
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    return path;
}

// Runs the event loop (the player's tick) until the condition holds or kWaitMs pass.
bool WaitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(kWaitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// What the player reported while it played, tick by tick.
struct TPlayLog {
    QList<qint64> Positions;
    qint64 Largest = 0;
    bool RanBackwards = false;
};

// Plays until the player stops by itself, logging every position it reports.
TPlayLog PlayToTheEnd(TDSPlayer& player) {
    TPlayLog log;
    WaitUntil([&] {
        const qint64 position = player.Position();
        if (!log.Positions.isEmpty() && position < log.Positions.last() &&
            player.State() == TDSPlayer::Playing)
            log.RanBackwards = true;
        if (player.State() == TDSPlayer::Playing) {
            log.Positions.append(position);
            log.Largest = std::max(log.Largest, position);
        }
        return player.State() == TDSPlayer::Stopped;
    });
    return log;
}

// Sink inputs (playback streams) the test server has now.
int SinkInputCount() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(30000))
        return -1;
    return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
}

// Sets an environment variable for the lifetime of the object.
class TEnvironmentGuard {
public:
    TEnvironmentGuard(const char* name, const QByteArray& value)
        : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name)) {
        qputenv(FName, value);
    }
    ~TEnvironmentGuard() {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TEnvironmentGuard(const TEnvironmentGuard&) = delete;
    TEnvironmentGuard& operator=(const TEnvironmentGuard&) = delete;

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

// The number of 10 ms windows (480 frames at 48000 Hz, mono 16-bit) that carry sound.
int LoudWindows(const QByteArray& pcm) {
    constexpr int window = 480;
    int loud = 0;
    for (qsizetype start = 0; start + window * 2 <= pcm.size(); start += window * 2) {
        double sum = 0;
        for (int i = 0; i < window; ++i) {
            const auto sample =
                static_cast<qint16>(static_cast<quint8>(pcm[start + 2 * i]) |
                                    (static_cast<quint8>(pcm[start + 2 * i + 1]) << 8));
            sum += static_cast<double>(sample) * sample;
        }
        if (std::sqrt(sum / window) > 2000)
            ++loud;
    }
    return loud;
}

class PlaybackPlayer : public ::testing::Test {
protected:
    void SetUp() override { avtest::ExpectTestServer(); }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(PlaybackPlayer, ListsTheServersSinksWithTheDefaultFirst) {
    TDSPlayer player;
    ASSERT_GE(player.DeviceCount(), 1);
    EXPECT_EQ(player.GetDeviceName(0), QStringLiteral("Test_Output"));
    EXPECT_EQ(player.GetDeviceName(player.DeviceCount()), QString());
    EXPECT_EQ(player.DeviceIndex(), 0);
    player.SetDeviceIndex(player.DeviceCount());
    EXPECT_EQ(player.DeviceIndex(), 0) << "an index outside the list changes nothing";
    player.SetDeviceIndex(-1);
    EXPECT_EQ(player.DeviceIndex(), 0);
}

TEST_F(PlaybackPlayer, PlaysToTheEndWithThePositionOfWhatWasHeard) {
    TDSPlayer player;
    player.OpenFile(MakeTone(Path(QStringLiteral("tone.wav")), 48000, 2, 2, 440));
    QElapsedTimer clock;
    clock.start();
    player.Play(0);
    ASSERT_EQ(player.State(), TDSPlayer::Playing);
    // Halfway through is reached no sooner than the sink can have played a second of sound,
    // although the first fill decoded the whole file at once.
    ASSERT_TRUE(WaitUntil(
        [&] { return player.Position() >= 1000 || player.State() == TDSPlayer::Stopped; }));
    EXPECT_GE(clock.elapsed(), 900);
    const TPlayLog log = PlayToTheEnd(player);
    EXPECT_EQ(player.State(), TDSPlayer::Stopped) << "the end was not noticed";
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_FALSE(log.RanBackwards);
    EXPECT_GE(log.Largest, 1500) << "positions near the end were reported";
    EXPECT_LE(log.Largest, 2000);
    EXPECT_EQ(player.Length(), 2000);
    EXPECT_EQ(player.Position(), 0) << "a stopped player is at 0";
    EXPECT_TRUE(player.LastError().isEmpty()) << player.LastError().toStdString();
    EXPECT_TRUE(WaitUntil([] { return SinkInputCount() == 0; })) << "the stream was not closed";
}

TEST_F(PlaybackPlayer, TheSoundReachesTheSink) {
    avtest::TMonitorRecorder monitor;
    ASSERT_TRUE(monitor.Start()) << "parec cannot record the sink aircheck's monitor";
    TDSPlayer player;
    player.OpenFile(MakeTone(Path(QStringLiteral("tone.wav")), 44100, 2, 2, 1000));
    player.Play(0);
    PlayToTheEnd(player);
    EXPECT_EQ(player.State(), TDSPlayer::Stopped);
    // The monitor heard the whole tone: two seconds of 10 ms windows, give or take the two
    // windows that its start and its end cut.
    const int loud = LoudWindows(monitor.Stop());
    EXPECT_GE(loud, 197);
    EXPECT_LE(loud, 201);
}

TEST_F(PlaybackPlayer, AnUnreachableServerGivesAClearErrorWhenPlaying) {
    QTemporaryDir dir;
    const TEnvironmentGuard server("PULSE_SERVER",
                                   "unix:" + dir.filePath(QStringLiteral("none")).toUtf8());
    TDSPlayer player;
    EXPECT_EQ(player.DeviceCount(), 0);
    player.OpenFile(MakeTone(Path(QStringLiteral("tone.wav")), 44100, 2, 1, 440));
    try {
        player.Play(0);
        FAIL() << "playing without a server must raise";
    } catch (const EDirectXError& error) {
        EXPECT_EQ(error.Code(), DSResult::DSERR_NODRIVER);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("PulseAudio"))) << error.what();
    }
    EXPECT_EQ(player.State(), TDSPlayer::Stopped);
    EXPECT_EQ(player.Position(), 0);
}

TEST_F(PlaybackPlayer, AnOutputThatWentAwayGivesAClearErrorNamingIt) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                 QStringLiteral("sink_name=playback_gone"),
                 QStringLiteral("sink_properties=device.description=Gone_Output")});
    ASSERT_TRUE(pactl.waitForFinished(30000));
    ASSERT_EQ(pactl.exitCode(), 0) << pactl.readAllStandardError().toStdString();
    const QString module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    TDSPlayer player;
    int gone = -1;
    for (int i = 0; i < player.DeviceCount(); ++i) {
        if (player.GetDeviceName(i) == QStringLiteral("Gone_Output"))
            gone = i;
    }
    EXPECT_EQ(RunTool(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module}),
              QString());
    ASSERT_GE(gone, 1) << "the new sink is listed after the default one";
    player.SetDeviceIndex(gone);
    EXPECT_EQ(player.DeviceIndex(), gone);
    player.OpenFile(MakeTone(Path(QStringLiteral("tone.wav")), 44100, 2, 1, 440));
    try {
        player.Play(0);
        FAIL() << "playing on a sink that is gone must raise";
    } catch (const EDirectXError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("playback_gone"))) << error.what();
    }
    EXPECT_EQ(player.State(), TDSPlayer::Stopped);
    // Back on the default output, the same player plays.
    player.ReleaseDevice();
    player.SetDeviceIndex(0);
    player.Play(0);
    EXPECT_EQ(player.State(), TDSPlayer::Playing);
    PlayToTheEnd(player);
    EXPECT_EQ(player.State(), TDSPlayer::Stopped);
}

// A second PulseAudio server of the test's own with one null sink, so that it can die while
// the player plays on it. Its socket and runtime folder live in a temporary folder.
class TOwnServer {
public:
    bool Start() {
        const QString runtime = FDir.filePath(QStringLiteral("run"));
        if (!QDir().mkpath(runtime) ||
            !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner))
            return false;
        Address = "unix:" + FDir.filePath(QStringLiteral("native")).toUtf8();
        QFile script(FDir.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("load-module module-null-sink sink_name=doomed rate=48000 channels=2\n"
                     "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                     FDir.filePath(QStringLiteral("native")).toUtf8() + "\n");
        script.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(Address));
        FServer.setProcessEnvironment(environment);
        FServer.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(),
                       QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--use-pid-file=no")});
        if (!FServer.waitForStarted(30000))
            return false;
        // Ready once a client gets an answer.
        return WaitUntil([&] {
            QProcess info;
            info.setProcessEnvironment(environment);
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            return info.waitForFinished(10000) && info.exitCode() == 0;
        });
    }
    // Ends the server abruptly, as a crash would.
    void Kill() {
        FServer.kill();
        FServer.waitForFinished(30000);
    }
    ~TOwnServer() { Kill(); }

    QByteArray Address;

private:
    QTemporaryDir FDir;
    QProcess FServer;
};

TEST_F(PlaybackPlayer, AServerThatDiesWhilePlayingStopsThePlayerAndSaysWhy) {
    TOwnServer server;
    ASSERT_TRUE(server.Start()) << "a second PulseAudio server could not be started";
    const TEnvironmentGuard address("PULSE_SERVER", server.Address);
    TDSPlayer player;
    ASSERT_EQ(player.DeviceCount(), 1);
    player.OpenFile(MakeTone(Path(QStringLiteral("tone.wav")), 48000, 2, 30, 440));
    player.Play(0);
    ASSERT_TRUE(WaitUntil([&] { return player.Position() >= 100; }));
    server.Kill();
    // The next refill finds out, and playing ends long before the 30 s of the file.
    const TPlayLog log = PlayToTheEnd(player);
    EXPECT_EQ(player.State(), TDSPlayer::Stopped);
    EXPECT_LT(log.Largest, 10000) << "played on to the end";
    EXPECT_TRUE(player.LastError().contains(QStringLiteral("PulseAudio")))
        << player.LastError().toStdString();
    // Playing again says that the server is gone.
    EXPECT_THROW(player.Play(0), EDirectXError);
    EXPECT_EQ(player.State(), TDSPlayer::Stopped);
}
