#pragma once

#include "time/DateTime.h"

#include <QString>

namespace av {

// The program-stop message: whole days and the rest as "hh:nn:ss" of the running time.
QString ProgramStopText(TDateTime programStart, TDateTime now);

} // namespace av
