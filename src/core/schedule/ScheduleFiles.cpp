#include "schedule/ScheduleFiles.h"

#include "settings/PathUtils.h"

#include <QSaveFile>

namespace av {

bool SaveScheduleLines(const QString& path, const QStringList& lines) {
    if (!EnsureFolderOf(path))
        return false;
    QByteArray data;
    for (const QString& line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    // Written aside and renamed, so a crash mid-write cannot empty the schedule.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace av
