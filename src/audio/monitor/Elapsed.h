#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace av {

// Milliseconds of a clock that does not jump with the wall clock. Spans that decide something
// (how long a silence has lasted, when an alarm is due again) are measured on it, so that a
// clock set by NTP or a change to or from daylight saving time neither delays nor hastens them;
// the wall clock stays for what the operator reads.
using TMonotonicClock = std::function<qint64()>;

inline qint64 MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace av
