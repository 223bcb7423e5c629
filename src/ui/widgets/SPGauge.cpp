#include "ui/widgets/SPGauge.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace av {

namespace {

// One grid mark per this many units: ten seconds on the journal page.
constexpr double GridStep = 10;
// Every sixth mark (a minute) is solid, the others dotted.
constexpr int SolidEvery = 6;
// A garbage length must not stall the paint; real records stay far below this.
constexpr double MaxGridMarks = 1e6;
constexpr int DefaultInterval = 100;

int EffectiveInterval(int value) {
    return value > 0 ? value : DefaultInterval;
}

// A rectangle with its outline on the outermost pixels of `rect` and the brush inside. Filled
// rather than stroked, so that a rectangle one or two pixels wide is all outline.
void OutlinedRect(QPainter& painter, const QRect& rect, const QColor& pen, const QColor& brush) {
    painter.fillRect(rect, pen);
    const QRect inside = rect.adjusted(1, 1, -1, -1);
    if (inside.isValid())
        painter.fillRect(inside, brush);
}

// A one-pixel vertical line over rows [top, bottom); dotted lines light every other pixel.
void VerticalLine(QPainter& painter, int x, int top, int bottom, const QColor& color, bool dotted) {
    if (!dotted) {
        painter.fillRect(QRect(x, top, 1, bottom - top), color);
        return;
    }
    for (int y = top; y < bottom; y += 2)
        painter.fillRect(QRect(x, y, 1, 1), color);
}

void PaintGrid(QPainter& painter, const TSPGaugeLook& look, double posMax, double posCur,
               double scale, int height) {
    const auto marks = static_cast<int>(std::min(std::trunc(posMax / GridStep), MaxGridMarks));
    const double played = std::trunc(posCur);
    for (int i = 1; i <= marks; ++i) {
        const auto x = static_cast<int>(std::trunc(i * GridStep * scale));
        const QColor& color = i * GridStep < played ? look.ColorGridOver : look.ColorGrid;
        VerticalLine(painter, x, 1, height, color, i % SolidEvery != 0);
    }
}

// The text's top-left corner: centred, the odd pixel of width going to the right.
QPoint TextOrigin(const QSize& size, const QFontMetrics& metrics, const QString& text) {
    return {(size.width() - metrics.horizontalAdvance(text) + 1) / 2,
            (size.height() - metrics.height()) / 2};
}

void DrawText(QImage& image, const QFont& font, const QString& text, const QColor& color) {
    QPainter painter(&image);
    painter.setFont(font);
    const QFontMetrics metrics(font, &image);
    const QPoint origin = TextOrigin(image.size(), metrics, text);
    painter.setPen(color);
    painter.drawText(origin.x(), origin.y() + metrics.ascent(), text);
}

// Text that reads over both the played and the empty part: drawn in the complement of its
// colour on black, then xor-ed onto the picture (black leaves a pixel as it is).
void XorText(QImage& image, const QFont& font, const QString& text, const QColor& color) {
    QImage mask(image.size(), QImage::Format_RGB32);
    mask.fill(Qt::black);
    DrawText(mask, font, text, QColor::fromRgb(color.rgb() ^ 0xFFFFFF));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(0, 0, mask);
}

} // namespace

double PaintSPGauge(QImage& image, const TSPGaugeLook& look, const QFont& font) {
    const int width = image.width();
    const int height = image.height();
    // Drawn values only: painting never changes what the owner stored.
    const double posMax = std::isfinite(look.PosMax) && look.PosMax > 0 ? look.PosMax : 0;
    const double posCur = std::isnan(look.PosCur) ? 0 : std::clamp(look.PosCur, 0.0, posMax);
    const double scale = posMax != 0 ? (width - 1) / posMax : 0;

    QPainter painter(&image);
    OutlinedRect(painter, image.rect(), look.ColorBackBorder, look.ColorBack);
    if (scale > 0) {
        // A full bar must not lose its last column to rounding of posMax * scale.
        const int right =
            posCur >= posMax ? width : static_cast<int>(std::trunc(posCur * scale)) + 1;
        OutlinedRect(painter, QRect(0, 0, right, height), look.ColorForeBorder, look.ColorFore);
    }
    if (look.ShowGrid)
        PaintGrid(painter, look, posMax, posCur, scale, height);
    if (look.ShowNewPos && look.PosNew > -1 && look.PosNew <= posMax) {
        // Two pixels wide, ending at the marked column, like a 2-pixel pen on that line.
        const auto x = static_cast<int>(std::lround(look.PosNew * scale));
        painter.fillRect(QRect(x - 1, 1, 2, height - 2), look.ColorNewPos);
    }
    painter.end();

    if (!look.Text.isEmpty()) {
        if (look.ShowInvertedText)
            XorText(image, font, look.Text, look.ColorText);
        else
            DrawText(image, font, look.Text, look.ColorText);
    }
    return scale;
}

