#pragma once

#include <QColor>

#include <array>

namespace av {

// x rounded to the nearest whole number, halves to the even neighbour (-7.5 -> -8, 2.5 -> 2).
int Nearest(double x);

// A colour given as a 24-bit value with red in the low byte and blue in the high byte.
QColor ColorFromBgr(quint32 value);

// The colour at position of span on the way from first to second, channel by channel. A span
// that gives no number (0) yields first.
QColor BlendColor(const QColor& first, const QColor& second, double position, double span);

// Everything the level meter draws from: its settings and the current levels. Defaults are
// the meter's own; the main window changes some of them.
struct TLedLook {
    bool Vertical = false;
    bool Stereo = true;
    bool Divider = false;       // black frame about each segment
    bool Gradient = true;       // zone colours blend into each other
    bool StepCountAuto = false; // one segment per dB instead of StepCount segments
    bool NoText = false;
    int StepCount = 100;
    int LablelCount = 12;     // scale divisions; labels stand at every second one
    int SplitSize = 0;        // label strip size when NoText
    double PositionMin = -42; // dB at the low end; the high end is 0 dB
    double PositionLow = -12; // zone boundary 1
    double PositionMid = -3;  // zone boundary 2
    std::array<QColor, 3> ColorInactive{ColorFromBgr(21760), ColorFromBgr(32896),
                                        ColorFromBgr(128)};
    std::array<QColor, 3> ColorActive{ColorFromBgr(32768), ColorFromBgr(65535), ColorFromBgr(255)};
    double VolumeLeft = -91; // dB; -91 is below every scale start, so nothing is lit
    double VolumeRight = -91;
    double VolumeLeftMax = -91; // peak-hold levels
    double VolumeRightMax = -91;
};

// The segments of one scale. Segment j (First() ... 0) stands for the level j * Step(); the
// lowest one begins at the low end of the scale and segment 0 lies just past the high end.
class TLedScale {
public:
    explicit TLedScale(const TLedLook& look);

    // Height of a segment in dB.
    double Step() const { return FStep; }
    // The lowest segment's number (negative).
    int First() const { return FFirst; }
    // Segments that fill the drawn length: -PositionMin / Step, fractional with StepCountAuto.
    double Divisions() const { return FDivisions; }
    // False for a scale of no extent (a scale start of 0 dB): nothing is drawn.
    bool HasSegments() const;

    double Level(int j) const { return j * FStep; }
    bool IsLit(int j, double volume) const { return Level(j) <= volume; }
    // Segment j's colour: the active set when lit by volume, else the inactive set.
    QColor Color(int j, double volume) const;
    // The segment number a peak-hold level p is shown at (only for p above the scale start).
    int PeakSegment(double p) const;

private:
    QColor ZoneColor(int j, const std::array<QColor, 3>& colors) const;

    TLedLook FLook; // a copy: a scale may outlive the look it was made from
    double FStep;
    int FFirst;
    double FDivisions;
};

// Number of segments for a meter of the given size: one per 10 pixels along its length.
int LedStepCountFor(bool vertical, int width, int height);

} // namespace av
