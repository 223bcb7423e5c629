#include "time/Clock.h"

#include <atomic>
#include <cmath>

namespace av {

namespace {

const TSystemClock SystemClock;
std::atomic<const TClock*> InstalledClock{&SystemClock};

} // namespace

TDateTime TSystemClock::Now() const {
    return ToDateTime(QDateTime::currentDateTime());
}

TDateTime TTestClock::Now() const {
    std::lock_guard lock(FLock);
    return static_cast<double>(FMicros) / (MsPerDay * 1000.0);
}

void TTestClock::Set(TDateTime value) {
    std::lock_guard lock(FLock);
    FMicros = std::llround(value * MsPerDay * 1000.0);
}

void TTestClock::AdvanceSeconds(double seconds) {
    std::lock_guard lock(FLock);
    FMicros += std::llround(seconds * 1e6);
}

void TTestClock::AdvanceMs(qint64 ms) {
    std::lock_guard lock(FLock);
    FMicros += ms * 1000;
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
