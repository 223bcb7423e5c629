#pragma once

#include "service/AuravoxCore.h"

#include <QObject>

#include <cstdio>

namespace av {

class TSystemdNotifier;

// The recorder without a window, for a machine nobody watches: every event also goes to stderr
// as one line (a service manager's journal keeps it), questions get their safe answer and are
// logged, records start whenever the schedule wants one, SIGHUP reloads the settings, and the
// service manager hears when the recorder is ready, how it stands and that its main loop lives.
class THeadlessService : public QObject {
    Q_OBJECT

public:
    // eventStream: where event lines go (stderr; tests give a file).
    explicit THeadlessService(TAuravoxCore& core, std::FILE* eventStream = stderr,
                              QObject* parent = nullptr);
    ~THeadlessService() override;

    // Loads the chosen language's messages and starts the core; ready is told once it runs.
    void Start();

    // "yyyy-mm-dd hh:nn:ss Kind: text" on one line (line breaks inside the text become blanks).
    static QString EventLineText(const TEventLine& line);
    // The status a service manager shows: recording and the file, or stopped with the next start.
    QString StatusText() const;

private:
    void WriteLine(const TEventLine& line);

    TAuravoxCore& FCore;
    std::FILE* FStream;
    TSystemdNotifier* FNotifier;
};

} // namespace av
