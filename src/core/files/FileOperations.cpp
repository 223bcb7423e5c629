/*
 * Copies, moves, links, deletes and waits for files, and prunes empty folders, using
 * TReplacingFile so that a target is only ever replaced by complete content. MoveFileReplacing
 * tries rename first and falls back to CopyFileReplacing plus deleting the source. LinkOrCopyFile
 * likewise falls back to the copy when a hard link fails.
 */
#include "files/FileOperations.h"

#include "files/FileReplacing.h"
#include "language/Lang.h"
#include "settings/PathUtils.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace av {

void CopyFileReplacing(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EInOutError(LangFormat(QStringLiteral("FileReadError"), {source, in.errorString()}));
    TReplacingFile out(target);
    // Reading in 1 MiB pieces means no buffer the size of the file is needed; an empty source
    // commits an empty target.
    constexpr qint64 chunkSize = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(chunkSize);
        // A throw here leaves Commit uncalled, so TReplacingFile's destructor discards the
        // temporary file and the target keeps its old content.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw EInOutError(
                LangFormat(QStringLiteral("FileReadError"), {source, in.errorString()}));
        out.Write(chunk);
    }
    out.Commit();
}

bool DeleteFileIfExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    QFile::remove(path);
    return !QFileInfo::exists(path);
}

bool MoveFileReplacing(const QString& source, const QString& target, QString* failure) {
    const QFileInfo from(source);
    if (target.isEmpty() || !from.isFile())
        return false;
    // The same file by another spelling: copying it onto itself and deleting the source
    // would lose it. Letter case counts, as it does for Linux file names.
    const QFileInfo to(target);
    if (to.exists() && to.canonicalFilePath() == from.canonicalFilePath())
        return false;
    if (!EnsureFolderOf(target))
        return false;
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    // rename() replaces an existing target in one step.
    if (std::rename(sourceName.constData(), targetName.constData()) == 0)
        return QFileInfo(target).isFile();
    // errno is read right after rename so that no later call can change it. EXDEV means the paths
    // lie on different file systems, the one case handled by copying.
    if (errno != EXDEV) {
        if (failure)
            *failure =
                LangFormat(QStringLiteral("FileWriteError"), {target, qt_error_string(errno)});
        return false;
    }
    try {
        CopyFileReplacing(source, target);
    } catch (const EInOutError& e) {
        if (failure)
            *failure = e.Message();
        return false;
    }
    if (!QFile::remove(source)) {
        // A source that stays would be stored a second time; keep only the original.
        QFile::remove(target);
        return false;
    }
    return QFileInfo(target).isFile();
}

bool LinkOrCopyFile(const QString& source, const QString& target, QString* failure) {
    if (!EnsureFolderOf(target)) {
        if (failure)
            *failure =
                LangFormat(QStringLiteral("FileWriteError"), {target, qt_error_string(errno)});
        return false;
    }
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    ::unlink(targetName.constData());
    if (::link(sourceName.constData(), targetName.constData()) == 0)
        return true;
    try {
        CopyFileReplacing(source, target);
    } catch (const EInOutError& e) {
        if (failure)
            *failure = e.Message();
        return false;
    }
    return true;
}

bool WaitForFile(const QString& path, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    do {
        // The sleep comes before the check, so even an existing file costs 100 ms; with the
        // default 60 s limit that is about 600 checks.
        QThread::msleep(100);
        if (QFileInfo(path).isFile())
            return true;
    } while (!deadline.hasExpired());
    return false;
}

namespace {

// True when the folder is empty now (its empty subfolders removed first).
bool RemoveEmptySubfolders(const QString& folder) {
    QDir dir(folder);
    bool empty = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is kept like a file and never followed.
        if (entry.isDir() && !entry.isSymLink()) {
            // A subfolder is removed only when everything under it was removed; one that rmdir
            // cannot remove makes its parent count as not empty.
            if (RemoveEmptySubfolders(entry.absoluteFilePath()) && dir.rmdir(entry.fileName()))
                continue;
        }
        empty = false;
    }
    return empty;
}

} // namespace

void RemoveEmptyFolders(const QString& folder) {
    // An empty path is skipped because QDir treats it as the current folder.
    if (!folder.isEmpty())
        RemoveEmptySubfolders(folder);
}

} // namespace av
