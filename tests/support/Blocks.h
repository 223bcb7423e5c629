#pragma once

#include "schedule/LogBlock.h"
#include "time/DateTime.h"

namespace avtest {

// A block's fields by name, so that no call can take a length for a start or a day for a date.
struct TBlockFields {
    const char* Name = "";
    av::TDateTime Start = 0;    // time of day
    av::TDateTime Duration = 0; // under one day
    int Day = 0;                // 0 every day, 1 Monday ... 7 Sunday; a dated block's weekday
    av::TDateTime Date = 0;     // whole days; 0 = no exact date
};

av::TLogBlock Block(const TBlockFields& fields);

} // namespace avtest
