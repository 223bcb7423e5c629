/*
 * Picks the path a finished record is stored under and reserves it in a process-wide set until the
 * TStoredPath is destroyed, so two finishings running at once never pick the same name. The
 * constructor tries the wanted path and then its numbered forms under one lock; the destructor
 * gives the reservation back.
 */
#include "finishing/StoredPath.h"

#include "journal/JournalRec.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace av {

namespace {

// Paths chosen by finishings still running: their files may not exist yet.
QMutex HeldLock;
QSet<QString> Held;

} // namespace

QString NumberedPath(const QString& path, int number) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot counts only inside the last name and not as its first character: "d/rec.wav" with 2
    // gives "d/rec-2.wav", while "a.b/name" gives "a.b/name-2" and "d/.x" gives "d/.x-2".
    const qsizetype at = dot > slash + 1 ? dot : path.size();
    return path.left(at) + u'-' + QString::number(number) + path.mid(at);
}

TStoredPath::TStoredPath(const QString& wanted) {
    QMutexLocker lock(&HeldLock);
    for (int number = 0;; ++number) {
        const QString path = number == 0 ? wanted : NumberedPath(wanted, number);
        const QString key = InfFileNameOf(path);
        // The loop has no upper bound and ends at the first free number.
        if (!Held.contains(key) && !QFileInfo::exists(path) && !QFileInfo::exists(key)) {
            FPath = path;
            FKey = key;
            Held.insert(key);
            return;
        }
    }
}

TStoredPath::~TStoredPath() {
    QMutexLocker lock(&HeldLock);
    Held.remove(FKey);
}

} // namespace av
