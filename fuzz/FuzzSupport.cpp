/*
 * Helpers shared by the fuzz targets: a private temporary folder that inputs are written into and
 * read back from, settings built over a program tree inside it, and a locale chosen by the input's
 * first byte. The folder is made on the first call to Folder(), which also installs the message
 * handler that silences Qt's non-fatal messages. Failed checks print and abort, so the fuzzer
 * records them as crashes. The seed writers prepend the locale byte that SplitLocale strips again.
 */
#include "FuzzSupport.h"

#include "settings/CommonSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace avfuzz {

namespace {

// Qt's warnings about unreadable input would flood the fuzzer's output and slow it down.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Fatal messages still print and abort; every other message is dropped.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

struct TFolder {
    TFolder() {
        qInstallMessageHandler(Quiet);
        // The XXXXXX is replaced to give a unique name; Path ends in '/', so the helpers just
        // append relative names.
        Dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                              QStringLiteral("/auravox-fuzz-XXXXXX"));
        if (!Dir->isValid())
            Fail("a private temporary folder can be made", Dir->errorString());
        Path = Dir->path() + u'/';
    }
    std::unique_ptr<QTemporaryDir> Dir;
    QString Path;
};

TFolder& TheFolder() {
    // Constructed on the first call only; QTemporaryDir removes the folder when it is destroyed at
    // exit.
    static TFolder folder;
    return folder;
}

// LocaleOf indexes this list modulo its ten entries, so byte 13 gives index 3, Assamese.
const QList<QLocale>& Locales() {
    static const QList<QLocale> locales = {
        QLocale(QLocale::Russian, QLocale::Russia),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Assamese, QLocale::India),
        QLocale(QLocale::Chakma, QLocale::Bangladesh),
        QLocale(QLocale::Fulah, QLocale::AdlamScript, QLocale::BurkinaFaso),
        QLocale(QLocale::Fulah, QLocale::AdlamScript, QLocale::Gambia),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale::c(),
    };
    return locales;
}

} // namespace

const QString& Folder() {
    return TheFolder().Path;
}

QString WriteFile(const QString& relative, const QByteArray& bytes) {
    // Parent folders are created and an existing file is truncated.
    const QString path = Folder() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file can be written",
          path);
    Check(file.write(bytes) == bytes.size(), "the input file can be written", path);
    return path;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empties the folder but keeps it; a symbolic link to a folder is removed as a link, not followed.
void ClearFolder() {
    QDir dir(Folder());
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

// Each root gets its own prog, data and common trees; both ini files exist before TSettings is
// built.
std::unique_ptr<av::TSettings> MakeSettings(const QString& root) {
    const QString base = Folder() + root + u'/';
    WriteFile(root + QStringLiteral("/prog/Ini_Def/StartTimes.ini"), "06:00:00\r\n");
    WriteFile(root + QStringLiteral("/prog/Ini_Def/LogBlocks.ini"), "[LogBlocks]\r\n");
    av::TSettingsSources sources;
    sources.ExecutablePath = base + QStringLiteral("prog/auravox");
    sources.Arguments = {QStringLiteral("/Data=") + base + QStringLiteral("data")};
    sources.Title = QStringLiteral("Auravox");
    sources.CommonDataRoot = base + QStringLiteral("common");
    sources.Wait = [](int) {};
    return std::make_unique<av::TSettings>(sources);
}

void Fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "Check failed: %s\n%s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QLocale LocaleOf(uint8_t choice) {
    return Locales()[choice % Locales().size()];
}

int LocaleCount() {
    return static_cast<int>(Locales().size());
}

// The first byte picks the locale and the rest is the payload: an empty input gives locale index 0
// and no payload, and a one-byte input gives an empty payload.
TInput SplitLocale(const uint8_t* data, size_t size) {
    if (size == 0)
        return {LocaleOf(0), QByteArray()};
    return {LocaleOf(data[0]),
            QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))};
}

void WriteSeed(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the seed can be written", name);
    Check(file.write(bytes) == bytes.size(), "the seed can be written", name);
}

void WriteSeed(const QString& folder, const QString& name, uint8_t locale,
               const QByteArray& bytes) {
    // Prepends the locale byte, so SplitLocale gives back the same locale and bytes.
    WriteSeed(folder, name, QByteArray(1, static_cast<char>(locale)) + bytes);
}

} // namespace avfuzz
