#pragma once

#include "finishing/RunProcess.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace av {

struct TEncoder;
struct TEncoderFormat;

// How one encoder run on a WAV file ended.
struct TEncoderRun {
    QString Program;       // the program as run (TEncoder::ProgramPath)
    QStringList Arguments; // the argument vector built from the encoder's template
    TRunResult Run;
    // Why the output is no usable file ("EncoderExitCode", "EncoderNoOutput" ...); none when it
    // is one, and none when the run was cancelled.
    std::optional<QString> Failure;
    double Seconds = 0; // how long the encoder ran

    bool Cancelled() const { return Run.End == TRunResult::TEnd::Cancelled; }
    bool Succeeded() const { return !Cancelled() && !Failure; }
    // The command line as the operator would type it, for the event that reports a failure.
    QString CommandText() const;
};

// Runs the encoder with the preset on a WAV file into the target, as finishing does: the
// argument vector from the encoder's template (file names never add arguments), the program
// looked up by ProgramPath, a file already there under the target's name removed first (it
// must not pass for the output) and the target's folder made. The output counts when the
// encoder exited with 0 and left at least minimumSize bytes (waiting up to fileWait for it to
// appear); otherwise, and when the run was cancelled, whatever the encoder left is removed.
TEncoderRun RunEncoder(const TEncoder& encoder, const TEncoderFormat& format,
                       const QString& wavFile, const QString& target, qint64 minimumSize,
                       const TRunOptions& options, std::chrono::milliseconds fileWait);

} // namespace av
