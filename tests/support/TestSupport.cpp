#include "support/TestSupport.h"

#include "settings/CommonSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace avtest {

TTempFolder::TTempFolder() {
    if (!FDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TTempFolder::Path() const {
    return FDir.path() + u'/';
}

QString TTempFolder::Write(const QString& relative, const QByteArray& content) const {
    const QString path = Path() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray TTempFolder::Read(const QString& relative) const {
    QFile file(Path() + relative);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::unique_ptr<av::TSettings> MakeSettings(const TTempFolder& root) {
    root.Write(QStringLiteral("prog/Ini_Def/StartTimes.ini"), "06:00:00\r\n");
    root.Write(QStringLiteral("prog/Ini_Def/LogBlocks.ini"), "[LogBlocks]\r\n");
    av::TSettingsSources sources;
    sources.ExecutablePath = root.Path() + QStringLiteral("prog/auravox");
    sources.Arguments = {QStringLiteral("/Data=") + root.Path() + QStringLiteral("data")};
    sources.Title = QStringLiteral("Auravox");
    sources.CommonDataRoot = root.Path() + QStringLiteral("common");
    sources.Wait = [](int) {};
    return std::make_unique<av::TSettings>(sources);
}

} // namespace avtest
