#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace av {

// What the file system ("drive") that holds a folder tells of itself.
struct TDriveInfo {
    QString Root;      // where it is mounted, as messages name the drive: "/", "/srv/records"
    QByteArray Device; // what tells two drives apart
    // Bytes free to this user and in all; nothing when the drive cannot be asked (a removed
    // disk, a share that went away).
    std::optional<qint64> Available;
    std::optional<qint64> Total;
};

// Asks the drive of a folder. The folder need not exist yet: its nearest existing parent is
// asked. Tests put their own in its place.
using TDriveQuery = std::function<TDriveInfo(const QString& folder)>;
TDriveInfo QueryDrive(const QString& folder);

// The reserve of MB (1048576 bytes) in bytes; a negative reserve counts as 0.
qint64 ReserveBytes(int reserveMb);
// Free bytes less the reserve (in MB of 1048576 bytes), never below 0.
qint64 FreeAfterReserve(qint64 available, int reserveMb);

} // namespace av
