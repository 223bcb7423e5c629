#include "jobs/TimerSwitch.h"

#include "time/Clock.h"

namespace av {

bool TTimerSwitch::Check() {
    const TDateTime now = Clock().Now();
    if (FLast == 0) {
        FLast = now;
        return false;
    }
    if (now > FLast + FIntervalMs / MsPerDay) {
        FLast = now;
        return true;
    }
    return false;
}

} // namespace av
