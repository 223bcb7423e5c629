#pragma once

#include "schedule/LogBlock.h"
#include "schedule/TimeList.h"

#include <QString>

#include <optional>

namespace av {

// Group_RecordMode: by the time lists (index 0) or by blocks (index 1).
enum class TRecordMode { Continuous = 0, Blocks = 1 };

inline TRecordMode RecordModeOf(int itemIndex) {
    return itemIndex == 1 ? TRecordMode::Blocks : TRecordMode::Continuous;
}

// What the schedule needs to know of the record being made.
struct TRunningRecord {
    TDateTime Stop = NoDateTime;      // the planned end
    const TLogBlock* Block = nullptr; // the block that started it; none in continuous mode
};

// The next automatic start or stop: the moment (-1 for none) and its text for the status page.
struct TNextMoment {
    TDateTime Moment = NoDateTime;
    QString Text; // "dd.mm.yyyy (dddd) hh:nn:ss", for a block followed by " [name]"; empty for none
    bool IsNone() const { return Moment == NoDateTime; }
};

// The text of a scheduled moment: "dd.mm.yyyy (dddd) hh:nn:ss" with the weekday's full name.
QString NextMomentText(TDateTime moment);

// The next start. Continuous mode: the first start time later than now's "hh:nn:ss" today,
// else the first one tomorrow; while recording, the record's planned end when that comes
// sooner (a planned end starts the next file). Block mode: the next active block, skipping the
// running record's own block.
TNextMoment ComputeNextStart(TRecordMode mode, const TTimeList& startTimes,
                             const TLogBlockList& blocks, TDateTime now,
                             const std::optional<TRunningRecord>& running);

// The next stop. Continuous mode: as the start, but a stop time equal to now's "hh:nn:ss" still
// counts, so the stop of the current second stays visible to the recording timer for that whole
// second. Block mode: the running record's planned end, else none.
TNextMoment ComputeNextStop(TRecordMode mode, const TTimeList& stopTimes, TDateTime now,
                            const std::optional<TRunningRecord>& running);

} // namespace av
