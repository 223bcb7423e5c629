/*
 * Derives the value the level meter stores from a new level.
 */
#include "audio/monitor/MeterLevels.h"

#include <cmath>

namespace av {

double StoredVolume(double stored, double x, bool smoothVolume) {
    if (x == stored)
        return stored;
    // Without smoothing, stored -40 and x -20 give -30.
    return smoothVolume ? -std::fabs(x) : -std::fabs((x + stored) / 2.0);
}

} // namespace av
