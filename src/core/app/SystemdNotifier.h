#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QTimer;

namespace av {

// Tells systemd how the service stands: ready, its status line, stopping, and a watchdog ping.
// Without NOTIFY_SOCKET (not started by systemd) every call does nothing. Made and used on the
// main thread: the watchdog ping is a timer of the main event loop, so a hung or blocked main
// thread stops the pings and systemd restarts the service.
class TSystemdNotifier : public QObject {
    Q_OBJECT

public:
    explicit TSystemdNotifier(QObject* parent = nullptr);

    // Start-up is over ("READY=1").
    void NotifyReady();
    // The status line systemd shows; sent only when it differs from the last one sent. Line
    // breaks and other control characters become blanks, as the protocol is one line per field.
    void SetStatus(const QString& text);
    // Closing has begun ("STOPPING=1").
    void NotifyStopping();
    // Whether systemd expects watchdog pings from this process (WatchdogSec= in the unit).
    bool WatchdogEnabled() const { return FWatchdogTimer != nullptr; }
    // How often the watchdog is pinged: half of systemd's interval; 0 when off.
    std::chrono::milliseconds WatchdogPingInterval() const;

private:
    // Sends one message; true when it reached systemd.
    static bool Notify(const QByteArray& message);
    void PingWatchdog();

    QTimer* FWatchdogTimer = nullptr; // pings at half the watchdog interval; null when off
    QString FSentStatus;              // the status line last delivered
    bool FStatusSent = false;         // FSentStatus was delivered at least once
};

} // namespace av
