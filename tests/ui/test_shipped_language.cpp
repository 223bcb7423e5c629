// The English language file shipped with the program: every entry reaches a control of its
// window and is taken, every message is translated with its placeholders, and once English is
// chosen no caption of the windows is left in Russian.
#include "MainWindowFixture.h"
#include "language/Lang.h"
#include "language/LanguageFiles.h"
#include "settings/IniFile32.h"
#include "ui/dialogs/ErrorReportForm.h"
#include "ui/journal/ExportDialog.h"
#include "ui/journal/TimeSelect.h"
#include "ui/language/Language.h"
#include "ui/schedule/LogBlockForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

using namespace av;

namespace {

QString ShippedFile() {
    return QStringLiteral(AURAVOX_TEST_RESOURCES "/Language/Auravox_English.lng");
}

const QString ItemSeparator = QStringLiteral(";");
const QString LineSeparator = QStringLiteral(" ## ");

// The sections the windows read (each window its own) and the messages section.
const QStringList WindowSections = {QStringLiteral("Auravox"), QStringLiteral("LogBlockForm"),
                                    QStringLiteral("TimeSelect"), QStringLiteral("Exception"),
                                    QStringLiteral("ExportDialog")};
const QString MessagesSection = QStringLiteral("Messages");

bool HasCyrillic(const QString& text) {
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

// The "%s" placeholders as LangFormat fills them; "%%" is a percent sign.
int PlaceholderCount(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        if (text[i + 1] == u's' || text[i + 1] == u'S')
            ++count;
        ++i;
    }
    return count;
}

// The built-in messages, key and text, read from a table with no file loaded.
QList<std::pair<QString, QString>> BuiltinMessageTexts() {
    MessageTable().Reset();
    QList<std::pair<QString, QString>> texts;
    for (const QString& line : MessageTable().Lines()) {
        const qsizetype eq = line.indexOf(u'=');
        texts.append({line.left(eq), line.mid(eq + 1)});
    }
    return texts;
}

// How many entries a list property has now: combo items, tree nodes or columns, list lines.
int ItemCount(const QObject* component, const QString& property) {
    if (property.compare(QLatin1String("Columns"), Qt::CaseInsensitive) == 0) {
        const auto* tree = qobject_cast<const QTreeWidget*>(component);
        return tree ? tree->columnCount() : -1;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(component))
        return combo->count();
    if (const auto* tree = qobject_cast<const QTreeWidget*>(component)) {
        int count = 0;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
            ++count;
        return count;
    }
    if (const auto* list = qobject_cast<const QListWidget*>(component))
        return list->count();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(component))
        return static_cast<int>(text->toPlainText().split(u'\n').size());
    return static_cast<int>(
        component->property(property.toLatin1().constData()).toStringList().size());
}

