#pragma once

#include "app/Prompt.h"
#include "jobs/LoggerThread.h"
#include "update/VersionCheck.h"

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace av {

// How a check talks to the operator; every call is made on the main thread while the check's
// thread waits.
struct TUpdateUi {
    std::function<void(const QString& text)> Information;
    std::function<void(const QString& text)> Error;
    // The offer: Yes downloads, No opens the product page, Cancel does nothing.
    std::function<TMsgButton(const QString& caption, const QString& text)> Offer;
    std::function<void(const QUrl& address)> Open;
};

struct TUpdateRequest {
    QString ServerAddress; // e.g. "https://auravox.example/"
    QString FilePath;      // e.g. "/version/auravox.ver"
    QString CurrentVersion;
    int CheckBoxFlags = 0; // extra check boxes of the offer; none are used
    bool Manual = false;   // from the menu: every outcome is answered
};

// Fetches the server's version file on a thread of its own (which ends by itself), compares
// and answers through ui on the main thread of mainContext. Automatic checks fail silently.
// running, when given, counts the check's thread while it runs.
void CheckForUpdates(QObject* mainContext, const TUpdateRequest& request,
                     TAnnouncedVersion& announced, TUpdateUi ui, TRunningJobs* running = nullptr);

// The version automatic checks have announced in this run; lives as long as the program, since
// a check's thread may outlast the window that started it.
TAnnouncedVersion& LastAnnouncedVersion();

// Only web addresses are opened: the version file comes from the network and must not make
// the program open local files or run other handlers.
bool IsWebAddress(const QUrl& address);

} // namespace av
