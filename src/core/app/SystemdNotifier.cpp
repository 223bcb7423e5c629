#include "app/SystemdNotifier.h"

#include <QTimer>

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdint>

namespace av {

namespace {

// One line of printable text: control characters (line breaks, tabs, NUL) and Unicode line
// separators become blanks, and runs of blanks shrink to one.
QString OneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return line.simplified();
}

} // namespace

TSystemdNotifier::TSystemdNotifier(QObject* parent) : QObject(parent) {
    std::uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0)
        return;
    // Half the interval, as systemd advises, so one late tick does not count as a hang.
    const auto interval = std::max<std::chrono::milliseconds>(
        std::chrono::milliseconds(1),
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(usec / 2)));
    FWatchdogTimer = new QTimer(this);
    FWatchdogTimer->setInterval(interval);
    connect(FWatchdogTimer, &QTimer::timeout, this, &TSystemdNotifier::PingWatchdog);
    FWatchdogTimer->start();
}

std::chrono::milliseconds TSystemdNotifier::WatchdogPingInterval() const {
    return FWatchdogTimer ? FWatchdogTimer->intervalAsDuration() : std::chrono::milliseconds(0);
}

void TSystemdNotifier::NotifyReady() {
    Notify("READY=1");
}

void TSystemdNotifier::SetStatus(const QString& text) {
    const QString line = OneLine(text);
    if (FStatusSent && line == FSentStatus)
        return;
    // Remembered only once delivered, so a status lost on the way is sent again next time.
    if (Notify("STATUS=" + line.toUtf8())) {
        FSentStatus = line;
        FStatusSent = true;
    }
}

void TSystemdNotifier::NotifyStopping() {
    Notify("STOPPING=1");
}

bool TSystemdNotifier::Notify(const QByteArray& message) {
    // 0: the environment stays, so later messages (and the watchdog) still find the socket.
    return sd_notify(0, message.constData()) > 0;
}

void TSystemdNotifier::PingWatchdog() {
    Notify("WATCHDOG=1");
}

} // namespace av
