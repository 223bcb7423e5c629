/*
 * Mounts a size-limited tmpfs, either on a fresh temporary folder or over an existing one, and can
 * fill it to exhaustion for full-disk tests. TPluggableDisk keeps such a disk at its own temporary
 * path and bind-mounts it onto a target folder, so unbinding and rebinding keeps the files. Each
 * object lazily detaches what it mounted when it is destroyed. When a mount fails, for example
 * without root, the errno text goes into the reason.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace avtest {

namespace {

const char* const FillerName = "filler";

} // namespace

TSmallDisk::TSmallDisk(int kilobytes) {
    // Without a folder there is nothing to mount on, and FMounted stays false.
    if (!FDir.isValid()) {
        FReason = QStringLiteral("no temporary folder");
        return;
    }
    FPath = FDir.path() + QLatin1Char('/');
    Mount(kilobytes);
}

TSmallDisk::TSmallDisk(const QString& folder, int kilobytes)
    : FPath(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) {
    // Files are read before mounting because the tmpfs hides the folder's own content. Only
    // top-level files are kept, hidden ones included, and subfolders are not copied.
    QMap<QString, QByteArray> files;
    const QDir dir(FPath);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files[name] = file.readAll();
    }
    Mount(kilobytes);
    // The loop stops at the first file that does not fit. The disk is detached again so the folder
    // shows its old content, and the reason names that file.
    for (auto it = files.cbegin(); FMounted && it != files.cend(); ++it) {
        QFile file(dir.filePath(it.key()));
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()) {
            FReason = QStringLiteral("the small disk cannot take ") + it.key();
            ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
            FMounted = false;
        }
    }
}

void TSmallDisk::Mount(int kilobytes) {
    // For example, 64 gives "size=64k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(FPath).constData(), "tmpfs", 0, options.constData()) ==
        0)
        FMounted = true;
    else
        FReason = QString::fromLocal8Bit(std::strerror(errno));
}

TSmallDisk::~TSmallDisk() {
    if (FMounted)
        ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
}

QString TSmallDisk::Path() const {
    return FPath;
}

bool TSmallDisk::Fill() {
    const QByteArray name = QFile::encodeName(Path() + QString::fromLatin1(FillerName));
    const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (handle < 0)
        return false;
    const QByteArray block(4096, 'f');
    bool full = false;
    // At most 2^20 outer rounds, so a disk that never reports ENOSPC cannot loop forever.
    for (int i = 0; i < 1 << 20 && !full; ++i) {
        // Down to single bytes, so that not even the rest of a page stays free.
        for (qsizetype size = block.size(); size > 0;) {
            const ssize_t written = ::write(handle, block.constData(), static_cast<size_t>(size));
            // Any successful write, even a partial one, starts a new full 4096-byte attempt.
            if (written >= 0)
                break;
            // Any other error also ends this attempt, and the outer loop tries again.
            if (errno != ENOSPC)
                break;
            if (size == 1) {
                full = true;
                break;
            }
            // Halving from 4096 reaches 1 after twelve steps, and ENOSPC at 1 byte counts as full.
            size /= 2;
        }
    }
    ::close(handle);
    return full;
}

void TSmallDisk::Unfill() {
    QFile::remove(Path() + QString::fromLatin1(FillerName));
}

TPluggableDisk::TPluggableDisk(const QString& folder, int kilobytes)
    : FDisk(kilobytes), FFolder(folder) {
    // The small disk is the backing store, so without it there is nothing to bind.
    if (!FDisk.Mounted()) {
        FReason = FDisk.Reason();
        return;
    }
    QDir().mkpath(folder);
    Plug();
}

TPluggableDisk::~TPluggableDisk() {
    Unplug();
}

bool TPluggableDisk::Plug() {
    // Plugging twice is a no-op.
    if (FPlugged)
        return true;
    if (::mount(QFile::encodeName(FDisk.Path()).constData(), QFile::encodeName(FFolder).constData(),
                nullptr, MS_BIND, nullptr) != 0) {
        FReason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    FPlugged = true;
    return true;
}

bool TPluggableDisk::Unplug() {
    if (!FPlugged)
        return true;
    // On failure FPlugged stays true, so a later Unplug can try again.
    if (::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH) != 0)
        return false;
    FPlugged = false;
    return true;
}

bool TPluggableDisk::SetReadOnly(bool readOnly) {
    // MS_REMOUNT with MS_BIND changes only this bind's flags, and leaving MS_RDONLY out makes it
    // writable again.
    const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
    return ::mount(nullptr, QFile::encodeName(FFolder).constData(), nullptr, flags, nullptr) == 0;
}

} // namespace avtest
