/*
 * Provides one process-wide clock: an atomic pointer starts at a static system clock, Clock()
 * reads through it and SetClock replaces it. TTestClock keeps wall and steady time as integer
 * microseconds under a mutex. TScopedTestClock saves the installed pointer before installing its
 * own and restores it on destruction, so nested scopes unwind in reverse order.
 */
#include "time/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace av {

namespace {

const TSystemClock SystemClock;
// Atomic so that installing and reading from different threads do not race; the pointee must
// outlive its installation.
std::atomic<const TClock*> InstalledClock{&SystemClock};

} // namespace

TDateTime TSystemClock::Now() const {
    return ToDateTime(QDateTime::currentDateTime());
}

qint64 TSystemClock::SteadyMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 TTestClock::SteadyMs() const {
    std::lock_guard lock(FLock);
    // Truncates toward zero, e.g. 1999 µs reads as 1 ms.
    return FSteadyMicros / 1000;
}

TDateTime TTestClock::Now() const {
    std::lock_guard lock(FLock);
    return static_cast<double>(FMicros) / UsPerDay;
}

void TTestClock::Set(TDateTime value) {
    std::lock_guard lock(FLock);
    // E.g. Set(1.5) stores 1.5 * 86400000000 = 129600000000 µs.
    FMicros = std::llround(value * UsPerDay);
}

void TTestClock::AdvanceSeconds(double seconds) {
    std::lock_guard lock(FLock);
    FMicros += std::llround(seconds * 1e6);
    FSteadyMicros += std::llround(seconds * 1e6);
}

void TTestClock::AdvanceMs(qint64 ms) {
    std::lock_guard lock(FLock);
    FMicros += ms * 1000;
    FSteadyMicros += ms * 1000;
}

const TClock& Clock() {
    return *InstalledClock.load();
}

void SetClock(const TClock* clock) {
    InstalledClock.store(clock ? clock : &SystemClock);
}

TScopedTestClock::TScopedTestClock(TDateTime start) : FClock(start), FPrevious(&Clock()) {
    SetClock(&FClock);
}

TScopedTestClock::~TScopedTestClock() {
    SetClock(FPrevious);
}

} // namespace av
