#include "finishing/RunProcess.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace av {

namespace {

// How long one wait lasts while output is passed on or a limit is watched.
constexpr int WaitSliceMs = 100;

int WaitMs(const QDeadlineTimer& deadline) {
    if (deadline.isForever())
        return WaitSliceMs;
    const qint64 left = deadline.remainingTime();
    return static_cast<int>(std::clamp<qint64>(left, 0, WaitSliceMs));
}

void SignalGroup(pid_t group, int signal) {
    if (group > 0)
        ::kill(-group, signal);
}

} // namespace

int TRunResult::Code() const {
    switch (End) {
    case TEnd::Exited:
        return ExitCode;
    case TEnd::Signalled:
        return 128 + Signal;
    case TEnd::FailedToStart:
        return RunFailedToStart;
    case TEnd::Stopped:
        return RunStopped;
    case TEnd::Cancelled:
        return RunCancelled;
    }
    return RunFailedToStart;
}

int RunAndWait(const QString& program, const QStringList& arguments, const TRunOptions& options) {
    return RunProgram(program, arguments, options).Code();
}

TRunResult RunProgram(const QString& program, const QStringList& arguments,
                      const TRunOptions& options) {
    using TEnd = TRunResult::TEnd;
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
    // meant for us from killing an encoder whose record is still to be stored. The death
    // signal ends it with the thread that waits for it: an encoder left running after a crash
    // would write into a file that the next start takes up as a leftover.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // we died before the signal was armed
            ::_exit(127);
    });

    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return {TEnd::FailedToStart, 0, 0, process.errorString()};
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
    const bool slices = options.Output || !deadline.isForever() || options.Cancel;
    const auto cancelled = [&] { return options.Cancel && options.Cancel->load(); };
    bool stopped = false;
    bool wasCancelled = false;
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(slices ? WaitMs(deadline) : -1))
            break;
        passOutput();
        wasCancelled = cancelled();
        if (wasCancelled || deadline.hasExpired()) {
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
    if (wasCancelled)
        return {TEnd::Cancelled, 0, 0, {}};
    if (stopped)
        return {TEnd::Stopped, 0, 0, {}};
    // Qt gives the signal's number as the exit code of a program a signal ended.
    if (process.exitStatus() == QProcess::CrashExit)
        return {TEnd::Signalled, 0, process.exitCode(), {}};
    return {TEnd::Exited, process.exitCode(), 0, {}};
}

QString QuotePath(const QString& text) {
    const QString path = text.trimmed();
    const bool enclosed = path.startsWith(u'"') && path.endsWith(u'"');
    if (path.contains(u' ') && !enclosed)
        return u'"' + path + u'"';
    return path;
}

} // namespace av
