#pragma once

#include "support/TestSupport.h"

// A PulseAudio server of a test's own, which the test may kill and start again, and the helpers
// to wait for it with the event loop running.
#include "audio/pulse/PulseConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

#include <sys/prctl.h>

namespace avtest {

// A PulseAudio server of the test's own (a null sink whose monitor is the default source) on a
// socket of its own, so killing it touches no other test. Killed as a crash would end it.
class TOwnPulseServer {
public:
    // sink: the null sink's arguments (its name stays "doomed").
    explicit TOwnPulseServer(const QByteArray& sink = "rate=48000 channels=2") {
        FSocket = FDir.filePath(QStringLiteral("native"));
        QDir(FDir.path()).mkdir(QStringLiteral("run"));
        QFile config(FDir.filePath(QStringLiteral("server.pa")));
        if (config.open(QIODevice::WriteOnly))
            config.write("load-module module-null-sink sink_name=doomed " + sink +
                         "\nload-module module-native-protocol-unix auth-anonymous=1 socket=" +
                         FSocket.toUtf8() + "\nset-default-source doomed.monitor\n");
    }

    ~TOwnPulseServer() { Kill(); }
    TOwnPulseServer(const TOwnPulseServer&) = delete;
    TOwnPulseServer& operator=(const TOwnPulseServer&) = delete;

    // PULSE_SERVER's value for this server.
    QByteArray Address() const { return "unix:" + FSocket.toUtf8(); }
    QString Output() { return QString::fromLocal8Bit(FProcess.readAll()); }

    // Starts the server (again, after Kill: on the same socket) and waits until it answers;
    // points PULSE_SERVER at it.
    bool Start() {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (pulseaudio.isEmpty())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir.filePath(QStringLiteral("run")));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        FProcess.setProcessEnvironment(environment);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        // A test process that is killed (a timeout) must not leave the server running forever.
        FProcess.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        FProcess.start(pulseaudio,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("-F"), FDir.filePath(QStringLiteral("server.pa"))});
        if (!FProcess.waitForStarted())
            return false;
        return PumpUntil(
                   [this] {
                       av::TPulseConnection connection;
                       qputenv("PULSE_SERVER", Address());
                       const bool up = connection.Connect() == 0;
                       if (!up)
                           QThread::msleep(20);
                       return up || FProcess.state() == QProcess::NotRunning;
                   },
                   15000) &&
               FProcess.state() == QProcess::Running;
    }

    bool Kill() {
        if (FProcess.state() == QProcess::NotRunning)
            return true;
        FProcess.kill();
        return FProcess.waitForFinished(10000);
    }

private:
    QTemporaryDir FDir;
    QString FSocket;
    QProcess FProcess;
};

// Restores PULSE_SERVER, which the tests with a server of their own point at it.
inline auto KeepPulseServerVariable() {
    const bool had = qEnvironmentVariableIsSet("PULSE_SERVER");
    const QByteArray value = qgetenv("PULSE_SERVER");
    return qScopeGuard([had, value] {
        if (had)
            qputenv("PULSE_SERVER", value);
        else
            qunsetenv("PULSE_SERVER");
    });
}

} // namespace avtest
