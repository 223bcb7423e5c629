#pragma once

#include "time/DateTime.h"

#include <cmath>

namespace av {

// Microseconds from one moment to another (negative when `to` lies before `from`). Waiting
// times are compared in whole microseconds, so that the rounding noise of two day fractions
// never turns "exactly n seconds later" into "more than n seconds later".
inline qint64 ElapsedMicros(TDateTime from, TDateTime to) {
    return std::llround((to - from) * MsPerDay * 1000.0);
}

} // namespace av
