/*
 * Splits command templates into arguments, fills their [Source], [Dest] and [Param] placeholders,
 * and renders a command line for display; the Quoted flag lets a caller tell a quoted placeholder
 * from a bare one.
 */
#include "encoders/CommandTemplate.h"

namespace av {

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

} // namespace

QList<TTemplateArgument> SplitTemplate(const QString& text) {
    QList<TTemplateArgument> result;
    TTemplateArgument current;
    bool inArgument = false;
    bool inQuotes = false;
    for (const QChar c : text) {
        // A quote toggles quoting and starts an argument even if nothing follows, so "" yields one
        // empty argument.
        if (c == u'"') {
            inQuotes = !inQuotes;
            inArgument = true;
            current.Quoted = true;
        } else if (!inQuotes && IsBlank(c)) {
            if (inArgument)
                result.append(std::exchange(current, {}));
            inArgument = false;
        } else {
            current.Text += c;
            inArgument = true;
        }
    }
    if (inArgument)
        result.append(current);
    return result;
}

QStringList SplitArguments(const QString& text) {
    QStringList result;
    for (const TTemplateArgument& argument : SplitTemplate(text))
        result.append(argument.Text);
    return result;
}

QString FillArgument(const QString& argument, const QString& source, const QString& dest,
                     const QString& param) {
    static const QString sourceKey = QStringLiteral("[Source]");
    static const QString destKey = QStringLiteral("[Dest]");
    static const QString paramKey = QStringLiteral("[Param]");
    QString out;
    qsizetype i = 0;
    while (i < argument.size()) {
        const QStringView rest = QStringView(argument).mid(i);
        if (rest.startsWith(sourceKey)) {
            out += source;
            i += sourceKey.size();
        } else if (rest.startsWith(destKey)) {
            out += dest;
            i += destKey.size();
        } else if (rest.startsWith(paramKey)) {
            out += param;
            i += paramKey.size();
        } else {
            // Characters that start no placeholder are copied one at a time, so "[Sourc" or
            // "[source]" stays literal.
            out += argument[i];
            ++i;
        }
    }
    return out;
}

QString CommandLineText(const QString& program, const QStringList& arguments) {
    QStringList parts;
    for (const QString& part : QStringList{program} + arguments) {
        // Parts holding a quote are wrapped too, while the quote inside stays as it is.
        const bool needsQuotes =
            part.isEmpty() || part.contains(u' ') || part.contains(u'\t') || part.contains(u'"');
        parts.append(needsQuotes ? u'"' + part + u'"' : part);
    }
    return parts.join(u' ');
}

} // namespace av
