#include "app/RunMarker.h"

#include "files/FileOperations.h"
#include "files/FileReplacing.h"
#include "files/TextFiles.h"
#include "time/LocaleFormat.h"

#include <QFileInfo>

namespace av {

namespace {

// The marker's only line after a close in order that left records unfinished.
const QString FinishingCutOffLine = QStringLiteral("closed; finishing cut off");

} // namespace

std::optional<QString> TRunMarker::Unfinished() const {
    if (!QFileInfo(FPath).isFile() || EndedWithFinishingCutOff())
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

bool TRunMarker::EndedWithFinishingCutOff() const {
    if (!QFileInfo(FPath).isFile())
        return false;
    const QStringList lines = ReadTextLines(FPath);
    return !lines.isEmpty() && lines.first() == FinishingCutOffLine;
}

void TRunMarker::End(bool finishingCutOff) const {
    if (!finishingCutOff) {
        DeleteFileIfExists(FPath);
        return;
    }
    try {
        WriteLinesReplacing(FPath, {FinishingCutOffLine});
    } catch (const std::exception& e) {
        // Without the note the next start takes the records left for a crash's.
        qWarning("%s", e.what());
    }
}

} // namespace av
