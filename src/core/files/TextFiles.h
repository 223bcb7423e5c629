#pragma once

#include "Errors.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace av {

// A file could not be read or written; the text names the file and the system's reason.
class EInOutError : public EAuravoxError {
public:
    using EAuravoxError::EAuravoxError;
};

// Appends the lines, each followed by CR LF, to a UTF-8 text file; the file and its folder are
// created when missing. A failure raises EInOutError when raiseErrors is set, else it is dropped.
void AppendLines(const QStringList& lines, const QString& path, bool raiseErrors);

// A text as one line of a line-based file: each line break (CR LF, CR or LF) becomes a blank.
QString OneLineText(const QString& text);

// The lines of a UTF-8 text file with LF or CR LF line ends; nothing when it cannot be read.
QStringList ReadTextLines(const QString& path);
// The same, but nothing when the file cannot be opened (missing, a folder, no access).
std::optional<QStringList> TryReadTextLines(const QString& path);

} // namespace av
