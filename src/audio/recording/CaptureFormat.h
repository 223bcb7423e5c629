#pragma once

#include "finishing/FinishRecord.h"

namespace av {

class TOptions;

// The capture settings of a record, read from the options at its start.
struct TCaptureSettings {
    int DeviceIndex = 0;
    int SamplesPerSec = 44100;
    int BitsPerSample = 16;
    int Channels = 1;
    int BufferMSec = 3000; // ring length: BufferLength seconds
    int BuffersCount = 30; // 100 ms chunks

    bool operator==(const TCaptureSettings&) const = default;
};

// Raises ERecordingError "Unknown frequency", "Unknown bit rate" or "Unknown channels count"
// for an index outside its list.
TCaptureSettings CaptureSettingsOf(const TOptions& options);

// How a stored WAV's format is described ("44100 Hz", "16 bit", "Stereo"); a part whose option
// is outside its list stays empty.
TCaptureFormatTexts CaptureFormatTextsOf(const TOptions& options);

} // namespace av
