/*
 * Writes the options to one section of the settings file as text and reads them back, checking
 * each text against its option's type. Save and Load both walk TOptions::Properties() and then
 * StoredValueNames(). ParseAs turns a text into a value of the field's type or rejects it, and
 * TOptions::SetValue applies it. UnreadableKeys runs the same check without changing anything, and
 * TSettingsDamage joins those keys with the INI-level findings into one message.
 */
#include "options/FormStorage.h"

#include "language/Lang.h"
#include "options/Options.h"
#include "settings/IniFile32.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace av {

namespace {

// Bytes that were not UTF-8 (read as U+FFFD) or control characters: a damaged text that
// must not become a folder name.
bool IsText(const QString& text) {
    return std::none_of(text.cbegin(), text.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return c == 0xFFFD || (c < 0x20 && c != u'\t') || c == 0x7F;
    });
}

std::optional<QVariant> ParseAs(QMetaType type, const QString& text) {
    switch (type.id()) {
    case QMetaType::Bool:
        // Case is ignored, so "true" and "TRUE" pass; "1" or "yes" is rejected.
        if (text.compare(u"True", Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (text.compare(u"False", Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    case QMetaType::Int: {
        bool ok = false;
        const int whole = text.toInt(&ok);
        if (ok)
            return QVariant(whole);
        // A number field may have been stored with a fraction.
        const double number = QLocale::c().toDouble(text, &ok);
        if (ok && std::isfinite(number) && std::fabs(number) < std::numeric_limits<int>::max())
            return QVariant(static_cast<int>(std::lround(number)));
        return std::nullopt;
    }
    case QMetaType::Double: {
        bool ok = false;
        const double number = QLocale::c().toDouble(text, &ok);
        if (ok && std::isfinite(number))
            return QVariant(number);
        return std::nullopt;
    }
    case QMetaType::QString:
        if (!IsText(text))
            return std::nullopt;
        return QVariant(text);
    default:
        // Any other type is rejected, including the invalid type that TypeOf returns for an
        // unknown key.
        return std::nullopt;
    }
}

} // namespace

void TSettingsDamage::CheckLines(const TIniFile32& ini) {
    UnreadableLines = ini.UnreadableLines().size();
    LastLineCut = ini.LastLineCut();
}

QString TSettingsDamage::Text(const QString& file) const {
    QStringList findings;
    if (!UnreadableKeys.isEmpty())
        findings.append(LangFormat(QStringLiteral("SettingsUnreadableKeys"),
                                   {UnreadableKeys.join(QStringLiteral(", "))}));
    if (UnreadableLines > 0)
        findings.append(LangFormat(QStringLiteral("SettingsUnreadableLines"),
                                   {QString::number(UnreadableLines)}));
    if (LastLineCut)
        findings.append(LangText(QStringLiteral("SettingsFileCut")));
    return LangFormat(QStringLiteral("SettingsFileDamaged"),
                      {file, findings.join(QStringLiteral("; "))});
}

QString TFormStorage::ValueText(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // Writes the shortest text that reads back to the same double. For example, -42.0 is
        // written as "-42", which ParseAs accepts for double and int fields.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

void TFormStorage::Save(TIniFile32& ini) const {
    for (const TOptionProperty& property : TOptions::Properties())
        ini.WriteString(FSection, property.Name(), ValueText(FOptions.Value(property.Name())));
    for (const QString& name : TOptions::StoredValueNames())
        ini.WriteString(FSection, name, ValueText(FOptions.Value(name)));
}

bool TFormStorage::LoadOne(const TIniFile32& ini, const QString& key) {
    if (!ini.ValueExists(FSection, key))
        return true;
    const QString text = ini.ReadString(FSection, key, QString());
    // An empty text counts as absent and keeps the option's current value instead of failing to
    // parse.
    if (text.isEmpty())
        return true;
    const auto value = ParseAs(TOptions::TypeOf(key), text);
    // False when the text does not parse or SetValue rejects the value; the option then keeps what
    // it had.
    return value && FOptions.SetValue(key, *value);
}

QStringList TFormStorage::UnreadableKeys(const TIniFile32& ini) const {
    QStringList unreadable;
    QStringList keys;
    for (const TOptionProperty& property : TOptions::Properties())
        keys.append(property.Name());
    keys += TOptions::StoredValueNames();
    for (const QString& key : keys) {
        // An absent key reads as empty and is skipped, matching LoadOne, which treats absent and
        // empty alike.
        const QString text = ini.ReadString(FSection, key, QString());
        if (!text.isEmpty() && !ParseAs(TOptions::TypeOf(key), text))
            unreadable.append(key);
    }
    return unreadable;
}

QStringList TFormStorage::Load(const TIniFile32& ini) {
    QStringList unreadable;
    for (const TOptionProperty& property : TOptions::Properties()) {
        if (!LoadOne(ini, property.Name()))
            unreadable.append(property.Name());
    }
    for (const QString& name : TOptions::StoredValueNames()) {
        if (!LoadOne(ini, name))
            unreadable.append(name);
    }
    return unreadable;
}

} // namespace av
