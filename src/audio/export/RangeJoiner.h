#pragma once

#include "audio/export/ExportTimeline.h"
#include "audio/wave/WaveFormat.h"
#include "journal/JournalRec.h"

#include <QList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace av {

class TAudioFileReader;
class TCustomWaveStream;

// A stretch of an export's range that no record covers; it is silence in the output.
struct TExportGap {
    TDateTime From = 0;
    TDateTime To = 0;
};

// Joins the sound of records, given in time order, into one PCM stream on an export's frame
// grid. Each frame of the range is taken once: a record adds only what lies after the sound
// already taken (an overlapping later record starts where the earlier one ended) and before
// the range's end. A record that follows the previous one at a cut (both know the moment of
// their first sample, and this one's start lies within the sound card's drift of the previous
// record's last frame) continues it frame for frame, so joins neither drop nor repeat air; the
// output then holds the frames that were on air, which may differ from the nominal length by
// that drift. A single frame between records is the rounding of their moments, not a gap: the
// later record follows on. Frames no record covers become silence, written only once sound
// follows them (or at Finish), so a range without sound writes nothing.
class TRangeJoiner {
public:
    TRangeJoiner(const TExportTimeline& timeline, const TWaveFormatRecord& format,
                 TCustomWaveStream& output);
    ~TRangeJoiner();
    TRangeJoiner(const TRangeJoiner&) = delete;
    TRangeJoiner& operator=(const TRangeJoiner&) = delete;

    // Looked at between blocks; when it turns true the joining stops where it is.
    void SetCancelFlag(const std::atomic<bool>* cancel) { FCancel = cancel; }
    // Called after each block with the frames decided so far (sound written or silence due).
    void SetProgress(std::function<void(qint64 frames)> progress) {
        FProgress = std::move(progress);
    }

    // Adds the record's sound, decoded into the output's format; the frames it gave. Raises
    // EAudioReadError when the file cannot be read; what it gave before a failure stays.
    // nextStart: the start of the record that comes next, when there is one; with it the
    // record's own rate is measured (see the class comment).
    qint64 Add(const TJournalRec& record, std::optional<TDateTime> nextStart = std::nullopt);
    // Silence up to the range's end.
    void Finish();

    bool Cancelled() const;
    // Frames of sound taken from records.
    qint64 SoundFrames() const { return FSoundFrames; }
    // Frames written to the output.
    qint64 Written() const { return FWritten; }
    // The output frame of the range's end, on the clock of the record placed last.
    qint64 EndFrame() const;
    const QList<TExportGap>& Gaps() const { return FGaps; }

private:
    // The output frame of a moment, on the clock of the record placed last.
    qint64 OutputFrameOf(TDateTime moment) const;
    TDateTime MomentOfOutputFrame(qint64 frame) const;
    // The record's frames per nominal frame, measured against the next record's start when it
    // follows at a cut and both its start and stop are exact.
    std::optional<double> MeasuredRatio(const TJournalRec& record,
                                        std::optional<TDateTime> nextStart) const;
    // Positions the reader on the record's frame; false when the record ended before it.
    bool MoveTo(TAudioFileReader& reader, qint64 frame);
    // Decodes and drops frames; false when the sound ended first.
    bool Drop(TAudioFileReader& reader, qint64 frames);
    // Silence from the written end up to the frame, reported as a gap.
    void FillTo(qint64 frame);
    void Write(const char* data, qint64 frames);

    TExportTimeline FTimeline;
    TWaveFormatRecord FFormat;
    TCustomWaveStream& FOutput;
    const qint64 FFrames;    // of the whole range
    qint64 FWritten = 0;     // frames in the output so far
    qint64 FSoundFrames = 0; // of them, frames of sound
    // The clock of the output: the record placed last begins at output frame FAnchorFrame
    // (none before the first) at FAnchorMoment, and runs at FRatio times the nominal rate.
    std::optional<qint64> FAnchorFrame;
    TDateTime FAnchorMoment = 0;
    double FRatio = 1.0;
    qint64 FPreviousFrames = 0;  // frames the previous record gave
    qint64 FPreviousEnd = -1;    // the output frame after them
    bool FPreviousExact = false; // the previous record's start is its first sample's moment
    std::vector<char> FBlock;    // one block of decoded PCM
    const std::atomic<bool>* FCancel = nullptr;
    std::function<void(qint64)> FProgress;
    QList<TExportGap> FGaps;
};

} // namespace av
