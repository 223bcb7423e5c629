#pragma once

#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace av {
class TSettings;
}

namespace avtest {

// Sets Qt's default locale for the lifetime of the object.
class TLocaleGuard {
public:
    explicit TLocaleGuard(const QLocale& locale) : FPrevious(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~TLocaleGuard() { QLocale::setDefault(FPrevious); }
    TLocaleGuard(const TLocaleGuard&) = delete;
    TLocaleGuard& operator=(const TLocaleGuard&) = delete;

private:
    QLocale FPrevious;
};

// A temporary folder whose Path() ends with "/".
class TTempFolder {
public:
    TTempFolder();
    QString Path() const;
    // Writes a file below the folder (parents created) and returns its path.
    QString Write(const QString& relative, const QByteArray& content) const;
    QByteArray Read(const QString& relative) const;

private:
    QTemporaryDir FDir;
};

// Settings whose program folder and data folder lie in the given temporary folder
// ("prog/" with an Ini_Def/ of default files, data in "data/"), so no test touches the home.
std::unique_ptr<av::TSettings> MakeSettings(const TTempFolder& root);

} // namespace avtest
