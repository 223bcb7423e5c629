#include "audio/capture/SampleClock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace av {

void TSampleClock::Reset(int samplesPerSec) {
    std::lock_guard lock(FLock);
    if (samplesPerSec > 0)
        FRate = samplesPerSec;
    FPoints.clear();
    FStray = 0;
}

void TSampleClock::Add(qint64 frame, TDateTime captured) {
    std::lock_guard lock(FLock);
    if (FRate <= 0)
        return;
    const auto us = static_cast<qint64>(std::llround(captured * UsPerDay));
    if (!FPoints.empty()) {
        // Boundaries only move forward; one that does not is from before a loss.
        const std::optional<double> expected = UsAt(frame);
        const double off =
            expected ? std::abs(static_cast<double>(us) - *expected) : ResetMs * 1000.0 + 1;
        if (frame <= FPoints.back().Frame || off > ResetMs * 1000.0) {
            FPoints.clear();
            FStray = 0;
            ++FRestarts;
        } else if (static_cast<int>(FPoints.size()) >= OutlierMinPoints &&
                   off > std::max(OutlierFloorMs * 1000.0, OutlierSpread * FSpreadUs)) {
            if (++FStray < OutlierRun)
                return;
            FPoints.clear();
            ++FRestarts;
        }
        FStray = 0;
    }
    FPoints.push_back({frame, us});
    const qint64 window = static_cast<qint64>(FRate) * WindowMs / 1000;
    while (FPoints.size() > 2 && frame - FPoints.front().Frame > window)
        FPoints.pop_front();
    Fit();
}

void TSampleClock::Fit() {
    FitLine();
    // The spread changes slowly: looked at afresh every few points, while there are few at once.
    if (FPoints.size() > 32 && ++FSinceSpread < 8)
        return;
    FSinceSpread = 0;
    // The spread as the median distance from the line: stray points do not widen it.
    std::vector<double>& offs = FScratch;
    offs.clear();
    for (const TPoint& p : FPoints)
        offs.push_back(std::abs(OffLine(p)));
    const auto middle = offs.begin() + static_cast<std::ptrdiff_t>(offs.size() / 2);
    std::nth_element(offs.begin(), middle, offs.end());
    FSpreadUs = *middle * 1.4826; // as a standard deviation, for normal noise
    if (static_cast<int>(FPoints.size()) < OutlierMinPoints)
        return;
    // Stray points taken before the spread was known leave, and the line is fitted without them.
    const double limit = std::max(OutlierFloorMs * 1000.0, OutlierSpread * FSpreadUs);
    const auto stray =
        std::remove_if(FPoints.begin(), std::prev(FPoints.end()),
                       [&](const TPoint& p) { return std::abs(OffLine(p)) > limit; });
    if (stray == std::prev(FPoints.end()))
        return;
    FPoints.erase(stray, std::prev(FPoints.end()));
    FitLine();
}

double TSampleClock::OffLine(const TPoint& p) const {
    return static_cast<double>(p.Us) - FBaseUs -
           static_cast<double>(p.Frame - FBaseFrame) * FUsPerFrame;
}

void TSampleClock::FitLine() {
    const double nominal = 1e6 / FRate;
    const TPoint& newest = FPoints.back();
    FBaseFrame = newest.Frame;
    // Relative to the newest point, so that large frame counts and times keep their precision.
    const auto n = static_cast<double>(FPoints.size());
    double mx = 0;
    double my = 0;
    for (const TPoint& p : FPoints) {
        mx += static_cast<double>(p.Frame - newest.Frame);
        my += static_cast<double>(p.Us - newest.Us);
    }
    mx /= n;
    my /= n;
    double sxx = 0;
    double sxy = 0;
    for (const TPoint& p : FPoints) {
        const double dx = static_cast<double>(p.Frame - newest.Frame) - mx;
        sxx += dx * dx;
        sxy += dx * (static_cast<double>(p.Us - newest.Us) - my);
    }
    const qint64 span = newest.Frame - FPoints.front().Frame;
    double slope = nominal;
    if (span * 1000 >= static_cast<qint64>(FRate) * MinSpanMs && sxx > 0) {
        slope = sxy / sxx;
        // No card runs a percent off; such a slope comes from bad points.
        if (std::abs(slope / nominal - 1.0) > 0.01)
            slope = nominal;
    }
    FUsPerFrame = slope;
    FBaseUs = static_cast<double>(newest.Us) + my - slope * mx;
}

std::optional<double> TSampleClock::UsAt(qint64 frame) const {
    if (FPoints.empty())
        return std::nullopt;
    return FBaseUs + static_cast<double>(frame - FBaseFrame) * FUsPerFrame;
}

bool TSampleClock::Empty() const {
    std::lock_guard lock(FLock);
    return FPoints.empty();
}

int TSampleClock::Points() const {
    std::lock_guard lock(FLock);
    return static_cast<int>(FPoints.size());
}

int TSampleClock::Restarts() const {
    std::lock_guard lock(FLock);
    return FRestarts;
}

std::optional<TDateTime> TSampleClock::Newest() const {
    std::lock_guard lock(FLock);
    if (FPoints.empty())
        return std::nullopt;
    return static_cast<double>(FPoints.back().Us) / UsPerDay;
}

std::optional<TDateTime> TSampleClock::TimeAt(qint64 frame) const {
    std::lock_guard lock(FLock);
    const std::optional<double> us = UsAt(frame);
    if (!us)
        return std::nullopt;
    return *us / UsPerDay;
}

std::optional<qint64> TSampleClock::FrameAt(TDateTime moment) const {
    std::lock_guard lock(FLock);
    if (FPoints.empty() || FUsPerFrame <= 0)
        return std::nullopt;
    const double us = moment * UsPerDay;
    return FBaseFrame + static_cast<qint64>(std::llround((us - FBaseUs) / FUsPerFrame));
}

} // namespace av
