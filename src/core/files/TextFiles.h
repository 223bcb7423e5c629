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
// Which bytes end a line of a text file.
enum class TLineBreaks {
    CrLfOrLf, // CR LF or LF; a lone CR stays in the line (the program's own files)
    AnyOf,    // CR LF, LF or a lone CR (files written by hand on any system)
};

// The lines of a text file's bytes, read as UTF-8 (invalid bytes become U+FFFD, so a damaged
// file still loads) without a leading byte order mark. A final line break closes the last line
// and opens no further one.
QStringList SplitTextLines(QByteArray data, TLineBreaks breaks = TLineBreaks::CrLfOrLf);

QStringList ReadTextLines(const QString& path);
// The same, but nothing when the file cannot be opened (missing, a folder, no access).
std::optional<QStringList> TryReadTextLines(const QString& path);

} // namespace av
