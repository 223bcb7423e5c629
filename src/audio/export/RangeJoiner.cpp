#include "audio/export/RangeJoiner.h"

#include "audio/playback/AudioFileReader.h"
#include "audio/wave/WaveStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace av {

namespace {

// Frames decoded and written at a time: small enough to notice a cancel quickly.
constexpr qint64 BlockFrames = 16384;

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

qint64 TRangeJoiner::Add(const TJournalRec& record) {
    if (Cancelled() || FWritten >= FFrames)
        return 0;
    qint64 start = FTimeline.FrameOf(record.Start);
    // Less than a frame between the sound taken and this record rounds to at most one frame on
    // the grid: the record follows on, with no frame of silence (a click) and no gap reported.
    if (start == FWritten + 1)
        start = FWritten;
    // Sound already taken covers all the record may hold (its stop, give or take a minute).
    if (record.Stop > record.Start &&
        FTimeline.FrameOf(record.Stop) + 60 * static_cast<qint64>(FFormat.SamplesPerSec) <=
            FWritten)
        return 0;
    TAudioFileReader reader;
    reader.Open(record.FilePath, FFormat);
    // The record's own frame that the output needs next.
    qint64 next = std::max<qint64>(FWritten - start, 0);
    if (!MoveTo(reader, next))
        return 0;
    const qint64 blockAlign = FFormat.BlockAlign;
    qint64 given = 0;
    while (!Cancelled()) {
        const qint64 wanted = std::min(BlockFrames, FFrames - (start + next));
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
    return given;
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
        FillTo(FFrames);
}

void TRangeJoiner::FillTo(qint64 frame) {
    if (frame <= FWritten)
        return;
    FGaps.append({FTimeline.MomentOf(FWritten), FTimeline.MomentOf(frame)});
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
