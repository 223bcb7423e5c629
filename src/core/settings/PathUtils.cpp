/*
 * Path helpers that treat "/" as the only separator and a trailing "/" as the mark of a folder.
 * ResolvePath builds on FolderOf and WithSlash, while EnsureFolderOf and DeleteFolderTree act on
 * the disk through Qt.
 */
#include "settings/PathUtils.h"

#include <QDir>
#include <QFileInfo>

namespace av {

QString WithSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // Example: "/srv/a/b.wav" gives "/srv/a/", and a path with no "/" gives an empty text.
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString ResolvePath(const QString& base, const QString& path) {
    if (path.startsWith(u'/') && path != QStringLiteral("/"))
        return path;
    const QString folder = FolderOf(base);
    if (path.isEmpty() || path == QStringLiteral("/"))
        return folder;
    // cleanPath folds "." and ".." and drops a trailing "/", so the slash is put back for folders:
    // base "/srv/x.ini" and path "rec/" give "/srv/rec/".
    QString resolved = QDir::cleanPath(folder + path);
    if (path.endsWith(u'/'))
        resolved = WithSlash(resolved);
    return resolved;
}

bool EnsureFolderOf(const QString& path) {
    if (path.isEmpty())
        return true;
    const QString folder = path.endsWith(u'/') || QFileInfo(path).isDir() ? path : FolderOf(path);
    if (folder.isEmpty())
        return true;
    // mkdir waits on a frozen file system even for a folder that is there; a look does not.
    if (QFileInfo(folder).isDir())
        return true;
    // The result of mkpath is ignored and the look below decides, so a folder that another process
    // made meanwhile still counts as success.
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

bool DeleteFolderTree(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        return false;
    dir.removeRecursively();
    return true;
}

} // namespace av
