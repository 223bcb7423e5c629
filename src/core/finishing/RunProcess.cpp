#include "finishing/RunProcess.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace av {

namespace {

// How long one wait lasts while output is passed on or a limit is watched.
constexpr int WaitSliceMs = 100;

int WaitMs(const QDeadlineTimer& deadline) {
    if (deadline.isForever())
        return -1;
    const qint64 left = deadline.remainingTime();
    return static_cast<int>(std::clamp<qint64>(left, 0, WaitSliceMs));
}

void SignalGroup(pid_t group, int signal) {
    if (group > 0)
        ::kill(-group, signal);
}

} // namespace

int RunAndWait(const QString& program, const QStringList& arguments, const TRunOptions& options) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!options.WorkingFolder.isEmpty())
        process.setWorkingDirectory(options.WorkingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    if (options.Output) {
        process.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    // A group of its own lets a stop reach helpers the program started, and keeps a Ctrl+C
    // meant for us from killing an encoder whose record is still to be stored.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return RunFailedToStart;
    const auto group = static_cast<pid_t>(process.processId());

    QStringDecoder decoder(QStringDecoder::System);
    const auto passOutput = [&] {
        if (!options.Output)
            return;
        const QByteArray data = process.readAll();
        if (!data.isEmpty())
            options.Output(decoder.decode(data));
    };

    const QDeadlineTimer deadline = options.TimeLimit ? QDeadlineTimer(*options.TimeLimit)
                                                      : QDeadlineTimer(QDeadlineTimer::Forever);
    const bool slices = options.Output || !deadline.isForever();
    bool stopped = false;
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(slices ? WaitMs(deadline) : -1))
            break;
        passOutput();
        if (deadline.hasExpired()) {
            stopped = true;
            SignalGroup(group, SIGTERM);
            process.waitForFinished(static_cast<int>(options.StopGrace.count()));
            // Also when the leader went: its helpers may still hold the group.
            SignalGroup(group, SIGKILL);
            process.waitForFinished(-1);
            break;
        }
    }
    passOutput();
    if (stopped)
        return RunStopped;
    if (process.exitStatus() == QProcess::CrashExit)
        return 128 + process.exitCode();
    return process.exitCode();
}

QString QuotePath(const QString& text) {
    const QString path = text.trimmed();
    const bool enclosed = path.startsWith(u'"') && path.endsWith(u'"');
    if (path.contains(u' ') && !enclosed)
        return u'"' + path + u'"';
    return path;
}

} // namespace av
