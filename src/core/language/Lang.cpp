/*
 * Holds the message texts in one table that MessageTable() creates on first use, seeded with the
 * built-in texts, and fills placeholders for display. A key is folded to lower case and looked up
 * in FIndex, which gives its position in FEntries. That list keeps each key's first spelling and
 * the order that Lines() reports. Readers share the lock, while Set and Reset take it alone.
 */
#include "language/Lang.h"

#include "language/BuiltinMessages.h"

namespace av {

TMessageTable::TMessageTable() {
    Reset();
}

std::optional<QString> TMessageTable::Find(const QString& key) const {
    QReadLocker lock(&FLock);
    const auto it = FIndex.constFind(key.toLower());
    if (it == FIndex.cend())
        return std::nullopt;
    return FEntries[*it].second;
}

void TMessageTable::Set(const QString& key, const QString& text) {
    QWriteLocker lock(&FLock);
    const QString folded = key.toLower();
    const auto it = FIndex.constFind(folded);
    if (it != FIndex.cend()) {
        FEntries[*it].second = text;
        return;
    }
    // A new key keeps the spelling it arrived with. A later Set that differs only in case replaces
    // the text, so Set("Ok","A") then Set("OK","B") leaves one line "Ok=B".
    FIndex.insert(folded, FEntries.size());
    FEntries.append({key, text});
}

QStringList TMessageTable::Lines() const {
    QReadLocker lock(&FLock);
    QStringList lines;
    lines.reserve(FEntries.size());
    for (const auto& [key, text] : FEntries)
        lines.append(key + u'=' + text);
    return lines;
}

void TMessageTable::Reset() {
    QWriteLocker lock(&FLock);
    FEntries.clear();
    FIndex.clear();
    for (const TBuiltinMessage& m : BuiltinMessages()) {
        const QString key = QString::fromUtf8(m.Key);
        FIndex.insert(key.toLower(), FEntries.size());
        FEntries.append({key, QString::fromUtf8(m.Text)});
    }
}

TMessageTable& MessageTable() {
    static TMessageTable table;
    return table;
}

QString LangText(const QString& key) {
    return MessageTable().Find(key).value_or(key);
}

QString FillPlaceholders(const QString& pattern, std::initializer_list<QString> arguments) {
    QString out;
    auto next = arguments.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Trace: "%s of %s%%" with {"1"} gives "1 of %". A %s with no argument left adds nothing,
        // and a lone trailing % or any other % pair is copied as written.
        if (pattern[i] == u'%' && i + 1 < pattern.size()) {
            const QChar c = pattern[i + 1];
            if (c == u's' || c == u'S') {
                if (next != arguments.end())
                    out += *next++;
                ++i;
                continue;
            }
            if (c == u'%') {
                out += u'%';
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

QString LangFormat(const QString& key, std::initializer_list<QString> arguments) {
    return FillPlaceholders(LangText(key), arguments);
}

QString DayName(int index) {
    static const char* const Keys[] = {"AnyDay",   "Monday", "Tuesday",  "Wednesday",
                                       "Thursday", "Friday", "Saturday", "Sunday"};
    if (index < 0 || index > 7)
        return {};
    return LangText(QString::fromLatin1(Keys[index]));
}

} // namespace av
