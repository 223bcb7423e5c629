#pragma once

#include "ui/widgets/LedMeterScale.h"

#include <QImage>
#include <QWidget>

class QMenu;

namespace av {

// A one- or two-channel level meter: rows (or columns) of LED-like segments in three colour
// zones from PositionMin up to 0 dB, a scale with ticks and dB labels, optional peak-hold
// segments, and a popup menu that chooses the scale start. Paints into its own off-screen image
// and copies that to the screen. Level setters fold values above 0 dB to their negative.
class TLedMeter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool AutoRedrawVolume READ AutoRedrawVolume WRITE SetAutoRedrawVolume NOTIFY
                   AutoRedrawVolumeChanged)
    Q_PROPERTY(bool AutoMaxCalc READ AutoMaxCalc WRITE SetAutoMaxCalc NOTIFY AutoMaxCalcChanged)
    Q_PROPERTY(TLedStyles Style READ Style WRITE SetStyle NOTIFY StyleChanged)
    Q_PROPERTY(QColor ColorInactive1 READ ColorInactive1 WRITE SetColorInactive1 NOTIFY
                   ColorInactive1Changed)
    Q_PROPERTY(QColor ColorInactive2 READ ColorInactive2 WRITE SetColorInactive2 NOTIFY
                   ColorInactive2Changed)
    Q_PROPERTY(QColor ColorInactive3 READ ColorInactive3 WRITE SetColorInactive3 NOTIFY
                   ColorInactive3Changed)
    Q_PROPERTY(
        QColor ColorActive1 READ ColorActive1 WRITE SetColorActive1 NOTIFY ColorActive1Changed)
    Q_PROPERTY(
        QColor ColorActive2 READ ColorActive2 WRITE SetColorActive2 NOTIFY ColorActive2Changed)
    Q_PROPERTY(
        QColor ColorActive3 READ ColorActive3 WRITE SetColorActive3 NOTIFY ColorActive3Changed)
    Q_PROPERTY(int LablelCount READ LablelCount WRITE SetLablelCount NOTIFY LablelCountChanged)
    Q_PROPERTY(int StepCount READ StepCount WRITE SetStepCount NOTIFY StepCountChanged)
    Q_PROPERTY(
        bool StepCountAuto READ StepCountAuto WRITE SetStepCountAuto NOTIFY StepCountAutoChanged)
    Q_PROPERTY(double VolumeLeft READ VolumeLeft WRITE SetVolumeLeft NOTIFY VolumeLeftChanged)
    Q_PROPERTY(double VolumeRight READ VolumeRight WRITE SetVolumeRight NOTIFY VolumeRightChanged)
    Q_PROPERTY(
        double VolumeLeftMax READ VolumeLeftMax WRITE SetVolumeLeftMax NOTIFY VolumeLeftMaxChanged)
    Q_PROPERTY(double VolumeRightMax READ VolumeRightMax WRITE SetVolumeRightMax NOTIFY
                   VolumeRightMaxChanged)
    Q_PROPERTY(double PositionMin READ PositionMin WRITE SetPositionMin NOTIFY LedRangeChange)
    Q_PROPERTY(double PositionLow READ PositionLow WRITE SetPositionLow NOTIFY LedRangeChange)
    Q_PROPERTY(double PositionMid READ PositionMid WRITE SetPositionMid NOTIFY LedRangeChange)
    Q_PROPERTY(bool Stereo READ Stereo WRITE SetStereo NOTIFY StereoChanged)
    Q_PROPERTY(bool Divider READ Divider WRITE SetDivider NOTIFY DividerChanged)
    Q_PROPERTY(bool Gradient READ Gradient WRITE SetGradient NOTIFY GradientChanged)
    Q_PROPERTY(bool SmoothVolume READ SmoothVolume WRITE SetSmoothVolume NOTIFY SmoothVolumeChanged)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont NOTIFY FontChanged)
    Q_PROPERTY(bool NoText READ NoText WRITE SetNoText NOTIFY NoTextChanged)
    Q_PROPERTY(int SplitSize READ SplitSize WRITE SetSplitSize NOTIFY SplitSizeChanged)
    Q_PROPERTY(bool NoMenu READ NoMenu WRITE SetNoMenu NOTIFY NoMenuChanged)

