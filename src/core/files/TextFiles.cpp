#include "files/TextFiles.h"

#include "settings/PathUtils.h"

#include <QFile>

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
    QByteArray data = file.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringList lines = QString::fromUtf8(data).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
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
