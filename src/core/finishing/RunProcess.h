#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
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
inline constexpr int RunCancelled = -3;     // the caller's cancel flag stopped it

// How much of a program's output (the end of it) a run keeps for its report; a program that
// writes without end must cost neither memory nor our own standard error.
inline constexpr qsizetype KeptOutputBytes = 64 * 1024;

struct TRunOptions {
    QString WorkingFolder; // empty: the caller's current folder
    // Gets the program's output while it runs, as it comes.
    TProcessOutput Output;
    // A program still running after this long is asked to end, then killed; none: no limit.
    std::optional<std::chrono::milliseconds> TimeLimit;
    // Between the request to end and the kill.
    std::chrono::milliseconds StopGrace = std::chrono::seconds(5);
    // When set and it turns true, the program is stopped as by the limit (closing the program
    // does this to encoders that would hold it up); looked at every 100 ms.
    const std::atomic<bool>* Cancel = nullptr;
};

// How a run ended, in full: RunAndWait folds it into one number.
struct TRunResult {
    enum class TEnd { Exited, Signalled, FailedToStart, Stopped, Cancelled };
    TEnd End = TEnd::Exited;
    int ExitCode = 0;   // when Exited
    int Signal = 0;     // when Signalled: the signal that ended the program
    QString StartError; // when FailedToStart: the system's reason
    // The last KeptOutputBytes of the program's standard output and error, merged; the rest
    // was dropped as it came.
    QByteArray OutputTail;
    bool OutputCut = false; // more came than OutputTail holds

    // Exited: the exit code; Signalled: 128 + the signal; else the Run... constant.
    int Code() const;
};

// RunAndWait with the whole outcome.
TRunResult RunProgram(const QString& program, const QStringList& arguments,
                      const TRunOptions& options = {});

// Runs the program with the arguments as they are (no shell, no quoting), its standard input
// empty, in a process group of its own, and waits for its end. Returns its exit code,
// 128 + the signal number when a signal ended it, RunFailedToStart, RunStopped or
// RunCancelled. When the limit or the cancel flag stops it, the whole process group is
// stopped, so helpers it started go with it. The program is killed when the calling thread
// ends (our process killed included), so it never outlives us and writes on unnoticed.
int RunAndWait(const QString& program, const QStringList& arguments,
               const TRunOptions& options = {});

// Trims blanks; a text that then holds a blank and is not already enclosed in double quotes is
// enclosed in them. Only for showing command lines: an argument vector needs no quoting.
QString QuotePath(const QString& text);

} // namespace av
