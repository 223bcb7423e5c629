#pragma once

#include <QString>
#include <QStringList>

namespace av {

// Replaces a schedule file with the lines, each ended by CR LF, in UTF-8. The folder is created
// when missing. Written through WriteFileReplacing: when the file cannot be written (a full
// disk) the old file stays as it was and EInOutError names the file and the system's reason.
void WriteScheduleLines(const QString& path, const QStringList& lines);
// The same; false instead of the error.
bool SaveScheduleLines(const QString& path, const QStringList& lines);

} // namespace av
