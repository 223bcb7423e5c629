/*
 * Keeps damaged files as ".bad" copies unless their bytes match what this process last wrote
 * there. That content is remembered as a SHA-256 checksum per absolute path in OwnWrites, guarded
 * by OwnWritesLock.
 */
#include "files/DamagedCopy.h"

#include "files/FileReplacing.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace av {

namespace {

// Per file, a checksum of the content this process wrote last.
QMutex OwnWritesLock;
QHash<QString, QByteArray> OwnWrites;

QByteArray Checksum(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// Absolute paths let a relative and an absolute spelling of one file share an entry.
QString KeyOf(const QString& fileName) {
    return QFileInfo(fileName).absoluteFilePath();
}

bool IsOwnWrite(const QString& fileName, const QByteArray& data) {
    const QMutexLocker lock(&OwnWritesLock);
    const auto it = OwnWrites.constFind(KeyOf(fileName));
    return it != OwnWrites.constEnd() && *it == Checksum(data);
}

} // namespace

QString DamagedCopyName(const QString& fileName) {
    return fileName + QStringLiteral(".bad");
}

void KeepDamagedOriginal(const QString& fileName, const QByteArray& original) {
    if (!IsOwnWrite(fileName, original))
        WriteFileReplacing(DamagedCopyName(fileName), original);
}

void NoteOwnWrite(const QString& fileName, const QByteArray& data) {
    const QMutexLocker lock(&OwnWritesLock);
    // A later write replaces the checksum, so only the newest own content counts.
    OwnWrites.insert(KeyOf(fileName), Checksum(data));
}

} // namespace av
