#pragma once

#include "language/LanguageFiles.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace av {

class TMessageTable;

// A window's translator: applies the window's section of a language file to its widgets, found
// by component paths ("Window.Button_StartRecord.Caption"), and loads the file's messages. Each
// window that takes part owns one (it is found by its class).
class TLanguage : public QObject {
    Q_OBJECT

public:
    // Before each value is applied: the widget, the property name, its current text; may
    // change the new value.
    using TLoadLanguageEvent = std::function<void(QObject* component, const QString& property,
                                                  const QString& oldValue, QString& newValue)>;

    // section empty: the window's object name.
    TLanguage(QWidget* window, const QString& section);

    QString Section;
    QString LanguageFile = QStringLiteral("language.ini");
    QString HelpFile;
    QString LineSeparator = QStringLiteral(" ## ");
    QString MessagesSection = QStringLiteral("Messages");
    QString SavedLanguageName;
    // Component names, or component "." property, never translated.
    QStringList IngnoreList;
    TLoadLanguageEvent OnLoadLanguage;

    QString Separator() const { return FSeparator; }
    // A blank or empty separator is ";".
    void SetSeparator(const QString& separator);
    // The table the messages are loaded into; none for windows other than the main one.
    void SetMessageTable(TMessageTable* table) { FMessages = table; }

    // Reads [Language], applies the window section, loads the messages. Each step does
    // nothing when the file does not exist.
    void LoadLanguage();
    // The messages alone (the main window before it is translated).
    void LoadMessages();

Q_SIGNALS:
    void BeforeLoadLanguage();
    void AfterLoadLanguage();

private:
    void ApplyWindowSection();
    bool Ignored(const QObject* component, const QString& property) const;

    QWidget* FWindow;
    QString FSeparator = QStringLiteral(";");
    TMessageTable* FMessages = nullptr;
};

// Sets a property given by its name in the language files ("Caption", "Hint", "Items",
// "Columns", "Text", or any property of the widget with that name) from a value as the files
// write it. False when the widget has no such property or the kind cannot be set.
bool ApplyLanguageValue(QObject* component, const QString& property, const QString& value,
                        const QString& separator, const QString& lineSeparator);
// The text such a property has now, for the translating event.
QString LanguageValueOf(const QObject* component, const QString& property);

// The language file every window is translated with; empty for the built-in texts. Main
// thread only.
QString CurrentLanguageFile();
void SetCurrentLanguageFile(const QString& file);

// Translates one window with the current file (its last TLanguage component); a window
// without one, or no current file, stays as it is.
void ApplyLanguageToWindow(QWidget* window);
// Every top-level window of the application.
void ApplyLanguageToAllWindows();

} // namespace av
