#include "settings/IniFile32.h"

#include "files/DamagedCopy.h"
#include "files/FileReplacing.h"
#include "files/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace av {

namespace {

constexpr qsizetype NotFound = -1;

QString HeaderOf(const QString& section) {
    return u'[' + section + u']';
}

// Any line that looks like a header ends the section before it, even one that no
// caller could address (surrounding blanks).
bool IsHeaderLine(const QString& line) {
    const QStringView trimmed = QStringView(line).trimmed();
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// The first header wins when a damaged or hand-edited file repeats a section.
qsizetype FindSection(const QStringList& lines, const QString& section, qsizetype from = 0) {
    const QString header = HeaderOf(section);
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines[i].compare(header, Qt::CaseInsensitive) == 0)
            return i;
    }
    return NotFound;
}

qsizetype SectionEnd(const QStringList& lines, qsizetype header) {
    qsizetype i = header + 1;
    while (i < lines.size() && !IsHeaderLine(lines[i]))
        ++i;
    return i;
}

bool IsKeyLine(const QString& line, const QString& key) {
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && QStringView(line).left(eq).trimmed() == key;
}

qsizetype FindKey(const QStringList& lines, qsizetype first, qsizetype end, const QString& key) {
    for (qsizetype i = first; i < end; ++i) {
        if (IsKeyLine(lines[i], key))
            return i;
    }
    return NotFound;
}

// A line break inside a name or value would split the line on the next load and could even forge
// a header, so values are written with OneLineText.

std::optional<quint64> ParseDigits(QStringView text, unsigned base) {
    if (text.isEmpty())
        return std::nullopt;
    quint64 result = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        unsigned digit = 0;
        // ASCII only: QChar::isDigit() would also take digits of other scripts.
        if (c >= u'0' && c <= u'9')
            digit = unsigned(c - u'0');
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = unsigned(c - u'a') + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = unsigned(c - u'A') + 10;
        else
            return std::nullopt;
        if (result > (std::numeric_limits<quint64>::max() - digit) / base)
            return std::nullopt;
        result = result * base + digit;
    }
    return result;
}

// Hexadecimal is taken as a bit pattern of the target width (masks, colours:
// 0xFFFFFFFF reads as -1); a decimal number must fit the target's range.
template <typename T> std::optional<T> ParseWhole(QStringView text) {
    using U = std::make_unsigned_t<T>;
    if (text.startsWith(u"0x") || text.startsWith(u"0X")) {
        const auto bits = ParseDigits(text.mid(2), 16);
        if (!bits || *bits > std::numeric_limits<U>::max())
            return std::nullopt;
        return static_cast<T>(static_cast<U>(*bits));
    }
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    const auto magnitude = ParseDigits(text, 10);
    if (!magnitude)
        return std::nullopt;
    const auto max = static_cast<quint64>(std::numeric_limits<T>::max());
    if (!negative)
        return *magnitude <= max ? std::optional<T>(static_cast<T>(*magnitude)) : std::nullopt;
    if (*magnitude == max + 1)
        return std::numeric_limits<T>::min();
    return *magnitude <= max ? std::optional<T>(-static_cast<T>(*magnitude)) : std::nullopt;
}

