#include "files/TextFiles.h"

#include "settings/PathUtils.h"

#include <QFile>
#include <QRegularExpression>

namespace av {

void AppendLines(const QStringList& lines, const QString& path, bool raiseErrors) {
    QByteArray data;
    for (const QString& line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    EnsureFolderOf(path);
    QFile file(path);
    // One write call for all lines, so an event's lines are never split by a short write.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(data) == data.size() &&
        file.flush())
        return;
    if (raiseErrors)
        throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

QStringList ReadTextLines(const QString& path) {
    return TryReadTextLines(path).value_or(QStringList());
}

std::optional<QStringList> TryReadTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) // a folder does not open either
        return std::nullopt;
    return SplitTextLines(file.readAll());
}

QStringList SplitTextLines(QByteArray data, TLineBreaks breaks) {
    // Editors on other systems like to put a byte order mark in front.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    if (data.isEmpty())
        return {};
    const QString text = QString::fromUtf8(data);
    QStringList lines;
    if (breaks == TLineBreaks::AnyOf) {
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
        lines = text.split(lineEnd);
    } else {
        lines = text.split(u'\n');
        for (QString& line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
    }
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString OneLineText(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // A lone CR or LF would still split the line.
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

} // namespace av
