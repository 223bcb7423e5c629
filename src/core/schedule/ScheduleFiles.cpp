#include "schedule/ScheduleFiles.h"

#include "files/DamagedCopy.h"
#include "files/FileReplacing.h"
#include "language/Lang.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace av {

namespace {

// Enough of a line to recognise it; a binary file's lines can be any length.
constexpr qsizetype ShownLineLength = 80;
// Lines reported one by one per load; the rest are counted.
constexpr qsizetype ReportedLines = 20;

// The line as the event log can hold it: control characters and bytes that were no UTF-8
// (binary damage) shown as "?".
QString Shown(const QString& line) {
    QString text = line.left(ShownLineLength);
    for (QChar& ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == 0x7F || c == 0xFFFD)
            ch = u'?';
    }
    return text;
}

} // namespace

QStringList TScheduleFileRead::Reports() const {
    QStringList texts;
    // A binary file has thousands of lines: the first ones tell what happened.
    const qsizetype shown = std::min<qsizetype>(Unreadable.size(), ReportedLines);
    for (const TUnreadableLine& line : Unreadable.first(shown))
        texts.append(LangFormat(QStringLiteral("ScheduleLineUnreadable"),
                                {FileName, QString::number(line.Number), Shown(line.Text)}) +
                     u' ' +
                     LangFormat(QStringLiteral("SettingsFileKept"), {DamagedCopyName(FileName)}));
    if (Unreadable.size() > shown)
        texts.append(LangFormat(QStringLiteral("ScheduleLinesMore"),
                                {QString::number(Unreadable.size() - shown), FileName}));
    return texts;
}

QStringList ReadScheduleLines(const QString& path, TScheduleFileRead& read) {
    read.FileName = path;
    read.Bytes.clear();
    read.Unreadable.clear();
    // Only a regular file: a folder under that name reads as empty.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    read.Bytes = file.readAll();
    return SplitTextLines(read.Bytes, TLineBreaks::AnyOf);
}

void WriteScheduleLines(const QString& path, const QStringList& lines, TScheduleFileRead* read) {
    if (read && read->Damaged())
        KeepDamagedOriginal(path, read->Bytes);
    const QByteArray data = TextFileBytes(lines);
    WriteFileReplacing(path, data);
    NoteOwnWrite(path, data);
    if (read) {
        read->Bytes = data;
        read->Unreadable.clear();
    }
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
