#include "files/OpenFileHolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace av {

namespace {

QString ProcessText(const QString& pid) {
    QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
    const QString name =
        comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
    return name.isEmpty() ? pid : pid + QStringLiteral(" (") + name + u')';
}

// The numeric entries of a /proc folder (processes, or a process's descriptors).
QStringList NumericEntries(const QByteArray& folder) {
    QStringList names;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr)
        return names; // another user's process: not readable
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        bool numeric = false;
        name.toLongLong(&numeric);
        if (numeric)
            names.append(QString::fromLatin1(name));
    }
    ::closedir(dir);
    return names;
}

// A process whose descriptors include the file (same device and inode).
std::optional<QString> FindInProc(const struct stat& target) {
    for (const QString& pid : NumericEntries("/proc")) {
        const QByteArray fdFolder = "/proc/" + pid.toLatin1() + "/fd/";
        for (const QString& fd : NumericEntries(fdFolder)) {
            struct stat st {};
            if (::stat((fdFolder + fd.toLatin1()).constData(), &st) == 0 &&
                st.st_dev == target.st_dev && st.st_ino == target.st_ino)
                return ProcessText(pid);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> FileHeldOpenBy(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat target {};
    const bool known = ::fstat(fd, &target) == 0;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (!known)
        return std::nullopt;
    // Our own descriptor is closed by now, so every one found belongs to someone else.
    if (std::optional<QString> holder = FindInProc(target))
        return holder;
    if (locked)
        return QStringLiteral("?");
    return std::nullopt;
}

void MarkFileInUse(int fd) {
    if (fd >= 0)
        ::flock(fd, LOCK_SH | LOCK_NB);
}

} // namespace av
