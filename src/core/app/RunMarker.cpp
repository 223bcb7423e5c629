#include "app/RunMarker.h"

#include "files/FileOperations.h"
#include "files/FileReplacing.h"
#include "files/TextFiles.h"
#include "time/LocaleFormat.h"

#include <QFileInfo>

namespace av {

std::optional<QString> TRunMarker::Unfinished() const {
    if (!QFileInfo(FPath).isFile())
        return std::nullopt;
    const QStringList lines = ReadTextLines(FPath);
    return lines.isEmpty() ? QString() : lines.first().trimmed().left(100);
}

void TRunMarker::Begin(TDateTime start) const {
    try {
        WriteLinesReplacing(FPath, {ShortDateText(start) + u' ' + LongTimeText(start)});
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void TRunMarker::End() const {
    DeleteFileIfExists(FPath);
}

} // namespace av
