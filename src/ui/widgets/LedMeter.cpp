/*
 * Keeps every drawn setting and level in one TLedLook. paintEvent hands that look to
 * PaintLedMeter, which draws into an off-screen image that is then copied to the widget. Most
 * setters return when nothing changes, store the value, request a repaint and then emit the
 * matching signal. The level setters repaint only with AutoRedrawVolume. A popup menu built in the
 * constructor sets the scale start, and mouse and resize events are passed on as Click, DblClick
 * and Resized. LedResize derives the segment count from the current size.
 */
#include "ui/widgets/LedMeter.h"

#include "ui/widgets/LedMeterPainter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace av {

namespace {

// The lowest scale start: the level of one step of 16-bit sound.
constexpr double LowestPositionMin = -90.3;
// Fewer segments than this would make the zones unreadable.
constexpr int MinStepCount = 24;
// Scale starts offered by the popup menu.
constexpr int MenuScaleStarts[] = {-90, -78, -60, -42, -24};

// Levels never lie above 0 dB: 3 and -3 both give -3.
double Folded(double value) {
    return -std::abs(value);
}

} // namespace

TLedMeter::TLedMeter(QWidget* parent) : QWidget(parent), FMenu(new QMenu(this)) {
    // Every pixel is painted from the off-screen image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont labels(QStringLiteral("DejaVu Sans"));
    labels.setPixelSize(8);
    setFont(labels);
    // The same size that sizeHint gives for the horizontal style.
    resize(250, 40);
    for (const int start : MenuScaleStarts) {
        QAction* action = FMenu->addAction(QStringLiteral("%1 ... 0 dB").arg(start));
        // Each entry captures its own start. SetPositionMin folds and clamps it and returns early
        // when it is already set, so the update here still repaints in that case.
        connect(action, &QAction::triggered, this, [this, start] {
            SetPositionMin(start);
            update();
        });
    }
}

QSize TLedMeter::sizeHint() const {
    // The hint depends on the orientation, which is why SetStyle calls updateGeometry.
    return FLook.Vertical ? QSize(40, 250) : QSize(250, 40);
}

void TLedMeter::SetAutoRedrawVolume(bool value) {
    if (value == FAutoRedrawVolume)
        return;
    FAutoRedrawVolume = value;
    // Turning redraw on repaints at once, so levels stored while it was off become visible.
    if (value)
        update();
    Q_EMIT AutoRedrawVolumeChanged(value);
}

void TLedMeter::SetAutoMaxCalc(bool value) {
    if (value == FAutoMaxCalc)
        return;
    FAutoMaxCalc = value;
    Q_EMIT AutoMaxCalcChanged(value);
}

void TLedMeter::SetStyle(TLedStyles value) {
    if (value == Style())
        return;
    FLook.Vertical = value == lsVertical;
    // A 250x40 meter switched to vertical becomes 40x250; one already taller than wide is left
    // alone.
    if ((FLook.Vertical && height() < width()) || (!FLook.Vertical && width() < height()))
        resize(height(), width());
    updateGeometry();
    update();
    Q_EMIT StyleChanged(value);
}

void TLedMeter::SetColor(QColor& color, const QColor& value, TColorSignal changed) {
    if (value == color)
        return;
    color = value;
    update();
    // changed points at the colour's own signal, so one body serves all six colour setters.
    Q_EMIT(this->*changed)(value);
}

void TLedMeter::SetColorInactive1(const QColor& value) {
    SetColor(FLook.ColorInactive[0], value, &TLedMeter::ColorInactive1Changed);
}
void TLedMeter::SetColorInactive2(const QColor& value) {
    SetColor(FLook.ColorInactive[1], value, &TLedMeter::ColorInactive2Changed);
}
void TLedMeter::SetColorInactive3(const QColor& value) {
    SetColor(FLook.ColorInactive[2], value, &TLedMeter::ColorInactive3Changed);
}
void TLedMeter::SetColorActive1(const QColor& value) {
    SetColor(FLook.ColorActive[0], value, &TLedMeter::ColorActive1Changed);
}
void TLedMeter::SetColorActive2(const QColor& value) {
    SetColor(FLook.ColorActive[1], value, &TLedMeter::ColorActive2Changed);
}
void TLedMeter::SetColorActive3(const QColor& value) {
    SetColor(FLook.ColorActive[2], value, &TLedMeter::ColorActive3Changed);
}

