#pragma once

#include "eventlog/EventKind.h"
#include "time/DateTime.h"

#include <QString>

#include <functional>

namespace av {

class TEventLog;

// What the detector drives when it reports a loss or a return of the signal (the alarm pins).
class TSignalOutputs {
public:
    virtual ~TSignalOutputs() = default;
    virtual void SignalLossOutput() = 0;
    virtual void SignalReturnOutput() = 0;
};

// Writes one event: kind, text, whether to show it in a dialog too.
using TEventWriter = std::function<void(TEventKind, const QString&, bool)>;
// An event writer over the program's event log (it may raise, as WriteEvent does).
TEventWriter EventWriterOf(TEventLog& log);

// The detector's options, read for every chunk.
struct TSilenceSettings {
    bool Enabled = false;     // NoSignal
    double ThresholdDb = -20; // NoSignalDB
    int SilenceSeconds = 1;   // NoSignalSec: silence that must pass before a loss is reported
};

// A silence's length (in days) as the event reports it: the time of day only, so 25 hours read
// 01:00:00.
QString SilenceDurationText(TDateTime duration);

// Watches the level of each chunk and reports loss and return of the signal.
//   Watching         -> SilenceUnderWay on a level below the threshold;
//   SilenceUnderWay  -> Watching on a level at or above it;
//   SilenceUnderWay  -> Lost when more than SilenceSeconds have passed (SignalOut event);
//   Lost             -> Watching on a level strictly above the threshold (SignalIn event);
//   any state        -> Watching, silently, while the detector is switched off.
// It sees only the chunks it is given: between records it stands still, and a loss still open
// when a record stops is reported as ended by the next record's first loud chunk.
class TSilenceDetector {
public:
    enum class TState { Watching, SilenceUnderWay, Lost };

    TSilenceDetector(TSignalOutputs& outputs, TEventWriter writeEvent);

    // One chunk's level (the louder stored meter volume) at the wall moment `now` and the steady
    // moment `steadyMs` (milliseconds of a monotonic clock). The silence's length, both for the
    // loss and in the return report, is measured on the steady clock; the wall moment is only
    // kept as SilenceStart. An exception of an output or of the event writer passes to the
    // caller, with the state changed up to it.
    void Check(double level, const TSilenceSettings& settings, TDateTime now, qint64 steadyMs);

    TState State() const;
    // True from the loss report until the return report.
    bool SignalMissing() const { return FSignalMissing; }
    // When the level first fell below the threshold (wall time); 0 while no silence is under way.
    TDateTime SilenceStart() const { return FSilenceStart; }
    // The same moment on the steady clock.
    qint64 SilenceStartMs() const { return FSilenceStartMs; }

private:
    TSignalOutputs& FOutputs;
    TEventWriter FWriteEvent;
    bool FSignalMissing = false;
    TDateTime FSilenceStart = 0;
    qint64 FSilenceStartMs = 0;
};

} // namespace av
