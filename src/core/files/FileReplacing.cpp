#include "files/FileReplacing.h"

#include "language/Lang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace av {

namespace {

QMutex InjectionLock;
int InjectedError = 0;
std::function<bool(const QString&)> InjectionFilter;

int InjectedErrorFor(const QString& path) {
    const QMutexLocker lock(&InjectionLock);
    if (InjectedError == 0 || (InjectionFilter && !InjectionFilter(path)))
        return 0;
    return InjectedError;
}

// A link is followed, so that the file it names is replaced and the link stays.
QString TargetOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// Makes the rename itself survive a power failure; the new content is in place already, so a
// failure here is not reported.
void SyncFolderOf(const QByteArray& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
}

} // namespace

TReplacingFile::TReplacingFile(const QString& path) : FPath(path) {
    const QString target = TargetOf(path);
    FTarget = QFile::encodeName(target);
    // A folder that cannot be made shows up below as the reason the file cannot be opened.
    QDir().mkpath(QFileInfo(target).absolutePath());
    for (int attempt = 0;; ++attempt) {
        FTempName =
            FTarget + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // 0666 less the umask, as a new file would get.
        FHandle = ::open(FTempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FHandle >= 0)
            break;
        if (errno != EEXIST || attempt >= 100) {
            FTempName.clear();
            Fail(errno);
        }
    }
    struct stat old {};
    if (::stat(FTarget.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(FHandle, old.st_mode & 07777);
}

TReplacingFile::~TReplacingFile() {
    Discard();
}

void TReplacingFile::Discard() {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
    if (!FTempName.isEmpty()) {
        ::unlink(FTempName.constData());
        FTempName.clear();
    }
}

void TReplacingFile::Fail(int error) {
    Discard();
    throw EInOutError(
        LangFormat(QStringLiteral("FileWriteError"), {FPath, qt_error_string(error)}));
}

void TReplacingFile::Write(const char* data, qint64 size) {
    if (FHandle < 0)
        Fail(EBADF);
    if (const int injected = InjectedErrorFor(FPath))
        Fail(injected);
    while (size > 0) {
        const ssize_t written = ::write(FHandle, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        // A short write is followed by another; a full disk then answers with its error.
        data += written;
        size -= written;
    }
}

void TReplacingFile::Commit() {
    if (FHandle < 0)
        Fail(EBADF);
    // Some file systems report a full disk only when the data reach it.
    if (::fsync(FHandle) != 0)
        Fail(errno);
    const int handle = FHandle;
    FHandle = -1;
    if (::close(handle) != 0 && errno != EINTR)
        Fail(errno);
    if (std::rename(FTempName.constData(), FTarget.constData()) != 0)
        Fail(errno);
    FTempName.clear();
    SyncFolderOf(FTarget);
}

void WriteFileReplacing(const QString& path, const QByteArray& data) {
    TReplacingFile file(path);
    file.Write(data);
    file.Commit();
}

QByteArray TextFileBytes(const QStringList& lines) {
    QByteArray data;
    for (const QString& line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    return data;
}

QString UnfinishedPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype at = dot > slash + 1 ? dot : path.size();
    return path.left(at) + QStringLiteral(".part") + path.mid(at);
}

bool IsUnfinishedFileName(const QString& name) {
    // "name.part.ext" and "name.part"; "name.ext.XXXX.tmp".
    static const QRegularExpression unfinished(
        QStringLiteral("(\\.part(\\.[^.]*)?|\\.[^.]+\\.[0-9a-z]+\\.tmp)$"));
    return unfinished.match(name).hasMatch();
}

void WriteLinesReplacing(const QString& path, const QStringList& lines) {
    WriteFileReplacing(path, TextFileBytes(lines));
}

TWriteFailureInjection::TWriteFailureInjection(int error,
                                               std::function<bool(const QString&)> accepts) {
    const QMutexLocker lock(&InjectionLock);
    InjectedError = error;
    InjectionFilter = std::move(accepts);
}

TWriteFailureInjection::~TWriteFailureInjection() {
    const QMutexLocker lock(&InjectionLock);
    InjectedError = 0;
    InjectionFilter = nullptr;
}

} // namespace av