void TLedMeter::SetLablelCount(int value) {
    if (value == FLook.LablelCount)
        return;
    const int old = FLook.LablelCount;
    FLook.LablelCount = value == 0 ? 1 : value;
    update();
    // The early return compares the raw value, so the stored value may not move: with 1 stored,
    // setting 0 stores 1 again and emits nothing.
    if (FLook.LablelCount != old)
        Q_EMIT LablelCountChanged(FLook.LablelCount);
}

void TLedMeter::SetStepCount(int value) {
    if (value == FLook.StepCount)
        return;
    const int old = FLook.StepCount;
    // Setting 10 while 24 is stored passes the early return, stores max(10, 24) = 24 again and
    // emits nothing.
    FLook.StepCount = std::max(value, MinStepCount);
    update();
    if (FLook.StepCount != old)
        Q_EMIT StepCountChanged(FLook.StepCount);
}

void TLedMeter::SetFlag(bool& flag, bool value, void (TLedMeter::*changed)(bool)) {
    if (value == flag)
        return;
    flag = value;
    update();
    Q_EMIT(this->*changed)(value);
}

void TLedMeter::SetStepCountAuto(bool value) {
    SetFlag(FLook.StepCountAuto, value, &TLedMeter::StepCountAutoChanged);
}
void TLedMeter::SetStereo(bool value) {
    SetFlag(FLook.Stereo, value, &TLedMeter::StereoChanged);
}
void TLedMeter::SetDivider(bool value) {
    SetFlag(FLook.Divider, value, &TLedMeter::DividerChanged);
}
void TLedMeter::SetGradient(bool value) {
    SetFlag(FLook.Gradient, value, &TLedMeter::GradientChanged);
}
void TLedMeter::SetNoText(bool value) {
    SetFlag(FLook.NoText, value, &TLedMeter::NoTextChanged);
}

void TLedMeter::SetSmoothVolume(bool value) {
    if (value == FSmoothVolume)
        return;
    FSmoothVolume = value;
    Q_EMIT SmoothVolumeChanged(value);
}

void TLedMeter::SetSplitSize(int value) {
    if (value == FLook.SplitSize)
        return;
    FLook.SplitSize = value;
    update();
    Q_EMIT SplitSizeChanged(value);
}

void TLedMeter::SetNoMenu(bool value) {
    if (value == FNoMenu)
        return;
    FNoMenu = value;
    Q_EMIT NoMenuChanged(value);
}

void TLedMeter::StoreVolume(double& stored, double& peak, double value,
                            void (TLedMeter::*changed)(double),
                            void (TLedMeter::*peakChanged)(double)) {
    if (value == stored)
        return;
    const double old = stored;
    // Averaging example: with -91 stored, a new -11 stores (-11 + -91) / 2 = -51, so repeated
    // calls approach the level step by step.
    stored = FSmoothVolume ? Folded(value) : Folded((value + stored) / 2);
    // The peak only rises here and only with AutoMaxCalc; its signal goes out before the level's
    // own.
    if (FAutoMaxCalc && stored > peak) {
        peak = stored;
        Q_EMIT(this->*peakChanged)(peak);
    }
    if (FAutoRedrawVolume)
        update();
    if (stored != old)
        Q_EMIT(this->*changed)(stored);
}

void TLedMeter::SetVolumeLeft(double value) {
    StoreVolume(FLook.VolumeLeft, FLook.VolumeLeftMax, value, &TLedMeter::VolumeLeftChanged,
                &TLedMeter::VolumeLeftMaxChanged);
}

