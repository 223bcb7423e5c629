#pragma once

#include "audio/export/ExportTimeline.h"
#include "audio/export/RangeJoiner.h"
#include "audio/wave/WaveFormat.h"
#include "journal/JournalRecList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace av {

struct TEncoder;
struct TEncoderFormat;

// What to export: a stretch of air across records and days, into one file.
struct TRangeExportRequest {
    TDateTime From = 0; // local; the range's first moment
    TDateTime To = 0;   // local; after From, at most LongestExportRange later
    // The output file. Its description file goes beside it (the name with ".inf"); an existing
    // file of that name is replaced once the export has succeeded.
    QString TargetFile;
    // The PCM of the output, or of the WAV handed to the encoder: its rate, 8 or 16 bits, 1 or
    // 2 channels (the recording format of the options, for instance). Unset: the first
    // record's rate and channels, 16 bits. Records in another format are converted.
    std::optional<TWaveFormatRecord> Format;
    // Compress with this encoder and preset (both or neither), as finishing runs it; none: the
    // output is a WAV file. The pointers must stay valid for the run.
    const TEncoder* Encoder = nullptr;
    const TEncoderFormat* Preset = nullptr;
};

// How an export went.
struct TRangeExportResult {
    bool Cancelled = false; // stopped by the cancel flag: no output, no description file
    QString File;           // the output
    QString InfFile;        // its description file
    TWaveFormatRecord Format;
    qint64 Frames = 0;             // frames of the range in the output (before any compression)
    qint64 SoundFrames = 0;        // of them, frames taken from records
    QList<TExportGap> Gaps;        // stretches no record covers, silence in the output
    QList<TJournalRecPtr> Sources; // records that gave sound, in time order
    // Records that could not be read, each as a message text; their time is silence unless
    // another record covers it.
    QStringList Problems;
};

// Receives the share of the work done, from 0 to 1, on the exporting thread.
using TExportProgress = std::function<void(double fraction)>;

// Exports a range of the archive into one file: the records that cover it are decoded into
// one PCM format, cut at exact frames (a record's frame k lies at its Start + k / rate),
// joined in time order with each moment taken once, and what no record covers is silence.
// The file is a WAV, or compressed by an encoder preset of the encoder list; a description
// file of the record kind names the range and the source records. Everything runs on the
// calling thread, with no window and no event loop, so a worker thread may run it. The output
// is made aside and put in place only when complete: a failure or a cancel leaves no file.
class TRangeExport {
public:
    // The stored records to choose from, in any order: the journal's Snapshot(), or
    // LoadRangeRecords for a range.
    explicit TRangeExport(QList<TJournalRecPtr> records);

    void SetProgress(TExportProgress progress) { FProgress = std::move(progress); }
    // Looked at between blocks of sound and while the encoder runs.
    void SetCancelFlag(const std::atomic<bool>* cancel) { FCancel = cancel; }

    // Raises EExportError with the reason: a range that is empty, reversed or too long, an
    // unusable target file, a range in which no record has any sound ("ExportNoSound"), an
    // encoder that is missing or fails; EInOutError when the output cannot be written.
    TRangeExportResult Run(const TRangeExportRequest& request);

private:
    bool Cancelled() const { return FCancel != nullptr && FCancel->load(); }
    void Report(double fraction) const;
    TWaveFormatRecord OutputFormat(const TRangeExportRequest& request,
                                   const QList<TJournalRecPtr>& records) const;

    QList<TJournalRecPtr> FRecords;
    TExportProgress FProgress;
    const std::atomic<bool>* FCancel = nullptr;
};

// The "Format" text of an uncompressed export: "44100 Hz 16 bit Stereo", as the capture
// format's boxes show it.
QString PcmFormatText(const TWaveFormatRecord& format);

} // namespace av
