/*
 * Turns an archive export request from the window, web front end or command line into a range
 * export and runs it. RecordingWaveFormat reads the output format from the capture options.
 * MakeRangeExportRequest resolves the named preset to an encoder and checks the range.
 * ExportArchiveRange loads the range's records from storage and hands them, with the progress
 * handler and cancel flag, to a TRangeExport.
 */
#include "audio/export/ArchiveExport.h"

#include "Errors.h"
#include "audio/export/RangeRecords.h"
#include "audio/recording/CaptureFormat.h"
#include "encoders/EncoderList.h"
#include "language/Lang.h"
#include "options/Options.h"

namespace av {

std::optional<TWaveFormatRecord> RecordingWaveFormat(const TOptions& options) {
    // Options without a valid capture setting give no format, so the export takes its format from
    // the records' own files.
    try {
        const TCaptureSettings capture = CaptureSettingsOf(options);
        return PcmWaveFormat(static_cast<quint32>(capture.SamplesPerSec),
                             static_cast<quint16>(capture.BitsPerSample),
                             static_cast<quint16>(capture.Channels));
    } catch (const EAuravoxError&) {
        return std::nullopt;
    }
}

TRangeExportRequest MakeRangeExportRequest(const TOptions& options, const TEncoderList& encoders,
                                           const TArchiveExportRequest& request) {
    TRangeExportRequest range;
    range.From = request.From;
    range.To = request.To;
    range.TargetFile = request.TargetFile;
    range.Format = RecordingWaveFormat(options);
    // A blank or whitespace-only preset leaves Encoder and Preset null, which makes the export a
    // plain WAV file.
    if (!request.Preset.trimmed().isEmpty()) {
        const auto preset = FindEncoderPreset(encoders, request.Preset);
        if (!preset)
            throw EExportError(LangFormat(QStringLiteral("ExportPresetUnknown"), {request.Preset}));
        range.Encoder = preset->first;
        range.Preset = preset->second;
    }
    // The preset is looked up first, so an unknown preset is reported even when the range is also
    // bad.
    CheckExportRange(range.From, range.To);
    return range;
}

TRangeExportResult ExportArchiveRange(const TSettings& settings, const TOptions& options,
                                      const TEncoderList& encoders,
                                      const TArchiveExportRequest& request,
                                      const TExportProgress& progress,
                                      const std::atomic<bool>* cancel) {
    const TRangeExportRequest range = MakeRangeExportRequest(options, encoders, request);
    TRangeExport exporter(LoadRangeRecords(settings, range.From, range.To));
    exporter.SetProgress(progress);
    exporter.SetCancelFlag(cancel);
    return exporter.Run(range);
}

} // namespace av
