#pragma once

#include "time/DateTime.h"

#include <mutex>

namespace av {

// The one source of "now" for the whole program. Production code asks Clock().Now(); tests
// install a TTestClock so that a day of schedule runs in seconds.
class TClock {
public:
    virtual ~TClock() = default;
    virtual TDateTime Now() const = 0;
    // Milliseconds of a steady clock (any origin): spans that a step of the wall clock (daylight
    // saving, NTP, the operator) must not change.
    virtual qint64 SteadyMs() const = 0;
};

// Reads the system's local time.
class TSystemClock final : public TClock {
public:
    TDateTime Now() const override;
    qint64 SteadyMs() const override;
};

// A clock that stands still until a test sets or advances it. Advancing moves the wall and the
// steady time together; Set steps the wall time alone, as a clock change does. Thread-safe.
class TTestClock final : public TClock {
public:
    explicit TTestClock(TDateTime start = 0.0) { Set(start); }
    TDateTime Now() const override;
    qint64 SteadyMs() const override;
    void Set(TDateTime value);
    void AdvanceSeconds(double seconds);
    void AdvanceMs(qint64 ms);

private:
    mutable std::mutex FLock;
    // Microseconds since day 0; an integer so that many small steps add up exactly.
    qint64 FMicros = 0;
    qint64 FSteadyMicros = 0;
};

// The installed clock (the system clock unless a test installed another).
const TClock& Clock();
// Installs a clock; nullptr restores the system clock. The caller keeps ownership.
void SetClock(const TClock* clock);

// Installs a test clock for the lifetime of the object, then restores the previous clock.
class TScopedTestClock {
public:
    explicit TScopedTestClock(TDateTime start);
    ~TScopedTestClock();
    TScopedTestClock(const TScopedTestClock&) = delete;
    TScopedTestClock& operator=(const TScopedTestClock&) = delete;
    TTestClock& operator*() { return FClock; }
    TTestClock* operator->() { return &FClock; }

private:
    TTestClock FClock;
    const TClock* FPrevious;
};

} // namespace av