// Walks every entry of a window section the way the window's language component does and
// applies it. An entry must name exactly one object below the window (a second one would
// make the entry reach an unintended control) and the object must take the value; a list
// must give a text for every entry the control has, or the rest stay in Russian.
void CheckWindowSection(QWidget* window, const QString& section, const QString& firstName) {
    const TLanguageEntries entries = ReadLanguageSection(ShippedFile(), section);
    EXPECT_FALSE(entries.isEmpty()) << section.toStdString();
    QSet<QString> seen;
    for (const auto& [path, value] : entries) {
        SCOPED_TRACE((section + u'/' + path).toStdString());
        EXPECT_FALSE(seen.contains(path)) << "the entry is repeated; the last one would win";
        seen.insert(path);
        EXPECT_FALSE(value.isEmpty()) << "an empty value changes nothing";
        const QStringList names = path.split(u'.');
        if (names.size() < 2) {
            ADD_FAILURE() << "no property";
            continue;
        }
        EXPECT_EQ(names.first(), firstName) << "the window's name comes first";
        QObject* component = window;
        for (qsizetype i = 1; component && i + 1 < names.size(); ++i) {
            EXPECT_LE(component->findChildren<QObject*>(names[i]).size(), 1)
                << names[i].toStdString() << " names more than one object";
            component = component->findChild<QObject*>(names[i]);
        }
        if (!component) {
            ADD_FAILURE() << "no such object below the window";
            continue;
        }
        const QString property = names.last();
        EXPECT_TRUE(ApplyLanguageValue(component, property, value, ItemSeparator, LineSeparator))
            << "the object does not take the property";
        if (property.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0 ||
            property.compare(QLatin1String("Columns"), Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(SplitItems(value, ItemSeparator).size(), ItemCount(component, property))
                << "one item for each entry of the control";
        }
    }
}

// Collects the caption texts of a window: buttons, labels, group boxes, menus, actions, tool
// tips, tab titles, the window title, list column titles, settings tree nodes and the entries
// of fixed drop-down lists. Controls whose texts are the operator's data are left out.
struct TCaptionCollector {
    QStringList Exempt; // object names whose texts are data

    bool IsData(const QObject* object) const {
        const QString name = object->objectName();
        // Information values: folder paths, block names, space figures.
        if (name.startsWith(QLatin1String("Label_")) && name.endsWith(QLatin1String("_Value")))
            return true;
        return Exempt.contains(name);
    }

    QStringList Collect(QWidget* window) const {
        QStringList texts{window->windowTitle()};
        const auto add = [&texts](const QObject* object, const QString& text) {
            if (!text.isEmpty())
                texts.append(object->objectName() + QStringLiteral(": ") + text);
        };
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (IsData(widget))
                continue;
            add(widget, widget->toolTip());
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                add(widget, button->text());
            else if (auto* label = qobject_cast<QLabel*>(widget))
                add(widget, label->text());
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                add(widget, group->title());
            else if (auto* menu = qobject_cast<QMenu*>(widget))
                add(widget, menu->title());
            else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
                for (int i = 0; i < tabs->count(); ++i)
                    add(widget, tabs->tabText(i));
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                for (int i = 0; i < combo->count(); ++i)
                    add(widget, combo->itemText(i));
            else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
                for (int i = 0; i < tree->columnCount(); ++i)
                    add(widget, tree->headerItem()->text(i));
                // The rows of the report lists are data; the settings tree's nodes are captions.
                if (tree->objectName() == QLatin1String("Tree"))
                    for (QTreeWidgetItemIterator it(tree); *it; ++it)
                        add(widget, (*it)->text(0));
            }
        }
        for (QAction* action : window->findChildren<QAction*>()) {
            if (IsData(action))
                continue;
            add(action, action->text());
            if (action->toolTip() != action->text().remove(u'&'))
                add(action, action->toolTip());
        }
        return texts;
    }

    // The texts that still contain Cyrillic letters.
    QStringList Russian(QWidget* window) const {
        QStringList russian;
        for (const QString& text : Collect(window))
            if (HasCyrillic(text))
                russian.append(text);
        return russian;
    }
};

// The drop-down lists the program fills with names of the system's devices and of the
// encoders in Encoders.ini: data, whatever the language.
const QStringList NameLists = {QStringLiteral("DevList"), QStringLiteral("Combo_PlayDevice"),
                               QStringLiteral("EncoderBox"), QStringLiteral("FormatBox")};

class ShippedLanguageTest : public TLanguageWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(ShippedFile()).isFile()) << ShippedFile().toStdString();
        ResetLanguage();
        TLanguageWindowTest::SetUp();
    }
};

} // namespace

TEST_F(ShippedLanguageTest, TheFileIsNamedEnglishHasOnlyKnownSectionsAndNoRussian) {
    EXPECT_EQ(LanguageNameOf(ShippedFile()), QStringLiteral("English"));
    const TIniFile32 file(ShippedFile(), false);
    QStringList known = WindowSections;
    known << QStringLiteral("Language") << MessagesSection;
    for (const QString& section : file.ReadSections())
        EXPECT_TRUE(known.contains(section))
            << "a section no window reads: " << section.toStdString();
    for (const QString& line : file.Lines())
        EXPECT_FALSE(HasCyrillic(line)) << line.toStdString();
    for (const auto& [path, value] : ReadLanguageSection(ShippedFile(), QStringLiteral("Auravox")))
        EXPECT_FALSE(path.startsWith(QLatin1String("Auravox.MLanguage.")))
            << "the Language menu keeps its title in every language";
}

TEST_F(ShippedLanguageTest, EveryEntryOfTheMainWindowReachesAControlThatTakesIt) {
    CheckWindowSection(FWindow.get(), QStringLiteral("Auravox"), FWindow->objectName());
}

TEST_F(ShippedLanguageTest, EveryEntryOfTheOtherWindowsReachesAControlThatTakesIt) {
    avtest::TScriptedPrompter prompter;
    TLogBlockForm blockForm(prompter);
    CheckWindowSection(&blockForm, QStringLiteral("LogBlockForm"), blockForm.objectName());
    TTimeSelect timeSelect;
    CheckWindowSection(&timeSelect, QStringLiteral("TimeSelect"), timeSelect.objectName());
    const auto errorForm =
        std::make_unique<TErrorReportForm>(QStringLiteral("Disk full"), QStringLiteral("details"));
    CheckWindowSection(errorForm.get(), QStringLiteral("Exception"), errorForm->objectName());
    TExportDialog exportDialog(FWindow->Settings(), FWindow->Options(),
                               FWindow->Core().EncoderList());
    CheckWindowSection(&exportDialog, QStringLiteral("ExportDialog"), exportDialog.objectName());
}

