#include "schedule/ScheduleFiles.h"

#include "files/FileReplacing.h"

namespace av {

void WriteScheduleLines(const QString& path, const QStringList& lines) {
    WriteLinesReplacing(path, lines);
}

bool SaveScheduleLines(const QString& path, const QStringList& lines) {
    try {
        WriteScheduleLines(path, lines);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

} // namespace av
