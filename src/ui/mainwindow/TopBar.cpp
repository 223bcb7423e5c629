/*
 * Builds the top bar from four bold labels enlarged by a factor of 1.3, laid out in one row where
 * only the no-signal panel stretches. It then fills the state panel and the two clock panels when
 * asked.
 */
#include "ui/mainwindow/TopBar.h"

#include "time/LocaleFormat.h"
#include "ui/mainwindow/ControlFactory.h"

#include <QHBoxLayout>
#include <QLabel>

namespace av {

namespace {

QLabel* MakeBarPanel(const QString& name, int width, QWidget* parent) {
    QLabel* panel = ui::MakePanel(name, parent);
    QFont font = panel->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    panel->setFont(font);
    // A width of 0 leaves the panel free to size itself; the no-signal panel is built with 0 so
    // that its stretch in the layout can take the free space.
    if (width > 0)
        panel->setFixedWidth(width);
    return panel;
}

} // namespace

TTopBar::TTopBar(QWidget* parent)
    : QFrame(parent), FStatus(MakeBarPanel(QStringLiteral("Panel_Status"), 170, this)),
      FNoSignal(MakeBarPanel(QStringLiteral("NoSignalPanel"), 0, this)),
      FTime(MakeBarPanel(QStringLiteral("TimePanel"), 100, this)),
      FDate(MakeBarPanel(QStringLiteral("DatePanel"), 110, this)) {
    setObjectName(QStringLiteral("Panel_Top"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(FStatus);
    layout->addWidget(FNoSignal, 1);
    layout->addWidget(FTime);
    layout->addWidget(FDate);
    // The fixed vertical policy keeps the bar at its content height when the window grows taller.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TTopBar::ShowState(const QString& text, bool recording) {
    FStatus->setText(text);
    QPalette palette = FStatus->palette();
    // When not recording, both colours come from the panel's own palette: the button role is the
    // background and the dark (shadow) role is the text.
    palette.setColor(QPalette::Window,
                     recording ? QColor(Qt::red) : palette.color(QPalette::Button));
    palette.setColor(QPalette::WindowText,
                     recording ? QColor(Qt::white) : palette.color(QPalette::Dark));
    FStatus->setPalette(palette);
}

void TTopBar::ShowClock(TDateTime moment) {
    FTime->setText(FormatDateTime(QStringLiteral("hh:nn:ss"), moment));
    FDate->setText(FormatDateTime(QStringLiteral("dd.mm.yyyy"), moment));
}

} // namespace av
