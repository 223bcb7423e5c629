/*
 * Holds the meter's arithmetic: rounding, colour helpers, and TLedScale. TLedScale turns a look's
 * scale start and step settings into numbered segments, each with a dB level, a lit test and a
 * zone colour. The painter builds one scale per paint and asks it for First, Divisions, Color and
 * PeakSegment. LedStepCountFor supplies the segment count that LedResize sets.
 */
#include "ui/widgets/LedMeterScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace av {

int Nearest(double x) {
    if (std::isnan(x))
        return 0;
    constexpr double Low = std::numeric_limits<int>::min();
    constexpr double High = std::numeric_limits<int>::max();
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(std::clamp(x, Low, High)));
}

QColor ColorFromBgr(quint32 value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QColor BlendColor(const QColor& first, const QColor& second, double position, double span) {
    // Such spans have no meaningful ratio.
    if (span == 0 || !std::isfinite(span) || !std::isfinite(position))
        return first;
    const auto channel = [&](int from, int to) {
        // Rounding may carry the position a fraction past the span; a channel stays a byte.
        return std::clamp(Nearest(position * (to - from) / span + from), 0, 255);
    };
    return QColor(channel(first.red(), second.red()), channel(first.green(), second.green()),
                  channel(first.blue(), second.blue()));
}

TLedScale::TLedScale(const TLedLook& look)
    : FLook(look), FStep(look.StepCountAuto ? 1.0 : -look.PositionMin / look.StepCount),
      FFirst(Nearest(look.PositionMin / FStep)), FDivisions(-look.PositionMin / FStep) {}

bool TLedScale::HasSegments() const {
    // A scale start of 0 dB gives 0 / 0 = NaN divisions, or 0 with StepCountAuto; both fail here.
    return FStep > 0 && std::isfinite(FDivisions) && FDivisions > 0;
}

QColor TLedScale::Color(int j, double volume) const {
    return ZoneColor(j, IsLit(j, volume) ? FLook.ColorActive : FLook.ColorInactive);
}

QColor TLedScale::ZoneColor(int j, const std::array<QColor, 3>& colors) const {
    const double d = Level(j);
    const double low = FLook.PositionLow;
    const double mid = FLook.PositionMid;
    if (!FLook.Gradient) {
        if (d < low)
            return colors[0];
        return d < mid ? colors[1] : colors[2];
    }
    // Whole-dB points where the blends end: halfway between the zone boundaries, and halfway
    // from the upper boundary to 0 dB.
    const double a = Nearest(low + (mid - low) / 2);
    const double b = Nearest(mid / 2);
    if (d < a)
        return BlendColor(colors[0], colors[1], std::abs(j - FFirst),
                          std::abs((FLook.PositionMin - a) / FStep));
    if (d < b)
        return BlendColor(colors[1], colors[2], std::abs(j - a / FStep), std::abs((a - b) / FStep));
    return colors[2];
}

int TLedScale::PeakSegment(double p) const {
    // With step 1, a peak of -10 is shown at segment -11, one below its own level.
    return Nearest(p / FStep) - 1;
}

int LedStepCountFor(bool vertical, int width, int height) {
    // Integer division drops the remainder: 255 pixels give 25.
    return (vertical ? height : width) / 10;
}

} // namespace av
