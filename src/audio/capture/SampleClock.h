#pragma once

#include "time/DateTime.h"

#include <QtGlobal>

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace av {

// Where the captured sound lies on the wall clock: a line from the frame boundaries of the
// delivered stream (boundary k is where frame k begins) to the moments they were captured. The
// line is fitted by least squares to the points of the last WindowMs, so a rough latency figure
// averages out and a sound card whose clock runs off the system's is followed. Thread-safe: the
// capture adds points on its thread, the recorder asks on the main thread.
class TSampleClock {
public:
    // Points older than this (in sound) are dropped: long enough to average a rough latency
    // figure out, short enough to follow a card clock whose rate wanders with its temperature.
    static constexpr int WindowMs = 30000;
    // A point this far off the line is not noise: sound was lost on the way or the wall clock
    // was stepped. The line starts again from that point.
    static constexpr int ResetMs = 100;
    // A point further off the line than OutlierSpread times the points' own spread (and at
    // least OutlierFloorMs) is a stray figure (a timing answer delayed on its way) and left
    // out; OutlierRun such points in a row are a real change, and the line starts again.
    static constexpr double OutlierSpread = 4.0;
    static constexpr double OutlierFloorMs = 2.0;
    static constexpr int OutlierRun = 5;
    // Outliers are only told once the line rests on this many points.
    static constexpr int OutlierMinPoints = 8;
    // Over a shorter stretch of points the slope says more about noise than about the card's
    // rate: the nominal rate is used until the points span this much.
    static constexpr int MinSpanMs = 2000;

    // Forgets every point; rate is the nominal frames per second (0 keeps the last one).
    void Reset(int samplesPerSec = 0);
    // The boundary before frame `frame` was captured at `captured`.
    void Add(qint64 frame, TDateTime captured);

    // No point since the last reset: nothing can be told.
    bool Empty() const;
    // Points the line rests on now.
    int Points() const;
    // Times the line started again because a point lay off it (a reset by the owner not counted).
    int Restarts() const;
    // The capture moment of the newest point.
    std::optional<TDateTime> Newest() const;
    // The moment of a frame boundary.
    std::optional<TDateTime> TimeAt(qint64 frame) const;
    // The frame boundary nearest to a moment.
    std::optional<qint64> FrameAt(TDateTime moment) const;

private:
    struct TPoint {
        qint64 Frame = 0;
        qint64 Us = 0; // microseconds since day 0
    };
    // The line: Us = FBaseUs + (frame - FBaseFrame) * FUsPerFrame, by least squares without
    // stray points; also the spread of the points.
    void Fit();
    void FitLine();
    // How far a point lies off the line, in microseconds.
    double OffLine(const TPoint& p) const;
    std::optional<double> UsAt(qint64 frame) const;

    mutable std::mutex FLock;
    int FRate = 0; // nominal frames per second
    std::deque<TPoint> FPoints;
    int FRestarts = 0;
    int FStray = 0;               // points left out in a row
    double FSpreadUs = 0;         // the points' distance from the line, as a standard deviation
    int FSinceSpread = 0;         // points added since the spread was measured
    std::vector<double> FScratch; // reused by the measuring
    qint64 FBaseFrame = 0;
    double FBaseUs = 0;
    double FUsPerFrame = 0;
};

} // namespace av