// Bytes that were not UTF-8 read as U+FFFD; control characters come from binary damage
// (a file filled with zeros after a power failure).
bool IsText(QStringView line) {
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        if (c == 0xFFFD || (c < 0x20 && c != u'\t') || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace

TIniFile32::TIniFile32(const QString& fileName, bool autoSave)
    : FFileName(fileName), FAutoSave(autoSave) {
    // Only a regular file: a folder or a device under that name reads as empty.
    if (!QFileInfo(fileName).isFile())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    FLastLineCut = !data.isEmpty() && !data.endsWith('\n');
    FLines = SplitTextLines(data);
    FOriginal = data;
    FKeepOriginal = IsDamaged();
}

TIniFile32::~TIniFile32() {
    if (!FAutoSave && FModified)
        SaveUnattended();
}

QString TIniFile32::ReadString(const QString& section, const QString& key,
                               const QString& def) const {
    const qsizetype header = FindSection(FLines, section);
    if (header == NotFound)
        return def;
    const qsizetype line = FindKey(FLines, header + 1, SectionEnd(FLines, header), key);
    if (line == NotFound)
        return def;
    const QString& text = FLines[line];
    const QString value = text.mid(text.indexOf(u'=') + 1).trimmed();
    return value.isEmpty() ? def : value;
}

int TIniFile32::ReadInteger(const QString& section, const QString& key, int def) const {
    return ParseWhole<int>(ReadString(section, key, QString())).value_or(def);
}

qint64 TIniFile32::ReadInt64(const QString& section, const QString& key, qint64 def) const {
    return ParseWhole<qint64>(ReadString(section, key, QString())).value_or(def);
}

bool TIniFile32::ReadBool(const QString& section, const QString& key, bool def) const {
    const QString value = ReadString(section, key, QString());
    if (value.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    const auto number = ParseWhole<qint64>(value);
    return number ? *number != 0 : def;
}

double TIniFile32::ReadFloat(const QString& section, const QString& key, double def) const {
    const QString value = ReadString(section, key, QString());
    if (value.isEmpty())
        return def;
    // Without this the C locale would read "2,5" as 25.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(value, &ok);
    return ok && std::isfinite(number) ? number : def;
}

void TIniFile32::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString line = OneLineText(key) + u'=' + OneLineText(value);
    const qsizetype header = FindSection(FLines, section);
    if (header == NotFound) {
        if (!FLines.isEmpty())
            FLines.append(QString());
        FLines.append(HeaderOf(OneLineText(section)));
        FLines.append(line);
    } else {
        const qsizetype end = SectionEnd(FLines, header);
        const qsizetype existing = FindKey(FLines, header + 1, end, key);
        if (existing != NotFound) {
            FLines[existing] = line;
        } else {
            // After the last non-blank line rather than just before the next header, so the
            // blank line that separates sections stays in front of that header.
            qsizetype at = end;
            while (at > header + 1 && FLines[at - 1].trimmed().isEmpty())
                --at;
            FLines.insert(at, line);
        }
    }
    FModified = true;
    if (FAutoSave)
        SaveUnattended();
}

void TIniFile32::WriteInteger(const QString& section, const QString& key, qint64 value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile32::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TIniFile32::WriteFloat(const QString& section, const QString& key, double value) {
    // Shortest text that reads back to the same double; always "." whatever the locale.
    WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool TIniFile32::SectionExists(const QString& section) const {
    return FindSection(FLines, section) != NotFound;
}

bool TIniFile32::ValueExists(const QString& section, const QString& key) const {
    const qsizetype header = FindSection(FLines, section);
    return header != NotFound &&
           FindKey(FLines, header + 1, SectionEnd(FLines, header), key) != NotFound;
}

void TIniFile32::DeleteKey(const QString& section, const QString& key) {
    const qsizetype header = FindSection(FLines, section);
    if (header == NotFound)
        return;
    // Every copy of the key goes; otherwise a later duplicate would surface as its value.
    const auto first = FLines.begin() + header + 1;
    const auto last = FLines.begin() + SectionEnd(FLines, header);
    const auto kept =
        std::remove_if(first, last, [&key](const QString& line) { return IsKeyLine(line, key); });
    const bool removed = kept != last;
    FLines.erase(kept, last);
    if (!removed)
        return;
    FModified = true;
    if (FAutoSave)
        SaveUnattended();
}

void TIniFile32::EraseSection(const QString& section) {
    qsizetype header = FindSection(FLines, section);
    if (header == NotFound)
        return;
    // Repeated headers are all erased, so that the section is really gone afterwards.
    QStringList kept = FLines.mid(0, header);
    while (header != NotFound) {
        if (!kept.isEmpty())
            kept.append(QString());
        const qsizetype end = SectionEnd(FLines, header);
        header = FindSection(FLines, section, end);
        kept.append(FLines.mid(end, (header == NotFound ? FLines.size() : header) - end));
    }
    FLines = std::move(kept);
    FModified = true;
    if (FAutoSave)
        SaveUnattended();
}

QStringList TIniFile32::ReadSection(const QString& section) const {
    QStringList keys;
    const qsizetype header = FindSection(FLines, section);
    if (header == NotFound)
        return keys;
    const qsizetype end = SectionEnd(FLines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const qsizetype eq = FLines[i].indexOf(u'=');
        if (eq >= 0)
            keys.append(FLines[i].left(eq).trimmed());
    }
    return keys;
}

QStringList TIniFile32::ReadSectionValues(const QString& section) const {
    QStringList values;
    const qsizetype header = FindSection(FLines, section);
    if (header == NotFound)
        return values;
    const qsizetype end = SectionEnd(FLines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const qsizetype eq = FLines[i].indexOf(u'=');
        if (eq >= 0)
            values.append(FLines[i].mid(eq + 1).trimmed());
    }
    return values;
}

QStringList TIniFile32::ReadSections() const {
    // Only headers the other calls can find, each name once (the first spelling).
    QStringList names;
    QSet<QString> seen;
    for (const QString& line : FLines) {
        if (line.size() < 2 || !line.startsWith(u'[') || !line.endsWith(u']'))
            continue;
        const QString name = line.mid(1, line.size() - 2);
        const QString folded = name.toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            names.append(name);
        }
    }
    return names;
}

QList<qsizetype> TIniFile32::UnreadableLines() const {
    QList<qsizetype> unreadable;
    QSet<QString> sections;
    QSet<QString> keys;
    bool reachable = false; // nothing before the first header can be read
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        const QString& line = FLines[i];
        if (!IsText(line)) {
            unreadable.append(i);
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        if (IsHeaderLine(line)) {
            keys.clear();
            // FindSection compares the whole line, so only "[name]" without blanks is found,
            // and only its first occurrence.
            const bool addressable = line.startsWith(u'[') && line.endsWith(u']');
            const QString folded = line.toCaseFolded();
            reachable = addressable && !sections.contains(folded);
            sections.insert(folded);
            if (!reachable)
                unreadable.append(i);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!reachable || eq < 0) {
            unreadable.append(i);
            continue;
        }
        const QString key = line.left(eq).trimmed();
        if (keys.contains(key))
            unreadable.append(i);
        keys.insert(key);
    }
    return unreadable;
}

bool TIniFile32::IsDamaged() const {
    return FLastLineCut || !UnreadableLines().isEmpty();
}

void TIniFile32::DropUnreadableLines() {
    const QList<qsizetype> unreadable = UnreadableLines();
    for (auto it = unreadable.crbegin(); it != unreadable.crend(); ++it)
        FLines.removeAt(*it);
    if (!unreadable.isEmpty())
        FModified = true;
}

QString TIniFile32::DamagedCopyName(const QString& fileName) {
    return av::DamagedCopyName(fileName);
}

void TIniFile32::UpdateFile() {
    FLines.erase(std::unique(FLines.begin(), FLines.end(),
                             [](const QString& kept, const QString& next) {
                                 return kept.isEmpty() && next.isEmpty();
                             }),
                 FLines.end());
    // What came damaged from outside is kept before it is overwritten. Without the copy the
    // file stays as it is.
    if (FKeepOriginal)
        KeepDamagedOriginal(FFileName, FOriginal);
    // Written aside, checked, flushed and renamed: a full disk or a crash mid-write leaves the
    // old file as it was, never a short or empty one.
    const QByteArray data = TextFileBytes(FLines);
    WriteFileReplacing(FFileName, data);
    FModified = false;
    FLastLineCut = false;
    FOriginal = data;
    FKeepOriginal = IsDamaged();
    NoteOwnWrite(FFileName, data);
}

bool TIniFile32::Save() {
    try {
        UpdateFile();
        FLastError.clear();
        return true;
    } catch (const EInOutError& e) {
        FLastError = e.Message();
        return false;
    }
}

void TIniFile32::SaveUnattended() {
    // Nobody looks at the result here, so the failure goes to the program's log at least.
    if (!Save())
        qWarning("%s", qUtf8Printable(FLastError));
}

} // namespace av
