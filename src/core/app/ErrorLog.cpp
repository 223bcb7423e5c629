/*
 * Appends one entry to the crash log: a bracketed timestamp, the message and each details line,
 * with file write failures only warned about.
 */
#include "app/ErrorLog.h"

#include "files/TextFiles.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"

namespace av {

void AppendErrorLog(const QString& path, const QString& message, const QString& details) {
    QStringList lines;
    lines << QStringLiteral("[%1]").arg(
                 FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), Clock().Now()))
          << message;
    if (!details.isEmpty())
        lines << details.split(u'\n');
    // The empty last line leaves a blank line between entries.
    lines << QString();
    try {
        AppendLines(lines, path, true);
    } catch (const EInOutError& e) {
        qWarning("%s", e.what());
    }
}

} // namespace av
