#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace av {

// Receives a program's output (standard output and error merged) as it comes; called on the
// thread that runs the program, so a window must hand it to its own thread.
using TProcessOutput = std::function<void(const QString& text)>;

// Results of RunAndWait besides a program's own exit code (0 to 255).
inline constexpr int RunFailedToStart = -1; // the program could not be started
inline constexpr int RunStopped = -2;       // it outlived the time limit and was stopped

struct TRunOptions {
    QString WorkingFolder; // empty: the caller's current folder
    // Gets the program's output while it runs; without it standard output is dropped and
    // standard error goes to ours.
    TProcessOutput Output;
    // A program still running after this long is asked to end, then killed; none: no limit.
    std::optional<std::chrono::milliseconds> TimeLimit;
    // Between the request to end and the kill.
    std::chrono::milliseconds StopGrace = std::chrono::seconds(5);
};

// Runs the program with the arguments as they are (no shell, no quoting), its standard input
// empty, in a process group of its own, and waits for its end. Returns its exit code,
// 128 + the signal number when a signal ended it, RunFailedToStart or RunStopped. When the
// limit stops it, the whole process group is stopped, so helpers it started go with it.
int RunAndWait(const QString& program, const QStringList& arguments,
               const TRunOptions& options = {});

// Trims blanks; a text that then holds a blank and is not already enclosed in double quotes is
// enclosed in them. Only for showing command lines: an argument vector needs no quoting.
QString QuotePath(const QString& text);

} // namespace av
