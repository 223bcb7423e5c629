/*
 * Builds an encoder's argument list and locates its program and output file; a bare [Param]
 * expands into several split arguments, while a quoted one is filled as a single argument.
 */
#include "encoders/Encoder.h"

#include "encoders/CommandTemplate.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace av {

QStringList TEncoder::BuildParams(const QString& source, const QString& dest,
                                  const QString& param) const {
    QStringList arguments;
    for (const TTemplateArgument& argument : SplitTemplate(ParamOrder)) {
        if (!argument.Quoted && argument.Text == QStringLiteral("[Param]"))
            arguments += SplitArguments(param);
        else
            arguments.append(FillArgument(argument.Text, source, dest, param));
    }
    return arguments;
}

QString TEncoder::ProgramPath() const {
    const QString local = Folder + FileName;
    // A program file in Folder wins, and an empty name or one with a slash is never searched on
    // PATH; a failed search still returns the local path, so ProgramExists reports false.
    if (QFileInfo(local).isFile() || FileName.isEmpty() || FileName.contains(u'/'))
        return local;
    const QString found = QStandardPaths::findExecutable(FileName);
    return found.isEmpty() ? local : found;
}

bool TEncoder::ProgramExists() const {
    return QFileInfo(ProgramPath()).isFile();
}

QString TEncoder::OutputPath(const QString& destFolder, const QString& wavFile) const {
    // completeBaseName drops only the last suffix: "take.1.wav" gives "take.1" plus Extension.
    return destFolder + QFileInfo(wavFile).completeBaseName() + Extension;
}

QString NormalizeExtension(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty() || value == QStringLiteral(".") || value.contains(u'/'))
        return QString::fromUtf16(DefaultEncoderExtension);
    return value.startsWith(u'.') ? value : u'.' + value;
}

} // namespace av