TSPGauge::TSPGauge(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted from the off-screen picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The marker follows the mouse without a button held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QPalette& colors = palette();
    FLook.ColorBack = colors.color(QPalette::Button);
    FLook.ColorBackBorder = colors.color(QPalette::Dark);
    FLook.ColorText = colors.color(QPalette::ButtonText);
    FLook.ColorGrid = colors.color(QPalette::Dark);
    resize(100, 100);
}

// As high as the journal page's bar; it stretches across its row.
QSize TSPGauge::sizeHint() const {
    return {100, 17};
}

void TSPGauge::SetPosition(double& stored, double value) {
    // NaN would differ from itself at every call and reach the pixel arithmetic.
    if (std::isnan(value) || value == stored)
        return;
    stored = value;
    if (FLook.ShowNewPos)
        Q_EMIT NewPos(FLook.PosNew, FLook.PosCur, FLook.PosMax);
}

void TSPGauge::SetPosMax(double value) {
    SetPosition(FLook.PosMax, value);
}
void TSPGauge::SetPosCur(double value) {
    SetPosition(FLook.PosCur, value);
}
void TSPGauge::SetPosNew(double value) {
    SetPosition(FLook.PosNew, value);
}

void TSPGauge::SetText(const QString& value) {
    if (value == FLook.Text)
        return;
    FLook.Text = value;
    update();
}

void TSPGauge::SetFlag(bool& flag, bool value) {
    if (value == flag)
        return;
    flag = value;
    update();
}

void TSPGauge::SetShowGrid(bool value) {
    SetFlag(FLook.ShowGrid, value);
}
void TSPGauge::SetShowNewPos(bool value) {
    SetFlag(FLook.ShowNewPos, value);
}
void TSPGauge::SetShowInvertedText(bool value) {
    SetFlag(FLook.ShowInvertedText, value);
}

void TSPGauge::SetColor(QColor& color, const QColor& value) {
    if (value == color)
        return;
    color = value;
    update();
}

void TSPGauge::SetAutoUpdate(bool value) {
    if (value == AutoUpdate())
        return;
    if (!value) {
        delete FTimer;
        FTimer = nullptr;
        return;
    }
    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("AutoUpdateTimer"));
    connect(FTimer, &QTimer::timeout, this, &TSPGauge::AutoUpdateTick);
    FTimer->start(EffectiveInterval(FUpdateInterval));
}

void TSPGauge::AutoUpdateTick() {
    const int interval = EffectiveInterval(FUpdateInterval);
    // setInterval restarts the period, so only when it changed.
    if (FTimer->interval() != interval)
        FTimer->setInterval(interval);
    update();
}

void TSPGauge::paintEvent(QPaintEvent* /*event*/) {
    // A failed drawing leaves the last picture; an exception must not cross Qt's event loop.
    try {
        if (FBuffer.size() != size())
            FBuffer = QImage(size(), QImage::Format_RGB32);
        FScale = PaintSPGauge(FBuffer, FLook, font());
        QPainter(this).drawImage(0, 0, FBuffer);
    } catch (const std::exception&) {
    }
}

void TSPGauge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        update();
}

bool TSPGauge::PlaceMarker(QMouseEvent* event) {
    if (!FLook.ShowNewPos || FScale == 0)
        return false;
    // Straight to the field: mouse positions are not reported by NewPos.
    FLook.PosNew = std::floor(event->position().x()) / FScale;
    // The marker answers the mouse at once rather than at the next timer tick.
    update();
    return true;
}

void TSPGauge::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !PlaceMarker(event)) {
        QWidget::mousePressEvent(event);
        return;
    }
    Q_EMIT ChangePos(FLook.PosNew, FLook.PosCur, FLook.PosMax);
}

void TSPGauge::mouseMoveEvent(QMouseEvent* event) {
    if (!PlaceMarker(event))
        QWidget::mouseMoveEvent(event);
}

void TSPGauge::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    SetPosNew(-1);
    update();
}

void TSPGauge::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    SetPosNew(-1);
    update();
}

} // namespace av
