#pragma once

#include "time/DateTime.h"

namespace av {

// Decides when a periodic job is due. The first Check only arms the switch; later ones fire
// once the interval has passed since the last firing, on the steady clock: a wall clock set
// back (NTP, the end of summer time) neither holds the job back nor makes it fire early.
class TTimerSwitch {
public:
    explicit TTimerSwitch(int intervalMs) : FIntervalMs(intervalMs) {}

    bool Check();

    int Interval() const { return FIntervalMs; }
    TDateTime Last() const { return FLast; }

private:
    int FIntervalMs;
    TDateTime FLast = 0;      // wall time of the last firing (or arming); 0: never asked
    qint64 FLastSteadyMs = 0; // Clock().SteadyMs() at that moment
};

} // namespace av
