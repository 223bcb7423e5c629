#pragma once

#include "time/DateTime.h"

namespace av {

// Decides when a periodic job is due. The first Check only arms the switch; later ones fire
// once the interval has passed since the last firing.
class TTimerSwitch {
public:
    explicit TTimerSwitch(int intervalMs) : FIntervalMs(intervalMs) {}

    bool Check();

    int Interval() const { return FIntervalMs; }
    TDateTime Last() const { return FLast; }

private:
    int FIntervalMs;
    TDateTime FLast = 0; // 0: never asked
};

} // namespace av
