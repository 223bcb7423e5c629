#include "audio/recording/ScheduledCut.h"

#include "audio/capture/DSCapture.h"
#include "audio/recording/WaveWriter.h"
#include "time/TimeFunctions.h"

namespace av {

TScheduledCut::TScheduledCut(TDSCapture& capture, TWaveWriter& writer,
                             std::function<qint64()> steadyMs)
    : FCapture(capture), FWriter(writer), FSteadyMs(std::move(steadyMs)) {}

void TScheduledCut::Arm(std::optional<TDateTime> moment) {
    {
        std::lock_guard lock(FLock);
        if (moment == FArmed)
            return;
        FArmed = moment;
    }
    // Replaced first: from here on no cut for the old moment can be placed.
    FCapture.SetCutAt(moment);
    bool drop = false;
    {
        std::lock_guard lock(FLock);
        drop = FDone && FDone->Asked != moment;
        if (drop)
            FDone.reset();
    }
    if (drop)
        FWriter.DropMarks();
    FDueSteady.reset();
}

void TScheduledCut::Placed(qint64 frame, TDateTime captured, TDateTime asked) {
    if (!FWriter.Mark())
        return;
    std::lock_guard lock(FLock);
    FDone = TCut{frame, captured, asked};
}

bool TScheduledCut::Awaiting(TDateTime now, TDateTime reached, bool clockStepped) {
    std::optional<TDateTime> armed;
    bool done = false;
    {
        std::lock_guard lock(FLock);
        armed = FArmed;
        done = FDone.has_value();
    }
    const qint64 steady = FSteadyMs();
    if (!armed || reached < *armed) {
        // A cut placed before its moment was reached (the clock was set back since): its mark
        // must not hold the sound back for long.
        if (done) {
            if (!FDueSteady)
                FDueSteady = steady;
            else if (steady - *FDueSteady > 5 * MaxWaitMs) {
                {
                    std::lock_guard lock(FLock);
                    FDone.reset();
                }
                FWriter.DropMarks();
                FDueSteady.reset();
            }
        } else {
            FDueSteady.reset();
        }
        return false;
    }
    if (done || !FCapture.Active() || FCapture.Failed() || clockStepped)
        return false;
    // Sound of the cut's moment that waits in the ring is delivered now: a late tick does not
    // wait for the capture's ticks to work the backlog off.
    FCapture.CatchUp();
    {
        std::lock_guard lock(FLock);
        if (FDone)
            return false;
    }
    // Only while sound keeps arriving with its capture moments will the cut come.
    const std::optional<TDateTime> newest = FCapture.SampleClock().Newest();
    if (!newest || *newest < now - LiveMapMs / MsPerDay)
        return false;
    if (!FDueSteady)
        FDueSteady = steady;
    return steady - *FDueSteady < MaxWaitMs;
}

std::optional<TScheduledCut::TCut> TScheduledCut::Take() {
    FCapture.SetCutAt(std::nullopt);
    std::optional<TCut> cut;
    {
        std::lock_guard lock(FLock);
        cut = std::exchange(FDone, std::nullopt);
        FArmed.reset();
    }
    FDueSteady.reset();
    return cut;
}

} // namespace av
