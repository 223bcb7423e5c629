#pragma once

#include <QString>
#include <QStringList>

namespace av {

class TIniFile32;
class TOptions;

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

    const QString& Section() const { return FSection; }

    // The text of a value as it is written to the file.
    static QString ValueText(const QVariant& value);

private:
    bool LoadOne(const TIniFile32& ini, const QString& key);

    TOptions& FOptions;
    QString FSection;
};

} // namespace av
