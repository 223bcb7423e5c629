#pragma once

#include "audio/playback/AudioReader.h"

#include <array>

namespace av {

// What the channel wrote into its output stream: the last 100 writes, each a byte range of
// the stream and the media times that range holds, so that a played byte can be turned back
// into the media time that was heard. The ring is refilled every 400 ms with at most a few
// seconds queued, so 100 entries cover everything still unplayed with room to spare.
class TPositionTimes17 {
public:
    static constexpr int Size = 100;

    struct TEntry {
        qint64 StartByte = 0;
        qint64 EndByte = 0; // exclusive
        TMediaTime StartTime = 0;
        TMediaTime EndTime = 0;
    };

    void Add(qint64 startByte, qint64 endByte, TMediaTime startTime, TMediaTime endTime);
    // Forgets every write: a new output stream counts its bytes from 0 again.
    void Clear();
    bool Empty() const { return FCount == 0; }
    // The media time heard at that byte: from the newest write that holds it, linear within the
    // write. Before the oldest remembered write, that write's start; past the newest write, its
    // end. 0 when nothing was written.
    TMediaTime TimeAt(qint64 byte) const;

private:
    std::array<TEntry, Size> FEntries{};
    int FNext = 0;  // the entry written next
    int FCount = 0; // entries written so far, at most Size
};

} // namespace av