TEST_F(ShippedLanguageTest, EveryMessageIsABuiltInKeyWithItsPlaceholders) {
    const QList<std::pair<QString, QString>> builtin = BuiltinMessageTexts();
    QHash<QString, QString> textOf;
    for (const auto& [key, text] : builtin)
        textOf.insert(key, text);
    QSet<QString> seen;
    const TLanguageEntries messages = ReadLanguageSection(ShippedFile(), MessagesSection);
    EXPECT_FALSE(messages.isEmpty());
    for (const auto& [key, value] : messages) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(seen.contains(key)) << "the key is repeated; the last one would win";
        seen.insert(key);
        const auto it = textOf.constFind(key);
        if (it == textOf.cend()) {
            ADD_FAILURE() << "no built-in message has this key";
            continue;
        }
        EXPECT_EQ(PlaceholderCount(value), PlaceholderCount(*it))
            << value.toStdString() << " <> " << it->toStdString();
    }
}

TEST_F(ShippedLanguageTest, EveryBuiltInMessageHasAnEnglishText) {
    QHash<QString, QString> english;
    for (const auto& [key, value] : ReadLanguageSection(ShippedFile(), MessagesSection))
        english.insert(key, value);
    for (const auto& [key, text] : BuiltinMessageTexts())
        EXPECT_FALSE(english.value(key).isEmpty())
            << "no English text for " << key.toStdString() << " (" << text.toStdString() << ")";
}

namespace {

// English chosen through the Language menu, with the file installed as the program installs
// it. Dates are shown in the English locale, so that calendar names, which the locale and not
// the language file gives, are not taken for untranslated captions.
class ShippedLanguageChoiceTest : public ShippedLanguageTest {
protected:
    void BeforeWindow() override {
        QFile shipped(ShippedFile());
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        Program.Write(QStringLiteral("Language/Auravox_English.lng"), shipped.readAll());
    }

    void ChooseEnglish() {
        QAction* english = nullptr;
        for (QAction* action : Find<QMenu>(QStringLiteral("MLanguage"))->actions())
            if (action->text() == QStringLiteral("English"))
                english = action;
        ASSERT_NE(english, nullptr) << "the shipped file is offered in the Language menu";
        english->trigger();
        ASSERT_TRUE(english->isChecked());
        // The status panels take their texts from the messages in the once-a-second refresh.
        FWindow->RefreshStatus();
    }

    avtest::TLocaleGuard FLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

} // namespace

TEST_F(ShippedLanguageChoiceTest, TheMainWindowShowsNoRussianCaption) {
    const TCaptionCollector captions{NameLists};
    ASSERT_FALSE(captions.Russian(FWindow.get()).isEmpty()) << "the built-in texts are Russian";
    ChooseEnglish();
    EXPECT_EQ(captions.Russian(FWindow.get()), QStringList());
    EXPECT_GT(captions.Collect(FWindow.get()).size(), 100) << "the captions were looked at";
    EXPECT_EQ(Find<QMenu>(QStringLiteral("MLanguage"))->title(), QStringLiteral("Language"));
    EXPECT_EQ(LangText(QStringLiteral("Record")),
              TIniFile32(ShippedFile(), false)
                  .ReadString(MessagesSection, QStringLiteral("Record"), QString()));
}

TEST_F(ShippedLanguageChoiceTest, TheOtherWindowsOpenedAfterTheChoiceShowNoRussianCaption) {
    ChooseEnglish();
    const TCaptionCollector captions{};
    avtest::TScriptedPrompter prompter;
    TLogBlockForm blockForm(prompter);
    EXPECT_EQ(captions.Russian(&blockForm), QStringList());
    TTimeSelect timeSelect;
    EXPECT_EQ(captions.Russian(&timeSelect), QStringList());
    const auto errorForm =
        std::make_unique<TErrorReportForm>(QStringLiteral("Disk full"), QStringLiteral("details"));
    EXPECT_EQ(captions.Russian(errorForm.get()), QStringList());
    TExportDialog exportDialog(FWindow->Settings(), FWindow->Options(),
                               FWindow->Core().EncoderList());
    EXPECT_EQ(captions.Russian(&exportDialog), QStringList());
}
