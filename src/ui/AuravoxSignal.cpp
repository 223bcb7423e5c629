// The level meter, the silence detector's panel and the alarm test buttons in the window.
#include "ui/Auravox.h"

#include "audio/monitor/LptOutputs.h"
#include "ui/mainwindow/IndicatorArea.h"
#include "ui/mainwindow/TopBar.h"
#include "ui/widgets/LedMeter.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace av {

void TAuravox::CreateSignalPanel() {
    // The detector already averages the levels; the meter shows them as they are.
    FIndicatorArea->Led()->SetSmoothVolume(true);
    // Every change of the box counts, not only a click: restoring the saved options ticks it
    // too, and the port must then be opened as if the operator had ticked it.
    const TDetectorPanelControls& detector = FControls.Settings.Detector;
    connect(detector.NoSignalLPT, &QCheckBox::toggled, this,
            [this](bool checked) { LptOutputs().NoSignalLPTClick(checked); });
    connect(detector.LRPStartTestBtn, &QPushButton::clicked, this,
            [this] { LptOutputs().SignalReturnOutput(); });
    connect(detector.LRPStopTestBtn, &QPushButton::clicked, this,
            [this] { LptOutputs().SignalLossOutput(); });
}

void TAuravox::ShowLevels(double left, double right) {
    TLedMeter* led = FIndicatorArea->Led();
    led->SetVolumeLeft(left);
    led->SetVolumeRight(right);
    // Nobody sees a hidden meter; it is painted when it shows again.
    if (Visible())
        led->update();
}

void TAuravox::ShowSignalState(const TSignalPanelView& view) {
    QLabel* panel = FTopBar->NoSignalPanel();
    const QString style = view.Alarm
                              ? QStringLiteral("background-color: #%1; color: #%2;")
                                    .arg(TSignalPanelView::AlarmColor, 6, 16, QLatin1Char('0'))
                                    .arg(TSignalPanelView::AlarmFontColor, 6, 16, QLatin1Char('0'))
                              : QString();
    // Once a second: a style sheet set again restyles the panel even when nothing changed.
    if (panel->text() != view.Caption)
        panel->setText(view.Caption);
    if (panel->styleSheet() != style)
        panel->setStyleSheet(style);
}

} // namespace av
