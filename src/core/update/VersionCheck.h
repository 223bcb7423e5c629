#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace av {

// -1, 0 or 1 as version a is older than, equal to or newer than b. Parts are separated by
// "."; a missing part counts as -1, so 1.2 < 1.2.0. A part that is no number raises
// EAuravoxError.
int CompareVersions(const QString& a, const QString& b);

// What the server's version file tells. URL and DownloadURL start as the server's address.
struct TVersionInfo {
    QString Version;
    QString URL;
    QString DownloadURL;
    QString Date;
};

// Reads "key = value" lines (keys in any case, the later of two equal keys wins, other lines
// ignored).
TVersionInfo ReadVersionFile(const QByteArray& body, const QString& serverAddress);

// The newest version an automatic check has announced in this run; shared by the checks.
class TAnnouncedVersion {
public:
    QString Get() const;
    void Set(const QString& version);

private:
    mutable QMutex FLock;
    QString FVersion;
};

// What a finished check shows the operator.
enum class TUpdateAnswer {
    Nothing,  // an automatic check with nothing new to say
    NoUpdate, // "ServerNoUpdate"
    Offer,    // the offer to download the newer version
};

// Decides from the server's file and remembers an announced version, so that automatic checks
// announce a version once per run while a check from the menu always answers.
TUpdateAnswer DecideUpdate(const QString& currentVersion, const TVersionInfo& server, bool manual,
                           TAnnouncedVersion& announced);

} // namespace av
