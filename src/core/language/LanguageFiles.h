#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace av {

class TMessageTable;

// One entry of a language file's section: a key and its value, in file order.
using TLanguageEntries = QList<std::pair<QString, QString>>;

// The entries of a section of a language file; nothing when the file does not exist.
TLanguageEntries ReadLanguageSection(const QString& file, const QString& section);
// The display name of a language file ([Language] Language); empty when it has none.
QString LanguageNameOf(const QString& file);

// " ## " (or another separator) becomes a line break.
QString DecodeLineBreaks(const QString& value, const QString& lineSeparator,
                         const QString& lineBreak);
// The items of a list value: split at the separator, each item trimmed; the text after the
// last separator counts only when it is not empty after trimming.
QStringList SplitItems(const QString& value, const QString& separator);

// Sets the texts of the file's message section in the table (new keys are added at the end);
// " ## " becomes CR LF. Nothing when the file does not exist.
void LoadLanguageMessages(const QString& file, const QString& messagesSection,
                          TMessageTable& table);

// The language files of the program and the user's choice among them.
class TLanguages {
public:
    // Lists the files prefix + "*.lng" directly in the language folder and reads the stored
    // choice, resolved against the program folder; a choice whose file is gone is no choice.
    TLanguages(const QString& appFolder, const QString& languageFolder, const QString& prefix,
               const QString& settingsFile);

    // Parallel lists, sorted by path without regard to case; a file without a name is left
    // out.
    const QStringList& LanguageFiles() const { return FFiles; }
    const QStringList& LanguageNames() const { return FNames; }

    // The chosen file's full path; empty for the built-in texts.
    const QString& CurrentLanguageFile() const { return FCurrent; }
    void SetCurrentLanguageFile(const QString& file) { FCurrent = file; }
    // Writes the choice to the settings file, [Language] Language.
    void SaveLanguageChoice() const;

private:
    void ListLanguageFiles();
    void LoadLanguageChoice();

    QString FAppFolder;
    QString FLanguageFolder;
    QString FPrefix;
    QString FSettingsFile;
    QStringList FFiles;
    QStringList FNames;
    QString FCurrent;
};

class TSettings;

// Reads the messages of the language file chosen in the settings into the program's table; the
// built-in texts stay when none is chosen.
void LoadChosenLanguageMessages(const TSettings& settings);

} // namespace av
