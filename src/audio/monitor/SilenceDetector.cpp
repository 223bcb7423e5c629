/*
 * Turns a stream of chunk levels into signal-loss and signal-return reports. Check moves a
 * three-state detector, drives the alarm outputs, and writes a SignalOut or SignalIn event, the
 * latter with the silence's length. Silence is timed on the caller's steady clock; the wall moment
 * is only kept as the start.
 */
#include "audio/monitor/SilenceDetector.h"

#include "eventlog/EventLog.h"
#include "language/Lang.h"
#include "time/LocaleFormat.h"

namespace av {

TEventWriter EventWriterOf(TEventLog& log) {
    return [&log](TEventKind kind, const QString& text, bool showDialog) {
        log.WriteEvent(kind, text, showDialog);
    };
}

QString SilenceDurationText(TDateTime duration) {
    // The duration is a fraction of a day, so 90 s (90/86400) prints 00:01:30.
    return FormatDateTime(QStringLiteral("hh:nn:ss"), duration);
}

TSilenceDetector::TSilenceDetector(TSignalOutputs& outputs, TEventWriter writeEvent)
    : FOutputs(outputs), FWriteEvent(std::move(writeEvent)) {}

TSilenceDetector::TState TSilenceDetector::State() const {
    if (FSignalMissing)
        return TState::Lost;
    return FSilenceStart != 0 ? TState::SilenceUnderWay : TState::Watching;
}

void TSilenceDetector::Check(double level, const TSilenceSettings& settings, TDateTime now,
                             qint64 steadyMs) {
    // Switching off clears a reported loss without reporting its return or touching the outputs.
    if (!settings.Enabled) {
        FSignalMissing = false;
        FSilenceStart = 0;
        FSilenceStartMs = 0;
        return;
    }
    const double threshold = settings.ThresholdDb;
    if (FSignalMissing) {
        // Only a level strictly above the threshold ends a reported loss.
        if (level > threshold) {
            FOutputs.SignalReturnOutput();
            // A silence started at 10000 ms and ending at 100000 ms gives 90000 ms, which becomes
            // days for the 00:01:30 text.
            const auto lastedMs = static_cast<double>(steadyMs - FSilenceStartMs);
            const QString text = LangFormat(QStringLiteral("SignalFound"),
                                            {SilenceDurationText(lastedMs / MsPerDay)});
            FWriteEvent(TEventKind::SignalIn, text, false);
            FSignalMissing = false;
            FSilenceStart = 0;
            FSilenceStartMs = 0;
        }
        return;
    }
    // At threshold -20, a level of exactly -20 ends a silence under way but not a reported loss.
    if (level >= threshold) {
        FSilenceStart = 0;
        FSilenceStartMs = 0;
    } else if (FSilenceStart == 0) {
        FSilenceStart = now;
        FSilenceStartMs = steadyMs;
    } else if (steadyMs - FSilenceStartMs > qint64{settings.SilenceSeconds} * 1000) {
        // The silence keeps its start: the return report counts from the first silent chunk.
        FOutputs.SignalLossOutput();
        FSignalMissing = true;
        FWriteEvent(TEventKind::SignalOut, LangText(QStringLiteral("SignalLost")), false);
    }
}

} // namespace av
