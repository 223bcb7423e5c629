#pragma once

#include <QString>
#include <QStringList>

namespace av {

// Replaces a schedule file with the lines, each ended by CR LF, in UTF-8. The folder is created
// when missing. False, with the old file left as it was, when the folder or file cannot be
// written.
bool SaveScheduleLines(const QString& path, const QStringList& lines);

} // namespace av
