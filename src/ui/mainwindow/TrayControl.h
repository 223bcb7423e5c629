#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class QMainWindow;

namespace av {

class TOptions;

// The program's icon: a red record dot on a dark disc.
QIcon ProgramIcon();

// ProgIcon: index 0 shows the taskbar button and hides the tray icon; index 1 hides the taskbar
// button and shows the tray icon (only where a system tray exists; without one the taskbar
// button stays, or the window could never be reached). A left click on the tray icon brings the
// window back, a right click hides it.
class TTrayControl : public QObject {
    Q_OBJECT

public:
    TTrayControl(QMainWindow* window, TOptions& options);

    QSystemTrayIcon* Icon() const { return FIcon; }
    void Activated(QSystemTrayIcon::ActivationReason reason);

private:
    void Apply(int progIcon);

    QMainWindow* FWindow;
    TOptions& FOptions;
    QSystemTrayIcon* FIcon;
};

} // namespace av
