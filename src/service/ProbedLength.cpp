/*
 * Asks the ffprobe program for a sound file's duration and turns the seconds it prints into days;
 * it gives none when the program does not exit with code 0, or when its output is not a positive
 * number.
 */
#include "service/ProbedLength.h"

#include "finishing/RunProcess.h"
#include "time/TimeFunctions.h"

#include <chrono>

namespace av {

std::optional<TDateTime> ProbedSoundLength(const QString& path) {
    QString output;
    TRunOptions options;
    // Every piece of text the program prints is added to one string, so a duration printed in
    // several pieces is still read whole.
    options.Output = [&output](const QString& text) { output += text; };
    options.TimeLimit = std::chrono::seconds(20);
    // The paths are absolute: a file name cannot pass for an option.
    const TRunResult result =
        RunProgram(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                    QStringLiteral("format=duration"), QStringLiteral("-of"),
                    QStringLiteral("default=noprint_wrappers=1:nokey=1"), path},
                   options);
    // Any end other than a normal exit with code 0 gives none, even if some output was collected.
    if (result.End != TRunResult::TEnd::Exited || result.ExitCode != 0)
        return std::nullopt;
    bool ok = false;
    const double seconds = output.trimmed().toDouble(&ok); // "12.345678", C locale
    // Written as !(seconds > 0) so that NaN is rejected along with zero and negative values.
    if (!ok || !(seconds > 0))
        return std::nullopt;
    return SecondsToDays(seconds);
}

} // namespace av
