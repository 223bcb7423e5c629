/*
 * Runs an encoder program on a WAV file and judges the result. RunEncoder removes any old target,
 * runs the program, waits briefly for an output file that is late, times the run and asks
 * FailureReason why the output is unusable, removing the file on failure or cancel. CommandText
 * shows the run for an error event.
 */
#include "finishing/EncoderRun.h"

#include "encoders/Encoder.h"
#include "files/FileOperations.h"
#include "language/Lang.h"
#include "settings/PathUtils.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstring>

namespace av {

namespace {

QString SignalText(int signal) {
    // When the number is not a known signal, sigabbrev_np gives null and only the number is shown.
    const char* name = ::sigabbrev_np(signal);
    const char* description = ::strsignal(signal);
    const QString number = QString::number(signal);
    if (!name)
        return number;
    // Signal 9 gives "SIGKILL (9, " followed by the C library's description and ")".
    return QStringLiteral("SIG") + QLatin1String(name) + u' ' + u'(' + number +
           (description ? QStringLiteral(", ") + QString::fromLocal8Bit(description) : QString()) +
           u')';
}

// Why a finished run gave no usable output, or nothing when its output is one.
std::optional<QString> FailureReason(const TRunResult& run, const QString& target, qint64 minimum,
                                     const TRunOptions& options) {
    using TEnd = TRunResult::TEnd;
    switch (run.End) {
    case TEnd::FailedToStart:
        return LangFormat(QStringLiteral("EncoderNotStarted"), {run.StartError});
    case TEnd::Stopped:
        return LangFormat(
            QStringLiteral("EncoderTimeout"),
            {QString::number(options.TimeLimit ? options.TimeLimit->count() / 1000 : 0)});
    case TEnd::Signalled:
        return LangFormat(QStringLiteral("EncoderSignal"), {SignalText(run.Signal)});
    case TEnd::Exited:
    // Both go on to the exit code and output checks. RunEncoder returns before asking when a run
    // was cancelled.
    case TEnd::Cancelled:
        break;
    }
    if (run.ExitCode != 0)
        return LangFormat(QStringLiteral("EncoderExitCode"), {QString::number(run.ExitCode)});
    const QFileInfo output(target);
    if (!output.isFile())
        return LangText(QStringLiteral("EncoderNoOutput"));
    // An output smaller than the minimum fails, e.g. 1000 bytes against 4096.
    if (output.size() < minimum)
        return LangFormat(QStringLiteral("EncoderOutputShort"),
                          {QString::number(output.size()), QString::number(minimum)});
    return std::nullopt;
}

} // namespace

QString TEncoderRun::CommandText() const {
    QStringList shown;
    for (const QString& argument : Arguments) {
        // An empty argument, or one holding a blank, tab or double quote, is put between double
        // quotes so the shown line reads as separate arguments.
        const bool needsQuotes = argument.isEmpty() || argument.contains(u' ') ||
                                 argument.contains(u'\t') || argument.contains(u'"');
        shown.append(needsQuotes ? u'"' + argument + u'"' : argument);
    }
    return QuotePath(Program) + u' ' + shown.join(u' ');
}

TEncoderRun RunEncoder(const TEncoder& encoder, const TEncoderFormat& format,
                       const QString& wavFile, const QString& target, qint64 minimumSize,
                       const TRunOptions& options, std::chrono::milliseconds fileWait) {
    TEncoderRun result;
    result.Program = encoder.ProgramPath();
    result.Arguments = encoder.BuildParams(wavFile, target, format.Switch);
    DeleteFileIfExists(target);
    EnsureFolderOf(target);

    QElapsedTimer timer; // a span, not a moment: immune to clock changes
    timer.start();
    result.Run = RunProgram(result.Program, result.Arguments, options);
    if (result.Cancelled()) {
        DeleteFileIfExists(target);
        return result;
    }
    // Only a clean exit with no file yet is worth waiting for; any other end fails regardless.
    if (result.Run.End == TRunResult::TEnd::Exited && result.Run.ExitCode == 0 &&
        !QFileInfo(target).isFile())
        WaitForFile(target, fileWait);
    // The time includes the wait for the output file.
    result.Seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    result.Failure = FailureReason(result.Run, target, minimumSize, options);
    // Partial output of a failed run is no file to keep.
    if (result.Failure)
        DeleteFileIfExists(target);
    return result;
}

} // namespace av
