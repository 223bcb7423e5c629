#pragma once

#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace av {

// Message texts by key, keys compared without regard to case. Starts with the built-in texts;
// a language file adds to and overrides them. Read from any thread, changed on the main thread.
class TMessageTable {
public:
    TMessageTable();

    std::optional<QString> Find(const QString& key) const;
    // Sets the text of a key, adding the key at the end when it is new.
    void Set(const QString& key, const QString& text);
    // One line per message, "key=text", in table order (built-in keys first).
    QStringList Lines() const;
    // Back to the built-in texts only.
    void Reset();

private:
    mutable QReadWriteLock FLock;
    QList<std::pair<QString, QString>> FEntries;
    QHash<QString, qsizetype> FIndex; // lower-case key -> position in FEntries
};

// The table that every message lookup of the program uses.
TMessageTable& MessageTable();

// The text of a message key; the key itself when no text is known.
QString LangText(const QString& key);
// The text of the key with its "%s" placeholders filled in order ("%%" stands for "%").
QString LangFormat(const QString& key, std::initializer_list<QString> arguments);
QString FillPlaceholders(const QString& pattern, std::initializer_list<QString> arguments);
// "AnyDay" (0), "Monday" (1) ... "Sunday" (7); empty for other values.
QString DayName(int index);

} // namespace av
