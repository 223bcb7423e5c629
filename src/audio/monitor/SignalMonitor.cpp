#include "audio/monitor/SignalMonitor.h"

#include "options/Options.h"
#include "time/Clock.h"

namespace av {

TSignalMonitor::TSignalMonitor(const TOptions& options, TSignalOutputs& outputs,
                               TEventWriter writeEvent)
    : FOptions(options), FDetector(outputs, std::move(writeEvent)) {}

bool TSignalMonitor::OnCaptureData(QByteArrayView chunk, int bitsPerSample) {
    bool measured = false;
    try {
        if (!FOptions.Indicate_Checked())
            return false;
        const TChunkLevels levels = MeasureLevels(chunk, bitsPerSample);
        FMeter.SetVolumes(levels.Left, levels.Right);
        measured = true;
        TSilenceSettings settings;
        settings.Enabled = FOptions.NoSignal_Checked();
        settings.ThresholdDb = FOptions.NoSignalDB_Value();
        settings.SilenceSeconds = FOptions.NoSignalSec_Value();
        // The detector reads what the meter stored, so it sees the meter's averaging too.
        FDetector.Check(FMeter.Louder(), settings, Clock().Now(), FMonotonic());
    } catch (...) {
        // A chunk's monitoring never stops the capture; its failure is not reported.
    }
    return measured;
}

TSignalPanelView TSignalMonitor::ShowSignalState(bool isRecording) {
    return FPanel.Tick(isRecording, FDetector.SignalMissing(), FOptions.NoSignalSound_Checked(),
                       Clock().Now(), FMonotonic());
}

} // namespace av
