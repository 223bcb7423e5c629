#pragma once

#include "finishing/RunProcess.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace av {

class TEncoderList;
class TEventLog;
class TJournalRecList;
class TOptions;
struct TCurrentRecord;

// The texts of the selected items of InFreqBox, InBitBox and InMonoBox, e.g. "44100 Hz",
// "16 bit", "Stereo": they describe a record stored uncompressed.
struct TCaptureFormatTexts {
    QString Frequency;
    QString Bits;
    QString Channels;

    // The three texts joined by single blanks: the journal's "Format" of a WAV record.
    QString Joined() const;
};

// Bounds of the waits while finishing; tests shorten them.
struct TFinishLimits {
    // For the WAV file to turn up before encoding, and for the output after the encoder ended.
    std::chrono::milliseconds FileWait = std::chrono::seconds(60);
    // An encoder still running after max(EncoderMinimum, EncoderLengthFactor x the record's
    // length) is stopped; it would otherwise hold finishing, and closing, for ever.
    std::chrono::milliseconds EncoderMinimum = std::chrono::minutes(10);
    double EncoderLengthFactor = 2.0;
    // Between asking a stopped encoder to end and killing it.
    std::chrono::milliseconds StopGrace = std::chrono::seconds(5);
    // Set by closing when it can wait no longer: a running encoder is stopped and its WAV
    // stays in the recording folder, finished as a leftover at the next start.
    const std::atomic<bool>* StopEncoders = nullptr;
    // Asked before anything is stored: when it says no (the storage disk is gone), nothing is
    // made under the storage folder and the record is handed back to wait in the recording
    // folder. None: always yes.
    std::function<bool()> StorageReady;
};

// The smallest output an encoder may leave for a record of this many seconds at this bitrate
// (kbit/s of 1024 bits): a tenth of what the bitrate gives, at least one byte; a bitrate of 0
// (unknown) asks only for a non-empty file.
qint64 MinimumEncodedSize(double seconds, int bitrate);

// How long an encoder may run for a record of this length (days) before it is stopped.
std::chrono::milliseconds EncoderTimeLimit(double recordLength, const TFinishLimits& limits);

// "0.##": at most two decimals, no trailing zeros, the locale's decimal separator, no digit
// grouping.
QString FormatUpToTwoDecimals(double value);

// Turns a record's WAV file into a stored record, on the calling (worker) thread: compressed by
// the encoder selected in the options when compression is on, otherwise, or when compression
// fails, moved unchanged into its day folder; then its description file is written and it joins
// the journal, which is sorted again. Compression counts only when the encoder exited with 0 and
// left a plausible output (MinimumEncodedSize); anything else removes the output and stores the
// WAV. The WAV of a compressed record is deleted only after its description file was written.
// Reports through the event log ("EncoderNotFound", "EncoderOk", the command line and
// "EncoderFailed" with the reason, a failed description file). The options are read now, not
// when the record started. The encoder's output goes to encoderOutput while it runs when
// Check_ShowEncoder is ticked. finishingCount is raised for the whole call and lowered on every
// exit; the record is freed before that, unless it is handed back: when the storage folder is
// unavailable (TFinishLimits::StorageReady) the record is returned untouched, to be finished
// again once the storage is back. An event that cannot be written (EInOutError) ends finishing
// there and is passed on.
std::unique_ptr<TCurrentRecord>
FinishRecord(std::unique_ptr<TCurrentRecord> record, const TOptions& options,
             const TEncoderList& encoders, TJournalRecList& journal, TEventLog& events,
             std::atomic<int>& finishingCount, const TCaptureFormatTexts& captureFormat,
             const TProcessOutput& encoderOutput = {}, const TFinishLimits& limits = {});

} // namespace av
