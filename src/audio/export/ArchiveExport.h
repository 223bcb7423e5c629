#pragma once

#include "audio/export/RangeExport.h"
#include "encoders/EncoderSelection.h"

#include <atomic>

namespace av {

class TEncoderList;
class TOptions;
class TSettings;

// An export of the program's own archive, as the window, the web front end and the command
// line ask for it.
struct TArchiveExportRequest {
    TDateTime From = 0;
    TDateTime To = 0;
    QString TargetFile;
    // A preset ("Format") of the encoder list, letter case ignored, the first encoder that has
    // it; empty: a WAV file.
    QString Preset;
};

// The recording format of the options, or none when they hold no valid one.
std::optional<TWaveFormatRecord> RecordingWaveFormat(const TOptions& options);

// The range export the request asks for, in the recording format of the options. Raises
// EExportError for an unknown preset or a range that cannot be exported.
TRangeExportRequest MakeRangeExportRequest(const TOptions& options, const TEncoderList& encoders,
                                           const TArchiveExportRequest& request);

// Loads the records of the range from the storage folder and exports them in the recording
// format, compressed with the preset when one is named. Raises EExportError for a range or
// preset that cannot be used and for a range without sound, EInOutError when the output
// cannot be written. Any thread; the encoder list must not change meanwhile.
TRangeExportResult ExportArchiveRange(const TSettings& settings, const TOptions& options,
                                      const TEncoderList& encoders,
                                      const TArchiveExportRequest& request,
                                      const TExportProgress& progress = {},
                                      const std::atomic<bool>* cancel = nullptr);

} // namespace av
