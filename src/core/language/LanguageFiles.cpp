/*
 * Reads language files as INI files and puts their message texts into a message table. A
 * TLanguages lists the candidate files and their display names when constructed, then reads the
 * stored choice from the settings file. SetCurrentLanguageFile and SaveLanguageChoice change that
 * choice and persist it. LoadChosenLanguageMessages builds such a list from the settings each time
 * it runs and loads the chosen file's Messages section into the shared table.
 */
#include "language/LanguageFiles.h"

#include "language/Lang.h"
#include "settings/CommonSettings.h"
#include "settings/IniFile32.h"
#include "settings/PathUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace av {

TLanguageEntries ReadLanguageSection(const QString& file, const QString& section) {
    if (!QFileInfo(file).isFile())
        return {};
    const TIniFile32 ini(file, false);
    const QStringList keys = ini.ReadSection(section);
    const QStringList values = ini.ReadSectionValues(section);
    TLanguageEntries entries;
    // Keys and values are paired by position; if one list is longer, its extra items are dropped.
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        entries.append({keys[i], values[i]});
    return entries;
}

QString LanguageNameOf(const QString& file) {
    if (!QFileInfo(file).isFile())
        return {};
    return TIniFile32(file, false)
        .ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QString());
}

QString DecodeLineBreaks(const QString& value, const QString& lineSeparator,
                         const QString& lineBreak) {
    // With no separator there is nothing to decode, so the value comes back unchanged.
    if (lineSeparator.isEmpty())
        return value;
    QString text = value;
    return text.replace(lineSeparator, lineBreak);
}

QStringList SplitItems(const QString& value, const QString& separator) {
    // Trace with an empty separator: "a; b ;" splits at ";" into "a", " b ", "". After trimming,
    // the empty tail is removed, giving "a", "b". An empty value gives no items, while an empty
    // item between two separators stays.
    QStringList items = value.split(separator.isEmpty() ? QStringLiteral(";") : separator);
    for (QString& item : items)
        item = item.trimmed();
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

void LoadLanguageMessages(const QString& file, const QString& messagesSection,
                          TMessageTable& table) {
    if (messagesSection.isEmpty())
        return;
    for (const auto& [key, value] : ReadLanguageSection(file, messagesSection))
        table.Set(key, DecodeLineBreaks(value, QStringLiteral(" ## "), QStringLiteral("\r\n")));
}

TLanguages::TLanguages(const QString& appFolder, const QString& languageFolder,
                       const QString& prefix, const QString& settingsFile)
    : FAppFolder(appFolder), FLanguageFolder(languageFolder), FPrefix(prefix),
      FSettingsFile(settingsFile) {
    ListLanguageFiles();
    LoadLanguageChoice();
}

void TLanguages::ListLanguageFiles() {
    const QDir folder(FLanguageFolder);
    QStringList files;
    // Hidden and system files count too. Sorting without regard to case keeps the order
    // independent of how the folder lists them.
    for (const QFileInfo& info : folder.entryInfoList({FPrefix + QStringLiteral("*.lng")},
                                                      QDir::Files | QDir::Hidden | QDir::System))
        files.append(info.absoluteFilePath());
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    FFiles.clear();
    FNames.clear();
    for (const QString& file : files) {
        const QString name = LanguageNameOf(file);
        if (name.isEmpty())
            continue;
        FFiles.append(file);
        FNames.append(name);
    }
}

void TLanguages::LoadLanguageChoice() {
    const QString stored =
        TIniFile32(FSettingsFile, false)
            .ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QString());
    FCurrent.clear();
    if (stored.isEmpty())
        return;
    const QString resolved = ResolvePath(FAppFolder, stored);
    if (QFileInfo(resolved).isFile())
        FCurrent = resolved;
}

void TLanguages::SaveLanguageChoice() const {
    TIniFile32 ini(FSettingsFile, true);
    ini.WriteString(QStringLiteral("Language"), QStringLiteral("Language"), FCurrent);
}

void LoadChosenLanguageMessages(const TSettings& settings) {
    // The table is not reset first, so texts already in it stay unless the chosen file sets the
    // same keys.
    const TLanguages languages(settings.AppFolder, settings.LanguageFolder,
                               QStringLiteral("Auravox"), settings.SettingsFile);
    if (!languages.CurrentLanguageFile().isEmpty())
        LoadLanguageMessages(languages.CurrentLanguageFile(), QStringLiteral("Messages"),
                             MessageTable());
}

} // namespace av
