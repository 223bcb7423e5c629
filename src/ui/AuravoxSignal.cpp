// The level meter, the silence detector's panel and its alarm outputs in the window.
#include "ui/Auravox.h"

#include "audio/monitor/Beeper.h"
#include "audio/monitor/LptOutputs.h"
#include "audio/monitor/SignalMonitor.h"
#include "language/Lang.h"
#include "ui/mainwindow/IndicatorArea.h"
#include "ui/mainwindow/TopBar.h"
#include "ui/widgets/LedMeter.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace av {

void TAuravox::CreateSignalMonitor() {
    // The port's failure goes to the event log with a dialog: the operator sees it, and after
    // an unattended restart the log still says why no alarm reached the port.
    FLpt =
        std::make_unique<TLptOutputs>(Options(), TLptOutputs::MakePpdevDriver,
                                      [this](const QString& /*text*/, const QString& /*caption*/) {
                                          const QString text =
                                              LangText(QStringLiteral("LptPortError"));
                                          try {
                                              WriteEvent(TEventKind::Error, text, true);
                                          } catch (const std::exception&) {
                                              ReportErrorEvent(text);
                                          }
                                      });
    FSignalMonitor = std::make_unique<TSignalMonitor>(Options(), *FLpt, EventWriterOf(*FEventLog));
    FSpeakerAlarm = std::make_unique<TSpeakerAlarm>();
    // The monitor already averages the levels; the meter shows them as they are.
    FIndicatorArea->Led()->SetSmoothVolume(true);

    // Every change of the box counts, not only a click: restoring the saved options ticks it
    // too, and the port must then be opened as if the operator had ticked it.
    connect(findChild<QCheckBox*>(QStringLiteral("NoSignalLPT")), &QCheckBox::toggled, this,
            [this](bool checked) { FLpt->NoSignalLPTClick(checked); });
    connect(findChild<QPushButton*>(QStringLiteral("LRPStartTestBtn")), &QPushButton::clicked, this,
            [this] { FLpt->SignalReturnOutput(); });
    connect(findChild<QPushButton*>(QStringLiteral("LRPStopTestBtn")), &QPushButton::clicked, this,
            [this] { FLpt->SignalLossOutput(); });
}

void TAuravox::ShowLevels(const QByteArray& chunk, int bitsPerSample) {
    if (!FSignalMonitor->OnCaptureData(QByteArrayView(chunk), bitsPerSample))
        return;
    TLedMeter* led = FIndicatorArea->Led();
    led->SetVolumeLeft(FSignalMonitor->Meter().VolumeLeft());
    led->SetVolumeRight(FSignalMonitor->Meter().VolumeRight());
    led->update();
}

void TAuravox::ResetLevels() {
    FSignalMonitor->Meter().SetVolumes(TLedMeter::NoLevel, TLedMeter::NoLevel);
    TLedMeter* led = FIndicatorArea->Led();
    led->SetVolumeLeft(TLedMeter::NoLevel);
    led->SetVolumeRight(TLedMeter::NoLevel);
    led->update();
}

void TAuravox::ShowSignalState() {
    const TSignalPanelView view = FSignalMonitor->ShowSignalState(IsRecording());
    QLabel* panel = FTopBar->NoSignalPanel();
    panel->setText(view.Caption);
    panel->setStyleSheet(view.Alarm
                             ? QStringLiteral("background-color: #%1; color: #%2;")
                                   .arg(TSignalPanelView::AlarmColor, 6, 16, QLatin1Char('0'))
                                   .arg(TSignalPanelView::AlarmFontColor, 6, 16, QLatin1Char('0'))
                             : QString());
    if (view.Beep)
        FSpeakerAlarm->Sound();
}

} // namespace av
