/*
 * Builds the status bar from three sunken label panels: the first two are fixed at 100 pixels with
 * no stretch, and the last takes the remaining width through stretch 1.
 */
#include "ui/mainwindow/StatusBar.h"

#include <QLabel>

namespace av {

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2)
            panel->setFixedWidth(100);
        addWidget(panel, i < 2 ? 0 : 1);
        FPanels.append(panel);
    }
}

} // namespace av
