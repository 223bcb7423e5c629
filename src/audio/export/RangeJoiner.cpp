#include "audio/export/RangeJoiner.h"

#include "audio/playback/AudioFileReader.h"
#include "audio/wave/WaveStream.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace av {

namespace {

// Frames decoded and written at a time: small enough to notice a cancel quickly.
constexpr qint64 BlockFrames = 16384;

// How far a record's start may lie from the end of the previous record's frames and still
// follow it at a cut: the sound card's clock against the system's (cards drift ±50 ppm or
// more; this allows 500) on top of a millisecond of the time map's own uncertainty.
constexpr qint64 ContiguousPpm = 500;

// The frame of a media time at the rate (the reader counts whole frames, so this is exact).
qint64 FrameOfMediaTime(TMediaTime time, quint32 rate) {
    return static_cast<qint64>(std::llround(static_cast<long double>(time) * rate /
                                            static_cast<long double>(kMediaUnitsPerSecond)));
}

TMediaTime MediaTimeOfFrame(qint64 frame, quint32 rate) {
    return static_cast<TMediaTime>(
        std::llround(static_cast<long double>(frame) * kMediaUnitsPerSecond / rate));
}

} // namespace

TRangeJoiner::TRangeJoiner(const TExportTimeline& timeline, const TWaveFormatRecord& format,
                           TCustomWaveStream& output)
    : FTimeline(timeline), FFormat(format), FOutput(output), FFrames(timeline.Frames()),
      FBlock(static_cast<std::size_t>(BlockFrames * format.BlockAlign)) {}

TRangeJoiner::~TRangeJoiner() = default;

bool TRangeJoiner::Cancelled() const {
    return FCancel != nullptr && FCancel->load();
}

qint64 TRangeJoiner::Add(const TJournalRec& record, std::optional<TDateTime> nextStart) {
    if (Cancelled() || FWritten >= EndFrame())
        return 0;
    // Sound already taken covers all the record may hold (its stop, give or take a minute).
    if (record.Stop > record.Start &&
        OutputFrameOf(record.Stop) + 60 * static_cast<qint64>(FFormat.SamplesPerSec) <= FWritten)
        return 0;
    // The sound card's clock is not the system's: a record of one wall-clock minute holds a few
    // frames more or fewer than the nominal rate gives (about 40 ppm here). Its own rate is its
    // frames over the time to the next record's start, where that record follows it at a cut;
    // else the rate of the chain so far.
    const double ratio = MeasuredRatio(record, nextStart).value_or(FRatio);
    // A record that follows the previous one at a cut continues its sound frame for frame:
    // placed by its start alone it would drop or repeat the drift's worth of air at the join.
    // Otherwise it is placed by its start on the clock of the chain before it (or the range's).
    const qint64 placed = OutputFrameOf(record.Start);
    const qint64 drift = placed - FWritten;
    const qint64 tolerance =
        FFormat.SamplesPerSec / 1000 + FPreviousFrames * ContiguousPpm / 1000000;
    // Only records that know their first sample's moment tell that they follow at a cut.
    const bool follows = FPreviousFrames > 0 && FPreviousEnd == FWritten && FPreviousExact &&
                         record.ExactStart && std::abs(drift) <= tolerance;
    qint64 start = follows ? FWritten : placed;
    if (!follows && FPreviousFrames == 0 && record.Start < FTimeline.From) {
        // The record on air at the range's start: its frame then, at its own rate.
        start = -std::llround((FTimeline.From - record.Start) * SecondsPerDay *
                              FFormat.SamplesPerSec * ratio);
    }
    // Less than a frame between the sound taken and this record rounds to at most one frame on
    // the grid: the record follows on, with no frame of silence (a click) and no gap reported.
    if (start == FWritten + 1)
        start = FWritten;
    // From here on the output runs on this record's clock; a record that gives nothing leaves
    // the clock as it was. A record without an exact start (an older one, a leftover) tells no
    // clock: the output stays on the range's own grid.
    const auto anchor = std::make_tuple(FAnchorFrame, FAnchorMoment, FRatio);
    FAnchorFrame = record.ExactStart ? std::optional<qint64>(start) : std::nullopt;
    FAnchorMoment = record.Start;
    FRatio = record.ExactStart ? ratio : 1.0;
    qint64 given = 0;
    const auto keepClock = qScopeGuard([this, &anchor, &given] {
        if (given == 0)
            std::tie(FAnchorFrame, FAnchorMoment, FRatio) = anchor;
    });
    TAudioFileReader reader;
    reader.Open(record.FilePath, FFormat);
    // The record's own frame that the output needs next.
    qint64 next = std::max<qint64>(FWritten - start, 0);
    if (!MoveTo(reader, next))
        return 0;
    const qint64 blockAlign = FFormat.BlockAlign;
    while (!Cancelled()) {
        const qint64 wanted = std::min(BlockFrames, EndFrame() - (start + next));
        if (wanted <= 0)
            break;
        const qint64 bytes = reader.Read(FBlock.data(), wanted * blockAlign);
        const qint64 frames = bytes / blockAlign;
        if (frames <= 0)
            break;
        FillTo(start + next);
        Write(FBlock.data(), frames);
        FSoundFrames += frames;
        given += frames;
        next += frames;
        if (FProgress)
            FProgress(FWritten);
    }
    if (given > 0) {
        FPreviousFrames = next;
        FPreviousEnd = FWritten;
        FPreviousExact = record.ExactStart;
    }
    return given;
}

