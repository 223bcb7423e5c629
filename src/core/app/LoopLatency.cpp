/*
 * Ticks a precise timer every IntervalMs and counts any time beyond that interval between ticks as
 * loop lateness, keeping the maximum and optionally printing stalls.
 */
#include "app/LoopLatency.h"

#include <QTimer>

#include <algorithm>

namespace av {

TLoopLatency::TLoopLatency(QObject* parent, std::FILE* stream, qint64 reportMs)
    : QObject(parent), FTimer(new QTimer(this)), FStream(stream), FReportMs(reportMs) {
    FTimer->setTimerType(Qt::PreciseTimer);
    FTimer->setInterval(IntervalMs);
    connect(FTimer, &QTimer::timeout, this, &TLoopLatency::Tick);
    FSince.start();
    FTimer->start();
}

TLoopLatency::~TLoopLatency() {
    if (FStream) {
        std::fprintf(FStream, "auravox: loop latency: longest stall %lld ms\n",
                     static_cast<long long>(FLongest));
        std::fflush(FStream);
    }
}

void TLoopLatency::Tick() {
    // restart gives the time since the previous tick and starts a new count; 310 ms elapsed makes
    // 260 ms late, and an early tick counts as 0.
    const qint64 late = std::max<qint64>(FSince.restart() - IntervalMs, 0);
    FLongest = std::max(FLongest, late);
    if (FStream && late >= FReportMs) {
        std::fprintf(FStream, "auravox: loop stall %lld ms (longest %lld ms)\n",
                     static_cast<long long>(late), static_cast<long long>(FLongest));
        std::fflush(FStream);
    }
}

} // namespace av