public:
    enum TLedStyles { lsHorizontal, lsVertical };
    Q_ENUM(TLedStyles)

    // The level that stands for "no level": below every scale start.
    static constexpr double NoLevel = -91;

    explicit TLedMeter(QWidget* parent = nullptr);

    bool AutoRedrawVolume() const { return FAutoRedrawVolume; }
    void SetAutoRedrawVolume(bool value);
    // Volume setters also raise the peak-hold levels.
    bool AutoMaxCalc() const { return FAutoMaxCalc; }
    void SetAutoMaxCalc(bool value);
    TLedStyles Style() const { return FLook.Vertical ? lsVertical : lsHorizontal; }
    // Turns a meter that lies across the new orientation by swapping its width and height.
    void SetStyle(TLedStyles value);

    QColor ColorInactive1() const { return FLook.ColorInactive[0]; }
    QColor ColorInactive2() const { return FLook.ColorInactive[1]; }
    QColor ColorInactive3() const { return FLook.ColorInactive[2]; }
    QColor ColorActive1() const { return FLook.ColorActive[0]; }
    QColor ColorActive2() const { return FLook.ColorActive[1]; }
    QColor ColorActive3() const { return FLook.ColorActive[2]; }
    void SetColorInactive1(const QColor& value);
    void SetColorInactive2(const QColor& value);
    void SetColorInactive3(const QColor& value);
    void SetColorActive1(const QColor& value);
    void SetColorActive2(const QColor& value);
    void SetColorActive3(const QColor& value);

    int LablelCount() const { return FLook.LablelCount; }
    // 0 becomes 1.
    void SetLablelCount(int value);
    int StepCount() const { return FLook.StepCount; }
    // At least 24.
    void SetStepCount(int value);
    bool StepCountAuto() const { return FLook.StepCountAuto; }
    void SetStepCountAuto(bool value);

    // Levels in dB (NoLevel: none). Without SmoothVolume a new level is averaged with the
    // stored one, so the bars move halfway towards it. Repaints only with AutoRedrawVolume.
    double VolumeLeft() const { return FLook.VolumeLeft; }
    double VolumeRight() const { return FLook.VolumeRight; }
    void SetVolumeLeft(double value);
    void SetVolumeRight(double value);
    // Peak-hold levels; they never fall by themselves.
    double VolumeLeftMax() const { return FLook.VolumeLeftMax; }
    double VolumeRightMax() const { return FLook.VolumeRightMax; }
    void SetVolumeLeftMax(double value);
    void SetVolumeRightMax(double value);

    // The scale start (not below -90.3 dB) and the zone boundaries (Min <= Low <= Mid, each
    // pulled to its neighbour when set). Each setter fires LedRangeChange.
    double PositionMin() const { return FLook.PositionMin; }
    double PositionLow() const { return FLook.PositionLow; }
    double PositionMid() const { return FLook.PositionMid; }
    void SetPositionMin(double value);
    void SetPositionLow(double value);
    void SetPositionMid(double value);

    bool Stereo() const { return FLook.Stereo; }
    void SetStereo(bool value);
    bool Divider() const { return FLook.Divider; }
    void SetDivider(bool value);
    bool Gradient() const { return FLook.Gradient; }
    void SetGradient(bool value);
    bool SmoothVolume() const { return FSmoothVolume; }
    void SetSmoothVolume(bool value);
    // The label font: the widget's own font.
    QFont Font() const { return font(); }
    void SetFont(const QFont& value) { setFont(value); }
    bool NoText() const { return FLook.NoText; }
    void SetNoText(bool value);
    int SplitSize() const { return FLook.SplitSize; }
    void SetSplitSize(int value);
    bool NoMenu() const { return FNoMenu; }
    void SetNoMenu(bool value);

    // The popup menu of scale starts, "-90 ... 0 dB" to "-24 ... 0 dB".
    QMenu* Menu() const { return FMenu; }
    const TLedLook& Look() const { return FLook; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // PositionMin, PositionLow or PositionMid was set to a different value. The notify signal
    // of all three, so that one connection follows the whole scale.
    void LedRangeChange();
    void Click();
    void DblClick();
    void Resized();

    void AutoRedrawVolumeChanged(bool value);
    void AutoMaxCalcChanged(bool value);
    void StyleChanged(av::TLedMeter::TLedStyles value);
    void ColorInactive1Changed(const QColor& value);
    void ColorInactive2Changed(const QColor& value);
    void ColorInactive3Changed(const QColor& value);
    void ColorActive1Changed(const QColor& value);
    void ColorActive2Changed(const QColor& value);
    void ColorActive3Changed(const QColor& value);
    void LablelCountChanged(int value);
    void StepCountChanged(int value);
    void StepCountAutoChanged(bool value);
    void VolumeLeftChanged(double value);
    void VolumeRightChanged(double value);
    void VolumeLeftMaxChanged(double value);
    void VolumeRightMaxChanged(double value);
    void StereoChanged(bool value);
    void DividerChanged(bool value);
    void GradientChanged(bool value);
    void SmoothVolumeChanged(bool value);
    void FontChanged(const QFont& value);
    void NoTextChanged(bool value);
    void SplitSizeChanged(int value);
    void NoMenuChanged(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    using TColorSignal = void (TLedMeter::*)(const QColor&);
    void SetColor(QColor& color, const QColor& value, TColorSignal changed);
    // Stores a level by the averaging rule and raises the peak with AutoMaxCalc.
    void StoreVolume(double& stored, double& peak, double value, void (TLedMeter::*changed)(double),
                     void (TLedMeter::*peakChanged)(double));
    void StorePeak(double& stored, double value, void (TLedMeter::*changed)(double));
    void SetFlag(bool& flag, bool value, void (TLedMeter::*changed)(bool));

    TLedLook FLook; // what is drawn; the rest only steers the setters
    bool FAutoRedrawVolume = false;
    bool FAutoMaxCalc = false;
    bool FSmoothVolume = false; // store levels as given instead of averaged
    bool FNoMenu = false;
    QMenu* FMenu;
    QImage FBuffer; // the off-screen image, the meter's size
};

// The main window's rule on every resize: one segment per 10 pixels of the meter's length.
void LedResize(TLedMeter& led);

} // namespace av
