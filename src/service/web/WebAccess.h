#pragma once

#include "service/web/RunCounters.h"

#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace av {

class TAuravoxCore;
class TWebServer;

// The web access of the core object: counts what the metrics need from the start on, and runs
// the server while the options switch it on. A server that cannot start writes one Error event
// and the recorder goes on without it. Option changes restart it a moment later (the operator
// may still be typing); a settings reload restarts it at once. Main thread only.
class TWebAccess : public QObject {
    Q_OBJECT

public:
    explicit TWebAccess(TAuravoxCore& core, QObject* parent = nullptr);
    ~TWebAccess() override;

    // From now on the server follows the options.
    void Start();
    // Closes the server; option changes are ignored from now on.
    void Stop();
    // Applies the options now (after Start).
    void Restart();

    bool Listening() const { return static_cast<bool>(FServer); }
    // The port the server listens on (the option may ask for any free one with 0); 0 when off.
    quint16 Port() const;
    const TRunCounters& Counters() const { return FCounters; }

Q_SIGNALS:
    // The server was started, restarted or stopped.
    void ListeningChanged();

private:
    void Apply();
    // The reason the server cannot start, or the started server.
    QString Open();

    TAuravoxCore& FCore;
    TRunCounters FCounters;
    TRecentEvents FRecent;
    std::unique_ptr<TWebServer> FServer;
    QTimer* FRestartTimer;
    bool FStarted = false;
};

} // namespace av
