/*
 * Writes the recorder's figures in the Prometheus text format. TMetricsWriter collects the text:
 * for each metric it writes a HELP line and a TYPE line, then one sample line per series. Metric
 * does both steps for an unlabelled value. A labelled metric calls Head once and then Sample for
 * each label set, so that its samples follow their head.
 */
#include "service/web/Metrics.h"

#include "audio/monitor/SignalMonitor.h"
#include "service/AuravoxCore.h"
#include "service/web/RunCounters.h"
#include "service/web/WebFigures.h"

#include <QDateTime>

namespace av {

namespace {

class TMetricsWriter {
public:
    void Metric(const char* name, const char* type, const char* help, double value) {
        Head(name, type, help);
        // Empty labels write the sample without braces, as "name value".
        Sample(name, {}, value);
    }
    void Head(const char* name, const char* type, const char* help) {
        FText += QByteArrayLiteral("# HELP ") + name + ' ' + help + '\n';
        FText += QByteArrayLiteral("# TYPE ") + name + ' ' + type + '\n';
    }
    void Sample(const char* name, const QByteArray& labels, double value) {
        FText += name;
        if (!labels.isEmpty())
            FText += '{' + labels + '}';
        // Seventeen significant digits are enough to write any double exactly, so a reader gets
        // back the same value.
        FText += ' ' + QByteArray::number(value, 'g', 17) + '\n';
    }
    QByteArray Text() const { return FText; }

private:
    QByteArray FText;
};

// Gauges of yes or no are written as 1 or 0.
double Flag(bool value) {
    return value ? 1 : 0;
}

// A conversion to double is exact up to 2^53, far beyond what these counts reach in one run.
double Count(quint64 value) {
    return static_cast<double>(value);
}

} // namespace

QByteArray MetricsText(const TWebSources& sources) {
    TAuravoxCore& core = sources.Core;
    const TRunCounters& counters = sources.Counters;
    TMetricsWriter out;
    out.Metric("auravox_recording", "gauge", "1 while a record is being made.",
               Flag(core.IsRecording()));
    out.Metric("auravox_recording_due", "gauge", "1 while the schedule wants a record.",
               Flag(core.RecordingDueNow()));
    out.Metric("auravox_recorded_seconds_total", "counter",
               "Seconds of sound in the records stored since the program started.",
               counters.RecordedSeconds());
    out.Metric("auravox_records_stored_total", "counter",
               "Records stored since the program started.", Count(counters.RecordsStored()));
    out.Metric("auravox_encoder_failures_total", "counter",
               "Records whose compression failed (stored as WAV).",
               Count(counters.EncoderFailures()));
    out.Metric("auravox_capture_losses_total", "counter",
               "Times the capture device stopped delivering sound during a record.",
               Count(counters.CaptureLosses()));
    out.Metric("auravox_capture_overruns_total", "counter",
               "Times sound was lost because the capture ring overflowed.",
               Count(counters.CaptureOverruns()));
    // The signal counts as lost only while watching for no signal is switched on; otherwise the
    // value is 0 whatever the detector holds.
    out.Metric(
        "auravox_signal_lost", "gauge", "1 while the silence detector reports no signal.",
        Flag(core.Options().NoSignal_Checked() && core.SignalMonitor().Detector().SignalMissing()));
    out.Metric("auravox_signal_losses_total", "counter",
               "Signal losses reported since the program started.", Count(counters.SignalLosses()));

    const TDriveFigures record = RecordDriveFigures(core);
    const TDriveFigures storage = StorageDriveFigures(core);
    // One head, then two samples, one for each drive, such as auravox_free_bytes{drive="record"}
    // 123456.
    out.Head("auravox_free_bytes", "gauge", "Free bytes of the drive.");
    out.Sample("auravox_free_bytes", QByteArrayLiteral("drive=\"record\""),
               static_cast<double>(record.FreeBytes));
    out.Sample("auravox_free_bytes", QByteArrayLiteral("drive=\"storage\""),
               static_cast<double>(storage.FreeBytes));
    out.Head("auravox_free_recording_seconds", "gauge",
             "Seconds of sound that fit on the drive in the chosen format.");
    out.Sample("auravox_free_recording_seconds", QByteArrayLiteral("drive=\"record\""),
               record.FreeSeconds());
    out.Sample("auravox_free_recording_seconds", QByteArrayLiteral("drive=\"storage\""),
               storage.FreeSeconds());

    // The last stop is a TDateTime that is turned into milliseconds since the Unix epoch and
    // divided by 1000, for example 1700000000500 ms gives 1700000000.5. A value of 0 stays 0 to
    // mean no record was stored.
    const TDateTime last = counters.LastStored();
    out.Metric("auravox_last_record_stored_timestamp_seconds", "gauge",
               "Unix time at which the last stored record ended; 0 when none was stored.",
               last == 0 ? 0 : static_cast<double>(ToQDateTime(last).toMSecsSinceEpoch()) / 1000.0);
    // The value ChosenBlockSeconds gives is written as it is, in seconds.
    out.Metric("auravox_block_length_seconds", "gauge", "The chosen file length in seconds.",
               ChosenBlockSeconds(core));
    return out.Text();
}

} // namespace av
