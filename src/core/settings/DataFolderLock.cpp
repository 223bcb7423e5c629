#include "settings/DataFolderLock.h"

#include "language/Lang.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace av {

namespace {

QString ProgramName() {
    if (QCoreApplication::instance() == nullptr)
        return {};
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QByteArray ReadAll(int fd) {
    QByteArray content;
    char buffer[512];
    off_t offset = 0;
    while (content.size() < 4096) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got <= 0)
            break;
        content.append(buffer, got);
        offset += got;
    }
    return content;
}

// "pid\nhost\nprogram\n"; nothing when the first line is no pid.
std::optional<TLockHolder> ParseHolder(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return TLockHolder{pid, QString::fromUtf8(lines.value(1).trimmed()),
                       QString::fromUtf8(lines.value(2).trimmed())};
}

} // namespace

QString DataFolderInUseText(const QString& folder, const TLockHolder& holder) {
    return LangFormat(QStringLiteral("DataFolderInUse"),
                      {folder, holder.Pid > 0 ? QString::number(holder.Pid) : QStringLiteral("?"),
                       holder.Host.isEmpty() ? QStringLiteral("?") : holder.Host});
}

QString TDataFolderLock::FileOf(const QString& dataFolder) {
    return dataFolder + QStringLiteral("Ini/Auravox.lock");
}

TDataFolderLock::TDataFolderLock(const QString& dataFolder) {
    const QString file = FileOf(dataFolder);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray path = QFile::encodeName(file);
    // Close-on-exec: an encoder the recorder starts must not keep the folder locked after the
    // recorder has gone.
    FFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (FFd < 0 || ::fcntl(FFd, F_SETLK, &whole) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES) {
            const TLockHolder holder = ParseHolder(ReadAll(FFd)).value_or(TLockHolder{});
            ::close(FFd);
            FFd = -1;
            throw EDataFolderInUse(DataFolderInUseText(dataFolder, holder), dataFolder, holder);
        }
        // A folder that cannot be written or a file system without locks (some network and
        // FUSE mounts): recording matters more than the guard, so the run goes on and says so.
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
        std::fprintf(
            stderr, "auravox: %s\n",
            qUtf8Printable(LangFormat(QStringLiteral("DataFolderLockFailed"),
                                      {file, QString::fromLocal8Bit(std::strerror(error))})));
        return;
    }
    // The lock is ours: whoever the file still names has ended (the kernel lets go of a dead
    // process's lock), so it is taken over.
    const std::optional<TLockHolder> previous = ParseHolder(ReadAll(FFd));
    if (previous && previous->Pid != QCoreApplication::applicationPid())
        FTakenOver = previous;
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n' + ProgramName().toUtf8() +
                              '\n';
    if (::ftruncate(FFd, 0) != 0 || ::pwrite(FFd, holder.constData(), holder.size(), 0) < 0)
        std::fprintf(stderr, "auravox: %s: %s\n", qUtf8Printable(file), std::strerror(errno));
}

TDataFolderLock::~TDataFolderLock() {
    // The file stays: removing it would let a process that opened it before the removal lock a
    // name that no longer exists while a third makes a new one.
    if (FFd >= 0)
        ::close(FFd);
}

} // namespace av