void TLedMeter::SetVolumeRight(double value) {
    StoreVolume(FLook.VolumeRight, FLook.VolumeRightMax, value, &TLedMeter::VolumeRightChanged,
                &TLedMeter::VolumeRightMaxChanged);
}

void TLedMeter::StorePeak(double& stored, double value, void (TLedMeter::*changed)(double)) {
    if (value == stored)
        return;
    const double old = stored;
    // Unlike StoreVolume, the peak is taken as given, so it can be lowered; setting NoLevel clears
    // the held segment.
    stored = Folded(value);
    if (FAutoRedrawVolume)
        update();
    if (stored != old)
        Q_EMIT(this->*changed)(stored);
}

void TLedMeter::SetVolumeLeftMax(double value) {
    StorePeak(FLook.VolumeLeftMax, value, &TLedMeter::VolumeLeftMaxChanged);
}

void TLedMeter::SetVolumeRightMax(double value) {
    StorePeak(FLook.VolumeRightMax, value, &TLedMeter::VolumeRightMaxChanged);
}

// The scale bounds are never NaN: the segment numbers are computed from them.
void TLedMeter::SetPositionMin(double value) {
    // The early return compares the unfolded value with the stored one.
    if (std::isnan(value) || value == FLook.PositionMin)
        return;
    // -100 becomes -90.3 and 60 becomes -60; PositionLow and PositionMid are not touched here.
    FLook.PositionMin = std::max(Folded(value), LowestPositionMin);
    update();
    Q_EMIT LedRangeChange();
}

void TLedMeter::SetPositionLow(double value) {
    if (std::isnan(value) || value == FLook.PositionLow)
        return;
    double low = Folded(value);
    // With Min -42 and Mid -3, setting -50 gives -42 and setting -1 gives -3.
    if (low < FLook.PositionMin)
        low = FLook.PositionMin;
    if (low > FLook.PositionMid)
        low = FLook.PositionMid;
    FLook.PositionLow = low;
    update();
    Q_EMIT LedRangeChange();
}

void TLedMeter::SetPositionMid(double value) {
    if (std::isnan(value) || value == FLook.PositionMid)
        return;
    // Mid is kept at or above Low; folding keeps it at or below 0 dB.
    FLook.PositionMid = std::max(Folded(value), FLook.PositionLow);
    update();
    Q_EMIT LedRangeChange();
}

void TLedMeter::paintEvent(QPaintEvent* /*event*/) {
    // The image is reallocated only when the size changes. PaintLedMeter paints every pixel, so
    // the old content needs no clearing.
    if (FBuffer.size() != size())
        FBuffer = QImage(size(), QImage::Format_ARGB32);
    PaintLedMeter(FBuffer, FLook, font());
    QPainter(this).drawImage(0, 0, FBuffer);
}

void TLedMeter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Q_EMIT Resized();
}

void TLedMeter::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Labels are measured with the font, so a new font needs a repaint; FontChanged is the Font
    // property's notify signal.
    if (event->type() == QEvent::FontChange) {
        update();
        Q_EMIT FontChanged(font());
    }
}

void TLedMeter::contextMenuEvent(QContextMenuEvent* event) {
    if (FNoMenu) {
        // Without its own menu the meter leaves the click to its parent.
        event->ignore();
        return;
    }
    // popup does not block, so the chosen action runs later through its triggered connection.
    FMenu->popup(event->globalPos());
}

void TLedMeter::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the meter and released outside gives no Click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
}

void TLedMeter::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT DblClick();
}

void LedResize(TLedMeter& led) {
    // A 200-pixel horizontal meter yields 20, which SetStepCount raises to 24.
    led.SetStepCount(
        LedStepCountFor(led.Style() == TLedMeter::lsVertical, led.width(), led.height()));
}

} // namespace av
