/*
 * Arms the switch on the first Check, then fires once more than the interval has passed on the
 * steady clock since the last firing.
 */
#include "jobs/TimerSwitch.h"

#include "time/Clock.h"

namespace av {

bool TTimerSwitch::Check() {
    const qint64 steady = Clock().SteadyMs();
    if (FLast == 0) {
        FLast = Clock().Now();
        FLastSteadyMs = steady;
        return false;
    }
    // Strictly more: with a 1000 ms interval, a check 1000 ms after the last firing waits, and one
    // at 1001 ms fires.
    if (steady - FLastSteadyMs > FIntervalMs) {
        FLast = Clock().Now();
        FLastSteadyMs = steady;
        return true;
    }
    return false;
}

} // namespace av
