#pragma once

#include "time/DateTime.h"

#include <QtGlobal>

#include <functional>
#include <mutex>
#include <optional>

namespace av {

class TDSCapture;
class TWaveWriter;

// The scheduled cut of the running record: the moment the capture was asked to cut at, the cut
// it placed (reported on the capture's thread), how long the tick has waited for it, and the
// start of the record that follows it.
class TScheduledCut {
public:
    // A scheduled cut waits for the capture to deliver the sound of its moment at most this
    // long (steady time) after it is due; then the file is cut where the sound has got to.
    static constexpr int MaxWaitMs = 2000;
    // The capture's map counts as current while its newest capture moment is this recent.
    static constexpr int LiveMapMs = 1000;

    // A placed cut: the first frame after it, that frame's capture moment, the moment asked.
    struct TCut {
        qint64 Frame = 0;
        TDateTime Captured = 0;
        TDateTime Asked = 0;
    };

    TScheduledCut(TDSCapture& capture, TWaveWriter& writer, std::function<qint64()> steadyMs);

    void SetSteadyClock(std::function<qint64()> steadyMs) { FSteadyMs = std::move(steadyMs); }
    // Asks the capture for a cut at moment (none: no cut); a cut placed for another moment is
    // dropped with its mark in the writer.
    void Arm(std::optional<TDateTime> moment);
    // On the capture's thread, between the last chunk of the file and the first of the next.
    void Placed(qint64 frame, TDateTime captured, TDateTime asked);
    // The cut is due (reached is the latest moment the ticks have passed) but the capture has
    // not yet delivered the sound of its moment and can be expected to soon: the tick waits.
    // clockStepped: the wall clock was stepped while the record ran, the map is not trusted.
    bool Awaiting(TDateTime now, TDateTime reached, bool clockStepped);
    // Ends the cut's bookkeeping for the record being stopped: no cut is placed from here on;
    // returns the cut placed, if any.
    std::optional<TCut> Take();

    // After a cut the next record begins with the frame after it, at its capture moment.
    void SetFollowingStart(std::optional<TDateTime> start) { FFollowingStart = start; }
    std::optional<TDateTime> FollowingStart() const { return FFollowingStart; }

private:
    TDSCapture& FCapture;
    TWaveWriter& FWriter;
    std::function<qint64()> FSteadyMs;
    std::mutex FLock; // FDone is set on the capture's thread
    std::optional<TCut> FDone;
    std::optional<TDateTime> FArmed;  // the moment the capture was asked to cut at
    std::optional<qint64> FDueSteady; // steady time when the tick first waited for it
    std::optional<TDateTime> FFollowingStart;
};

} // namespace av
