/*
 * Places the level meter's framed panel and the pages in one splitter and keeps both in step with
 * the options. The constructor styles the meter, adds both widgets and calls ApplyLayout.
 * ApplyLayout runs again when the visibility, orientation or stored size option changes: it sets
 * the orientation, moves the panel into place and sizes the two parts, or leaves the sizing to
 * showEvent while the splitter is hidden. Dragging the splitter writes the panel's size back to
 * the option of the current orientation.
 */
#include "ui/mainwindow/IndicatorArea.h"

#include "ui/widgets/LedMeter.h"
#include "ui/widgets/LedMeterScale.h"

#include "options/Options.h"

#include <QFrame>
#include <QShowEvent>
#include <QVBoxLayout>

namespace av {

namespace {

constexpr int DefaultVerticalWidth = 80;
constexpr int DefaultHorizontalHeight = 41;

} // namespace

TIndicatorArea::TIndicatorArea(TOptions& options, QWidget* pages, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), FOptions(options), FPanel(new QFrame(this)),
      FLed(new TLedMeter(FPanel)), FPages(pages) {
    setObjectName(QStringLiteral("Splitter_Indicator"));
    setChildrenCollapsible(false);
    FPanel->setObjectName(QStringLiteral("Panel_Indicator"));
    FPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FPanel->setMinimumSize(20, 20);
    FLed->setObjectName(QStringLiteral("Led"));
    // The main window's look: dark unlit segments, framed, fine steps, small labels.
    FLed->SetColorInactive1(ColorFromBgr(11520));
    FLed->SetColorInactive2(ColorFromBgr(21331));
    FLed->SetColorInactive3(ColorFromBgr(64));
    FLed->SetDivider(true);
    FLed->SetStepCount(90);
    QFont labels(QStringLiteral("DejaVu Sans"));
    labels.setPixelSize(7);
    FLed->SetFont(labels);
    connect(FLed, &TLedMeter::Resized, FLed, [this] { LedResize(*FLed); });
    auto* layout = new QVBoxLayout(FPanel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FLed);

    addWidget(FPanel);
    addWidget(FPages);
    // Window size changes go to the pages; the meter keeps its size.
    setStretchFactor(indexOf(FPanel), 0);
    setStretchFactor(indexOf(FPages), 1);

    connect(&FOptions, &TOptions::Changed, this, &TIndicatorArea::OptionChanged);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        // The panel is found by its index, which ApplyLayout changes, and each orientation keeps
        // its own stored size.
        const int size = sizes().at(indexOf(FPanel));
        if (IsVertical())
            FOptions.SetPanel_Indicator_Width(size);
        else
            FOptions.SetPanel_Indicator_Height(size);
    });
    ApplyLayout();
}

bool TIndicatorArea::IsVertical() const {
    // A vertical meter stands beside the pages, so the splitter then lays out horizontally.
    return orientation() == Qt::Horizontal;
}

void TIndicatorArea::OptionChanged(const QString& field) {
    if (field == u"Indicate_Checked" || field == u"Check_IndicatorVert_Checked" ||
        field == u"Panel_Indicator_Width" || field == u"Panel_Indicator_Height")
        ApplyLayout();
}

void TIndicatorArea::ApplyLayout() {
    const bool vertical = FOptions.Check_IndicatorVert_Checked();
    FLed->SetStyle(vertical ? TLedMeter::lsVertical : TLedMeter::lsHorizontal);
    FPanel->setVisible(FOptions.Indicate_Checked());
    setOrientation(vertical ? Qt::Horizontal : Qt::Vertical);
    // Index 1 puts the panel right of the pages, index 0 above them; ApplySizes lists the sizes in
    // the same order.
    insertWidget(vertical ? 1 : 0, FPanel);
    FSizesPending = !isVisible();
    if (!FSizesPending)
        ApplySizes();
}

void TIndicatorArea::showEvent(QShowEvent* event) {
    QSplitter::showEvent(event);
    if (FSizesPending) {
        // Cleared first, so later shows leave a size the operator has dragged alone.
        FSizesPending = false;
        ApplySizes();
    }
}

void TIndicatorArea::ApplySizes() {
    const bool vertical = IsVertical();
    const int extent = vertical ? width() : height();
    int size = vertical ? FOptions.Panel_Indicator_Width() : FOptions.Panel_Indicator_Height();
    // A size that would crowd the pages was stored for the other orientation (the panel then
    // spanned the window): the meter takes its usual thickness instead.
    if (size > extent / 2)
        size = vertical ? DefaultVerticalWidth : DefaultHorizontalHeight;
    // At a width of 800, a stored 500 exceeds 400 and becomes 80; with a 5-pixel handle the pages
    // get 715, and never less than 1.
    const int rest = std::max(1, extent - size - handleWidth());
    setSizes(vertical ? QList<int>{rest, size} : QList<int>{size, rest});
}

} // namespace av
