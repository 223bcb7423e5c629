#include "audio/playback/PositionTimes.h"

namespace av {

void TPositionTimes17::Add(qint64 startByte, qint64 endByte, TMediaTime startTime,
                           TMediaTime endTime) {
    if (endByte <= startByte)
        return;
    FEntries[FNext] = {startByte, endByte, startTime, endTime};
    FNext = (FNext + 1) % Size;
    if (FCount < Size)
        ++FCount;
}

void TPositionTimes17::Clear() {
    FNext = 0;
    FCount = 0;
}

TMediaTime TPositionTimes17::TimeAt(qint64 byte) const {
    if (FCount == 0)
        return 0;
    const TEntry& newest = FEntries[(FNext + Size - 1) % Size];
    if (byte >= newest.EndByte)
        return newest.EndTime;
    const TEntry* oldest = &newest;
    for (int i = 1; i <= FCount; ++i) {
        const TEntry& entry = FEntries[(FNext + Size - i) % Size];
        if (entry.StartByte <= byte && byte < entry.EndByte) {
            // Within one write the media time runs evenly with the bytes. A write holds a few
            // seconds, so the product stays far below 2^63.
            const qint64 span = entry.EndByte - entry.StartByte;
            return entry.StartTime +
                   (byte - entry.StartByte) * (entry.EndTime - entry.StartTime) / span;
        }
        oldest = &entry;
    }
    return oldest->StartTime;
}

} // namespace av
