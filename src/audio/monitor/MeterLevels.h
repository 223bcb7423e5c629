#pragma once

namespace av {

// The value the level meter stores when it is given x while it holds `stored`: unchanged when x
// equals it, else -|x| with `smoothVolume` set and the mean -|(x + stored) / 2| without it.
double StoredVolume(double stored, double x, bool smoothVolume);

// The two volumes the level meter stores, kept outside the widget so that the silence detector
// works without a display. The meter shows these values as they are.
class TMeterLevels {
public:
    // The meter's lowest volume and its value at creation.
    static constexpr double MinVolume = -91.0;

    // The main window's meter has smoothing off: each stored value is the mean of the new level
    // and the previous stored one.
    explicit TMeterLevels(bool smoothVolume = false) : FSmoothVolume(smoothVolume) {}

    double VolumeLeft() const { return FLeft; }
    double VolumeRight() const { return FRight; }
    void SetVolumeLeft(double x) { FLeft = StoredVolume(FLeft, x, FSmoothVolume); }
    void SetVolumeRight(double x) { FRight = StoredVolume(FRight, x, FSmoothVolume); }
    void SetVolumes(double left, double right) {
        SetVolumeLeft(left);
        SetVolumeRight(right);
    }
    // The louder of the two stored volumes (the right one when they are equal).
    double Louder() const { return FLeft > FRight ? FLeft : FRight; }

private:
    bool FSmoothVolume;
    double FLeft = MinVolume;
    double FRight = MinVolume;
};

} // namespace av
