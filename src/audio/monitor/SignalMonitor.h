#pragma once

#include "audio/monitor/Elapsed.h"
#include "audio/monitor/LevelMeasure.h"
#include "audio/monitor/MeterLevels.h"
#include "audio/monitor/SignalPanel.h"
#include "audio/monitor/SilenceDetector.h"

#include <QByteArrayView>

namespace av {

class TOptions;

// Level metering, silence detection and the no-signal panel of the main window, without widgets.
// The recorder hands it every captured chunk after appending the chunk to the record's WAV file;
// the window shows Meter()'s volumes and renders ShowSignalState's result once a second.
// Main thread only.
class TSignalMonitor {
public:
    TSignalMonitor(const TOptions& options, TSignalOutputs& outputs, TEventWriter writeEvent);

    // Measures a chunk (the options Indicate, NoSignal, NoSignalDB, NoSignalSec apply), stores
    // its levels in Meter() and runs the detector at Clock().Now() and the steady clock's
    // moment. Returns whether the meter took new levels, so needs a repaint (false while
    // Indicate is unchecked). Any exception is swallowed and the rest of that chunk's work
    // skipped.
    bool OnCaptureData(QByteArrayView chunk, int bitsPerSample);

    // The panel routine of a display tick at Clock().Now() and the steady clock's moment. The
    // caller paints the result and, when Beep is set, sounds the speaker alarm.
    TSignalPanelView ShowSignalState(bool isRecording);

    // The steady clock the silence and the alarm repeat are timed with (MonotonicMs unless a
    // test sets its own).
    void SetMonotonicClock(TMonotonicClock clock) { FMonotonic = std::move(clock); }

    // The meter's stored volumes. The window also sets -91 here after a record stops and once a
    // second while none runs, and shows these values on the level meter as they are.
    TMeterLevels& Meter() { return FMeter; }
    const TMeterLevels& Meter() const { return FMeter; }
    const TSilenceDetector& Detector() const { return FDetector; }
    const TSignalPanel& Panel() const { return FPanel; }

private:
    const TOptions& FOptions;
    TMonotonicClock FMonotonic = MonotonicMs;
    TMeterLevels FMeter;
    TSilenceDetector FDetector;
    TSignalPanel FPanel;
};

} // namespace av
