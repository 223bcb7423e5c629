/*
 * Tells whether a folder still lies on the file system it was noted on by comparing device ids.
 * DeviceOf stats the nearest existing path. TFolderGuard keeps the noted ids under a mutex, and
 * Note must come before Check can report Unmounted. StateText maps each state to a language text.
 */
#include "storage/FolderGuard.h"

#include "language/Lang.h"
#include "settings/PathUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace av {

namespace {

QString Key(const QString& folder) {
    return QDir::cleanPath(folder);
}

} // namespace

bool DeviceOf(const QString& path, dev_t& device, QString* existing) {
    // An empty path is asked as "/". Each failed stat moves one level up, and the climb ends when
    // QFileInfo::path gives the same path back.
    QString at = QDir::cleanPath(path.isEmpty() ? QStringLiteral("/") : path);
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(at).constData(), &info) == 0) {
            device = info.st_dev;
            if (existing)
                *existing = at;
            return true;
        }
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return false;
        at = parent;
    }
}

void TFolderGuard::Note(const QString& folder) {
    // The folder is made first so that the noted id is its own file system's. If mkpath fails,
    // DeviceOf notes the id of the nearest existing parent instead.
    QDir().mkpath(folder);
    dev_t device = 0;
    if (!DeviceOf(folder, device))
        return;
    const QMutexLocker lock(&FLock);
    FDevices.insert(Key(folder), device);
}

TFolderGuard::TState TFolderGuard::Check(const QString& folder) const {
    dev_t device = 0;
    QString existing;
    if (!DeviceOf(folder, device, &existing))
        return TState::Missing;
    {
        const QMutexLocker lock(&FLock);
        const auto noted = FDevices.constFind(Key(folder));
        // A folder that was never noted is not compared. Only a different id for a noted folder
        // means Unmounted.
        if (noted != FDevices.cend() && *noted != device)
            return TState::Unmounted;
    }
    // When the folder is gone, existing is its nearest parent, and a writable parent on the noted
    // drive gives Ready because the folder can be made again.
    if (!QFileInfo(existing).isDir())
        return TState::Missing;
    // EROFS for a read-only mount; a folder we may not write to is just as useless.
    if (::access(QFile::encodeName(existing).constData(), W_OK | X_OK) != 0)
        return TState::ReadOnly;
    return TState::Ready;
}

QString TFolderGuard::StateText(TState state) {
    switch (state) {
    case TState::Ready:
        return {};
    case TState::Unmounted:
        return LangText(QStringLiteral("FolderUnmounted"));
    case TState::ReadOnly:
        return LangText(QStringLiteral("FolderReadOnly"));
    case TState::Missing:
        return LangText(QStringLiteral("FolderMissing"));
    }
    // Reached only with a value outside the enum.
    return {};
}

} // namespace av
