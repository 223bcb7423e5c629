#pragma once

#include <QObject>

class QSocketNotifier;

namespace av {

// Turns SIGTERM and SIGINT into a close request on the main thread, so that a service manager
// or a terminal stops the recorder through its normal closing order. The handler only writes
// a byte to a socket pair; the notifier reads it in the event loop. A service also turns SIGHUP
// into a reload request.
class TTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    // SIGHUP from now on asks for a reload instead of ending the process.
    void WatchHangup();
    // The signal number last received, 0 before any.
    int LastSignal() const { return FLastSignal; }

Q_SIGNALS:
    void CloseRequested(int signalNumber);
    void ReloadRequested();

private:
    void ReadSignal();

    QSocketNotifier* FNotifier = nullptr;
    int FLastSignal = 0;
    bool FHangupWatched = false;
};

} // namespace av
