/*
 * Creates the temporary program folder's Ini_Def/ on construction and builds settings sources that
 * point at the temporary program and data folders. Helpers add the shipped encoder list and write
 * a settings file.
 */
#include "support/ProgramFolders.h"

#include <QDir>
#include <QFile>

namespace avtest {

TProgramFolders::TProgramFolders() {
    QDir().mkpath(Program.Path() + QStringLiteral("Ini_Def"));
}

av::TSettingsSources TProgramFolders::Sources() const {
    av::TSettingsSources sources;
    sources.ExecutablePath = Program.Path() + QStringLiteral("auravox");
    sources.Title = QStringLiteral("Auravox");
    sources.CommonDataRoot = Data.Path();
    sources.Wait = [](int) {};
    return sources;
}

bool TProgramFolders::AddShippedEncoders() const {
    // Short-circuits, so nothing is copied when Encoders/ cannot be made; QFile::copy also fails
    // when the target already exists.
    return QDir().mkpath(Program.Path() + QStringLiteral("Encoders")) &&
           QFile::copy(QStringLiteral(AURAVOX_TEST_RESOURCES "/Encoders/Encoders.ini"),
                       Program.Path() + QStringLiteral("Encoders/Encoders.ini"));
}

bool TProgramFolders::WriteIni(const av::TSettings& settings, const QString& name,
                               const QByteArray& content) {
    // The settings folder may not exist yet.
    QDir().mkpath(settings.IniFolder);
    QFile file(settings.IniFolder + name);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace avtest
