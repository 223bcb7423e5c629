#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <cstdio>

class QTimer;

namespace av {

// Measures how late the event loop of its thread runs a short timer: a stall of the loop (a
// disk that does not answer, a long read) shows as lateness. With a stream given, every stall of
// at least reportMs and the longest so far are written to it, one line each.
class TLoopLatency : public QObject {
    Q_OBJECT

public:
    explicit TLoopLatency(QObject* parent = nullptr, std::FILE* stream = nullptr,
                          qint64 reportMs = 200);
    // With a stream, the longest stall is written last.
    ~TLoopLatency() override;

    // The longest lateness seen so far, in ms.
    qint64 LongestStallMs() const { return FLongest; }
    // Forgets what was seen (a measurement starts).
    void Reset() { FLongest = 0; }

    static constexpr int IntervalMs = 50;

private:
    void Tick();

    QTimer* FTimer;
    QElapsedTimer FSince;
    qint64 FLongest = 0;
    std::FILE* FStream;
    qint64 FReportMs;
};

} // namespace av
