#pragma once

#include <QString>
#include <QStringList>

namespace av {

class TIniFile32;
class TOptions;

// What loading found wrong with the settings file. Nothing of it stops the load: the values that
// could be read are used, the others keep their defaults, and the operator is told.
struct TSettingsDamage {
    QStringList UnreadableKeys;    // present, but their text is no value of the option
    qsizetype UnreadableLines = 0; // see TIniFile32::UnreadableLines
    bool LastLineCut = false;      // no line break at the end: the file may be cut short

    bool IsEmpty() const {
        return UnreadableKeys.isEmpty() && UnreadableLines == 0 && !LastLineCut;
    }
    // The file's findings of the INI level (lines, cut end).
    void CheckLines(const TIniFile32& ini);
    // "SettingsFileDamaged" naming the file and the findings.
    QString Text(const QString& file) const;
};

// Stores the options in the settings file under "control_property" keys and restores them in
// the options table's order, so that a later property (the format after the encoder) sees the
// earlier ones. Values: whole numbers as decimal text, yes/no as "True"/"False", fractions
// with ".", texts as they are.
class TFormStorage {
public:
    TFormStorage(TOptions& options, QString section)
        : FOptions(options), FSection(std::move(section)) {}

    void Save(TIniFile32& ini) const;
    // Restores every stored property and value whose text can be read; a missing or unreadable
    // key leaves the option as it is. Returns the keys that were present but unreadable.
    QStringList Load(const TIniFile32& ini);
    // The present keys whose text is no value of their option, without loading anything.
    QStringList UnreadableKeys(const TIniFile32& ini) const;

    const QString& Section() const { return FSection; }

    // The text of a value as it is written to the file.
    static QString ValueText(const QVariant& value);

private:
    bool LoadOne(const TIniFile32& ini, const QString& key);

    TOptions& FOptions;
    QString FSection;
};

} // namespace av