qint64 TRangeJoiner::EndFrame() const {
    return FAnchorFrame ? OutputFrameOf(FTimeline.To) : FFrames;
}

qint64 TRangeJoiner::OutputFrameOf(TDateTime moment) const {
    if (!FAnchorFrame)
        return FTimeline.FrameOf(moment);
    return *FAnchorFrame +
           std::llround((moment - FAnchorMoment) * SecondsPerDay * FFormat.SamplesPerSec * FRatio);
}

TDateTime TRangeJoiner::MomentOfOutputFrame(qint64 frame) const {
    if (!FAnchorFrame)
        return FTimeline.MomentOf(frame);
    return FAnchorMoment + static_cast<double>(frame - *FAnchorFrame) /
                               (FFormat.SamplesPerSec * FRatio) / SecondsPerDay;
}

std::optional<double> TRangeJoiner::MeasuredRatio(const TJournalRec& record,
                                                  std::optional<TDateTime> nextStart) const {
    // Only a record whose start and stop are exact (its frames) tells the card's rate.
    if (!nextStart || !record.ExactStart || !record.ExactStop || !(*nextStart > record.Start))
        return std::nullopt;
    const double ratio = (record.Stop - record.Start) / (*nextStart - record.Start);
    // The next record must follow at a cut: a gap or an overlap tells nothing of the clock.
    if (std::abs(ratio - 1.0) * 1e6 > ContiguousPpm)
        return std::nullopt;
    return ratio;
}

bool TRangeJoiner::MoveTo(TAudioFileReader& reader, qint64 frame) {
    if (frame == 0)
        return true;
    if (!reader.SeeksExactly())
        return Drop(reader, frame);
    // A seek is clamped to the sound's length: landing short means the sound ends before.
    reader.Seek(MediaTimeOfFrame(frame, FFormat.SamplesPerSec));
    return FrameOfMediaTime(reader.Position(), FFormat.SamplesPerSec) == frame;
}

bool TRangeJoiner::Drop(TAudioFileReader& reader, qint64 frames) {
    const qint64 blockAlign = FFormat.BlockAlign;
    while (frames > 0) {
        if (Cancelled())
            return false;
        const qint64 bytes = reader.Read(FBlock.data(), std::min(frames, BlockFrames) * blockAlign);
        if (bytes <= 0)
            return false;
        frames -= bytes / blockAlign;
    }
    return true;
}

void TRangeJoiner::Finish() {
    if (!Cancelled())
        FillTo(EndFrame());
}

void TRangeJoiner::FillTo(qint64 frame) {
    if (frame <= FWritten)
        return;
    FGaps.append({MomentOfOutputFrame(FWritten), MomentOfOutputFrame(frame)});
    // 8-bit samples are unsigned: their silence is the middle value.
    const char silence = FFormat.BitsPerSample == 8 ? '\x80' : '\0';
    std::vector<char> block(
        static_cast<std::size_t>(std::min(frame - FWritten, BlockFrames) * FFormat.BlockAlign),
        silence);
    while (FWritten < frame) {
        if (Cancelled())
            return;
        Write(block.data(), std::min<qint64>(frame - FWritten, BlockFrames));
        if (FProgress)
            FProgress(FWritten);
    }
}

void TRangeJoiner::Write(const char* data, qint64 frames) {
    FOutput.WriteBuffer(data, frames * FFormat.BlockAlign);
    FWritten += frames;
}

} // namespace av
