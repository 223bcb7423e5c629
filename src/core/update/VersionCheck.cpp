/*
 * Compares dotted version numbers, reads the server's version file and decides what a finished
 * update check shows. ReadVersionFile turns the file into a TVersionInfo. DecideUpdate compares
 * its version with the running one through CompareVersions and notes it in a TAnnouncedVersion.
 * That object's mutex lets several checks share it.
 */
#include "update/VersionCheck.h"

#include "Errors.h"

#include <QStringList>

namespace av {

namespace {

// The parts of a version; an empty text has none.
QList<int> PartsOf(const QString& version) {
    QList<int> parts;
    // An empty version has no parts, so it is older than any version with parts: "" against "0"
    // compares -1 with 0.
    if (version.isEmpty())
        return parts;
    for (const QString& part : version.split(u'.')) {
        bool ok = false;
        // Blanks around a part are allowed, but an empty part, as in "1..2", is no number and
        // raises.
        const int value = part.trimmed().toInt(&ok);
        if (!ok)
            throw EAuravoxError(QStringLiteral("\"%1\" is not a valid integer value").arg(part));
        parts.append(value);
    }
    return parts;
}

} // namespace

int CompareVersions(const QString& a, const QString& b) {
    const QList<int> left = PartsOf(a);
    const QList<int> right = PartsOf(b);
    for (qsizetype i = 0; i < left.size() || i < right.size(); ++i) {
        // For "1.2" against "1.2.0", the third step compares -1 with 0, so the result is -1.
        const int x = i < left.size() ? left[i] : -1;
        const int y = i < right.size() ? right[i] : -1;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

TVersionInfo ReadVersionFile(const QByteArray& body, const QString& serverAddress) {
    TVersionInfo info;
    // These stay the server's address unless the file names other ones.
    info.URL = serverAddress;
    info.DownloadURL = serverAddress;
    for (QString line : QString::fromUtf8(body).split(u'\n')) {
        // Lines that end in CRLF lose the "\r" before the key and value are split.
        line.remove(u'\r');
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("version"))
            info.Version = value;
        else if (key == QLatin1String("url"))
            info.URL = value;
        else if (key == QLatin1String("downloadurl"))
            info.DownloadURL = value;
        else if (key == QLatin1String("date"))
            info.Date = value;
    }
    return info;
}

QString TAnnouncedVersion::Get() const {
    const QMutexLocker lock(&FLock);
    return FVersion;
}

void TAnnouncedVersion::Set(const QString& version) {
    const QMutexLocker lock(&FLock);
    FVersion = version;
}

TUpdateAnswer DecideUpdate(const QString& currentVersion, const TVersionInfo& server, bool manual,
                           TAnnouncedVersion& announced) {
    TUpdateAnswer answer = TUpdateAnswer::Nothing;
    // The running version is not older, which includes an empty server version. Only a manual
    // check says so.
    if (CompareVersions(currentVersion, server.Version) != -1) {
        if (manual)
            answer = TUpdateAnswer::NoUpdate;
    } else if (manual || CompareVersions(announced.Get(), server.Version) == -1) {
        answer = TUpdateAnswer::Offer;
    }
    // A manual check notes the version too, so the later automatic checks keep quiet about it.
    if (!server.Version.isEmpty())
        announced.Set(server.Version);
    return answer;
}

} // namespace av
