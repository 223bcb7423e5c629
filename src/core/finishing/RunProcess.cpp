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
    // Read, never forwarded: an encoder that writes without end would flood our standard
    // error. Only its last part is kept, for the report of a failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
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
    if (!process.waitForStarted(-1)) {
        TRunResult failed;
        failed.End = TEnd::FailedToStart;
        failed.StartError = process.errorString();
        return failed;
    }
    const auto group = static_cast<pid_t>(process.processId());

    TRunResult result;
    QStringDecoder decoder(QStringDecoder::System);
    // Taken after every notice of output, so that no more than one pipe's worth waits in
    // memory.
    const auto passOutput = [&] {
        const QByteArray data = process.readAll();
        if (data.isEmpty())
            return;
        if (options.Output)
            options.Output(decoder.decode(data));
        result.OutputTail += data;
        if (result.OutputTail.size() > KeptOutputBytes) {
            result.OutputTail.remove(0, result.OutputTail.size() - KeptOutputBytes);
            result.OutputCut = true;
        }
    };
    // Reads the output until the program ends or the deadline passes; true when it ended.
    const auto readUntil = [&](const QDeadlineTimer& until) {
        while (process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(WaitMs(until));
            passOutput();
            if (until.hasExpired())
                return process.state() == QProcess::NotRunning;
        }
        return true;
    };

    const QDeadlineTimer deadline = options.TimeLimit ? QDeadlineTimer(*options.TimeLimit)
                                                      : QDeadlineTimer(QDeadlineTimer::Forever);
    const auto cancelled = [&] { return options.Cancel && options.Cancel->load(); };
    bool stopped = false;
    bool wasCancelled = false;
    while (process.state() != QProcess::NotRunning) {
        // One slice: the flag and the limit are looked at between slices.
        readUntil(QDeadlineTimer(WaitMs(deadline)));
        if (process.state() == QProcess::NotRunning)
            break;
        wasCancelled = cancelled();
        if (wasCancelled || deadline.hasExpired()) {
            stopped = true;
            SignalGroup(group, SIGTERM);
            readUntil(QDeadlineTimer(options.StopGrace));
            // Also when the leader went: its helpers may still hold the group.
            SignalGroup(group, SIGKILL);
            readUntil(QDeadlineTimer(QDeadlineTimer::Forever));
            break;
        }
    }
    process.waitForFinished(-1);
    passOutput();
    if (wasCancelled)
        result.End = TEnd::Cancelled;
    else if (stopped)
        result.End = TEnd::Stopped;
    // Qt gives the signal's number as the exit code of a program a signal ended.
    else if (process.exitStatus() == QProcess::CrashExit) {
        result.End = TEnd::Signalled;
        result.Signal = process.exitCode();
    } else {
        result.End = TEnd::Exited;
        result.ExitCode = process.exitCode();
    }
    return result;
}

QString QuotePath(const QString& text) {
    const QString path = text.trimmed();
    const bool enclosed = path.startsWith(u'"') && path.endsWith(u'"');
    if (path.contains(u' ') && !enclosed)
        return u'"' + path + u'"';
    return path;
}

} // namespace av
