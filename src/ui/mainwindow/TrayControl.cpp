/*
 * Paints the program icon and switches the main window between a taskbar button and a tray icon
 * according to the ProgIcon_ItemIndex option. The choice is applied once at construction and again
 * whenever that option changes. Clicks on the tray icon show or hide the window.
 */
#include "ui/mainwindow/TrayControl.h"

#include "options/Options.h"

#include <QMainWindow>
#include <QPainter>

namespace av {

QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x10, 0x20, 0x38), 1));
    p.setBrush(QColor(0x2f, 0x5f, 0x8f));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x30, 0x30));
    p.drawEllipse(QRectF(9, 9, 14, 14));
    return QIcon(pixmap);
}

TTrayControl::TTrayControl(QMainWindow* window, TOptions& options)
    : QObject(window), FWindow(window), FOptions(options),
      FIcon(new QSystemTrayIcon(ProgramIcon(), this)) {
    FIcon->setObjectName(QStringLiteral("TrayIcon"));
    FIcon->setToolTip(QStringLiteral("Auravox"));
    connect(FIcon, &QSystemTrayIcon::activated, this, &TTrayControl::Activated);
    connect(&FOptions, &TOptions::Changed, this, [this](const QString& name) {
        if (name == QStringLiteral("ProgIcon_ItemIndex"))
            Apply(FOptions.ProgIcon_ItemIndex());
    });
    // Applies the stored choice at once, so the window starts in the right mode before any option
    // change arrives.
    Apply(FOptions.ProgIcon_ItemIndex());
}

void TTrayControl::Apply(int progIcon) {
    // Without a system tray the icon could never bring the window back: the taskbar it is.
    const bool tray = progIcon == 1 && QSystemTrayIcon::isSystemTrayAvailable();
    FIcon->setVisible(tray);
    // A tool window has no taskbar button; changing the flag hides a shown window.
    const bool wasVisible = FWindow->isVisible();
    // The flag is only touched when it actually differs, so applying the same choice twice neither
    // hides nor re-shows the window.
    if (FWindow->windowFlags().testFlag(Qt::Tool) != tray) {
        FWindow->setWindowFlag(Qt::Tool, tray);
        // Only a window that was visible before is shown again, so a hidden window stays hidden
        // after the switch.
        if (wasVisible)
            FWindow->show();
    }
}

void TTrayControl::Activated(QSystemTrayIcon::ActivationReason reason) {
    // Trigger is a single click and restores even a minimized window before raising it; Context
    // hides it, and other reasons such as a double click do nothing.
    if (reason == QSystemTrayIcon::Trigger) {
        FWindow->showNormal();
        FWindow->raise();
        FWindow->activateWindow();
    } else if (reason == QSystemTrayIcon::Context) {
        FWindow->hide();
    }
}

} // namespace av
