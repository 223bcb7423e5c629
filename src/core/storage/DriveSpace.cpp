/*
 * Tells what the drive holding a folder offers by climbing to the nearest existing path before
 * QStorageInfo asks it. It also turns the MB reserve into bytes for the free-space checks.
 */
#include "storage/DriveSpace.h"

#include "storage/FolderGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace av {

TDriveInfo QueryDrive(const QString& folder) {
    QString existing = QDir::cleanPath(folder);
    // Climbs one parent at a time. The loop stops when QFileInfo::path gives the same path back,
    // as it does for "/".
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QStorageInfo storage(existing.isEmpty() ? QStringLiteral("/") : existing);
    TDriveInfo info;
    info.Root = storage.rootPath();
    // The device id, not the file system's name: two tmpfs mounts are two drives.
    dev_t device = 0;
    info.Device = DeviceOf(existing, device) ? QByteArray::number(static_cast<quint64>(device))
                                             : storage.device();
    if (storage.isValid() && storage.isReady()) {
        info.Available = storage.bytesAvailable();
        info.Total = storage.bytesTotal();
        // A negative free count or an empty total is treated like a drive that did not answer, so
        // callers get nothing rather than a wrong figure.
        if (*info.Available < 0 || *info.Total <= 0) {
            info.Available.reset();
            info.Total.reset();
        }
    }
    if (info.Root.isEmpty())
        info.Root = existing;
    return info;
}

qint64 ReserveBytes(int reserveMb) {
    // The value is widened before multiplying because 4096 MB gives 4294967296, which is past the
    // range of int.
    return static_cast<qint64>(std::max(reserveMb, 0)) * 1048576;
}

qint64 FreeAfterReserve(qint64 available, int reserveMb) {
    return std::max<qint64>(available - ReserveBytes(reserveMb), 0);
}

} // namespace av
