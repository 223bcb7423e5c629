/*
 * Applies translated texts from a language file to the widgets of a window. TLanguage reads the
 * window's section, named by Section or else by the window's object name. Each entry names a
 * dotted path to a child and a property; the path is resolved with findChild, and
 * ApplyLanguageValue routes the value by property: caption or text, hint, items or lines, columns,
 * or else a Qt property of that name. An OnLoadLanguage hook sees the current value from
 * LanguageValueOf and may rewrite the new one. A process-wide current file is applied to one
 * window or to every top-level window.
 */
#include "ui/language/Language.h"

#include "language/Lang.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <exception>

namespace av {

namespace {

// Item i replaces line i for every existing line; extra items are dropped.
QStringList MergeItems(QStringList lines, const QStringList& items) {
    // Lines [a, b, c] with items [x] give [x, b, c]; lines [a, b] with items [x, y, z] give [x,
    // y].
    for (qsizetype i = 0; i < lines.size() && i < items.size(); ++i)
        lines[i] = items[i];
    return lines;
}

// The tab widget whose page the widget is, and the page's index; -1 when it is no page.
std::pair<QTabWidget*, int> TabOf(QWidget* widget) {
    // A QTabWidget keeps its pages in an internal QStackedWidget whose parent is the tab widget,
    // so both parents are checked.
    auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return {tabs, tabs ? tabs->indexOf(widget) : -1};
}

bool SetText(QObject* component, const QString& text) {
    // The first type that matches wins. A plain widget takes a window title if it is a window, or
    // its tab's text if it is a tab page; otherwise the caption does not apply.
    if (auto* button = qobject_cast<QAbstractButton*>(component))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(component))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(component))
        group->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(component))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(component))
        action->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(component))
        edit->setText(text);
    else if (auto* widget = qobject_cast<QWidget*>(component)) {
        if (widget->isWindow()) {
            widget->setWindowTitle(text);
        } else if (const auto [tabs, index] = TabOf(widget); index >= 0) {
            tabs->setTabText(index, text);
        } else {
            return false;
        }
    } else {
        return false;
    }
    return true;
}

bool SetItems(QObject* component, const QStringList& items) {
    if (auto* combo = qobject_cast<QComboBox*>(component)) {
        // The current index is restored and signals are blocked, so a renamed combo neither
        // changes nor reports its selection.
        const int kept = combo->currentIndex();
        const QSignalBlocker quiet(combo);
        for (int i = 0; i < combo->count() && i < items.size(); ++i)
            combo->setItemText(i, items[i]);
        combo->setCurrentIndex(kept);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(component)) {
        // Nodes in the tree's overall order, parents before their children.
        qsizetype i = 0;
        // Items are counted across all levels: a tree [A, A1, B], where A1 is A's child, takes
        // items 0, 1 and 2 in that order.
        for (QTreeWidgetItemIterator it(tree); *it && i < items.size(); ++it, ++i)
            (*it)->setText(0, items[i]);
    } else if (auto* list = qobject_cast<QListWidget*>(component)) {
        for (int i = 0; i < list->count() && i < items.size(); ++i)
            list->item(i)->setText(items[i]);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(component)) {
        // Lines beyond the supplied items keep their text.
        text->setPlainText(MergeItems(text->toPlainText().split(u'\n'), items).join(u'\n'));
    } else {
        // Other components accept items only through a writable-or-not "Items" property of type
        // QStringList, merged line by line.
        const int index = component->metaObject()->indexOfProperty("Items");
        if (index < 0 ||
            component->metaObject()->property(index).userType() != QMetaType::QStringList)
            return false;
        component->setProperty("Items",
                               MergeItems(component->property("Items").toStringList(), items));
    }
    return true;
}

// A property of the widget's own with that name: text, whole number or list of lines.
bool SetOwnProperty(QObject* component, const QString& property, const QString& text,
                    const QStringList& items) {
    // Unlike the fixed keys, the property name is matched with the case it is written in.
    const QByteArray name = property.toLatin1();
    const int index = component->metaObject()->indexOfProperty(name.constData());
    if (index < 0)
        return false;
    const QMetaProperty meta = component->metaObject()->property(index);
    if (!meta.isWritable())
        return false;
    switch (meta.userType()) {
    case QMetaType::QString:
        return meta.write(component, text);
    case QMetaType::Int: {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // " 12 " writes 12; text that is not a number writes 0.
        return meta.write(component, ok ? value : 0);
    }
    case QMetaType::QStringList:
        return meta.write(component, MergeItems(meta.read(component).toStringList(), items));
    default:
        return false; // enumerations, fonts, fractions ...
    }
}

} // namespace

bool ApplyLanguageValue(QObject* component, const QString& property, const QString& value,
                        const QString& separator, const QString& lineSeparator) {
    // The value is prepared in both forms: text, with the file's line separator turned into real
    // line breaks, and items, split by the separator. Each branch uses the form it needs.
    const QString text = DecodeLineBreaks(value, lineSeparator, QStringLiteral("\n"));
    const QStringList items = SplitItems(value, separator);
    // The fixed keys are matched case-insensitively.
    const QString key = property.toLower();
    if (key == QLatin1String("caption"))
        return SetText(component, text);
    if (key == QLatin1String("hint")) {
        if (auto* widget = qobject_cast<QWidget*>(component))
            widget->setToolTip(text);
        else if (auto* action = qobject_cast<QAction*>(component))
            action->setToolTip(text);
        else
            return false;
        return true;
    }
    if (key == QLatin1String("items") || key == QLatin1String("lines"))
        return SetItems(component, items);
    if (key == QLatin1String("columns")) {
        auto* tree = qobject_cast<QTreeWidget*>(component);
        if (!tree)
            return false;
        QTreeWidgetItem* header = tree->headerItem();
        for (int i = 0; i < tree->columnCount() && i < items.size(); ++i)
            header->setText(i, items[i]);
        return true;
    }
    // A "text" that is not a caption for this kind of component falls through to a property named
    // text.
    if (key == QLatin1String("text") && SetText(component, text))
        return true;
    return SetOwnProperty(component, property, text, items);
}

QString LanguageValueOf(const QObject* component, const QString& property) {
    const QString key = property.toLower();
    if (key == QLatin1String("caption") || key == QLatin1String("text")) {
        if (auto* button = qobject_cast<const QAbstractButton*>(component))
            return button->text();
        if (auto* label = qobject_cast<const QLabel*>(component))
            return label->text();
        if (auto* group = qobject_cast<const QGroupBox*>(component))
            return group->title();
        if (auto* menu = qobject_cast<const QMenu*>(component))
            return menu->title();
        if (auto* action = qobject_cast<const QAction*>(component))
            return action->text();
        if (auto* widget = qobject_cast<const QWidget*>(component); widget && widget->isWindow())
            return widget->windowTitle();
    }
    if (key == QLatin1String("hint")) {
        if (auto* widget = qobject_cast<const QWidget*>(component))
            return widget->toolTip();
    }
    // Falls back to the property of that name; an unknown property gives an empty string.
    return component->property(property.toLatin1().constData()).toString();
}

TLanguage::TLanguage(QWidget* window, const QString& section)
    : QObject(window), Section(section), FWindow(window) {
    setObjectName(QStringLiteral("Language"));
}

void TLanguage::SetSeparator(const QString& separator) {
    // A blank or whitespace-only separator falls back to ";".
    FSeparator = separator.trimmed().isEmpty() ? QStringLiteral(";") : separator;
}

void TLanguage::LoadLanguage() {
    Q_EMIT BeforeLoadLanguage();
    const QString name = LanguageNameOf(LanguageFile);
    if (!name.isEmpty())
        SavedLanguageName = name;
    // HelpFile is matched case-insensitively and empty values are ignored; a later non-empty entry
    // overwrites an earlier one.
    for (const auto& [key, value] : ReadLanguageSection(LanguageFile, QStringLiteral("Language")))
        if (key.compare(QLatin1String("HelpFile"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
            HelpFile = value;
    ApplyWindowSection();
    // Messages load after the window's controls, and AfterLoadLanguage is emitted only when both
    // are done.
    LoadMessages();
    Q_EMIT AfterLoadLanguage();
}

void TLanguage::LoadMessages() {
    if (FMessages)
        LoadLanguageMessages(LanguageFile, MessagesSection, *FMessages);
}

bool TLanguage::Ignored(const QObject* component, const QString& property) const {
    // The TLanguage object never translates itself.
    if (component == this)
        return true;
    const QString name = component->objectName();
    // An entry "Name" skips every property of that component; "Name.Property" skips only that one.
    for (const QString& entry : IngnoreList) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0 ||
            entry.compare(name + u'.' + property, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TLanguage::ApplyWindowSection() {
    const QString section = Section.isEmpty() ? FWindow->objectName() : Section;
    for (const auto& [path, value] : ReadLanguageSection(LanguageFile, section)) {
        // "Main.Panel1.Label1.Caption" walks from the window to Panel1, then to Label1, and sets
        // Caption on it; "Main.Caption" addresses the window itself.
        QStringList names = path.trimmed().split(u'.');
        for (QString& name : names)
            name = name.trimmed();
        // Entries with fewer than two parts or with an empty value are skipped.
        if (names.size() < 2 || value.isEmpty())
            continue;
        const QString property = names.last();
        // The first name is the window's by convention and not looked at.
        QObject* component = FWindow;
        for (qsizetype i = 1; component && i + 1 < names.size(); ++i)
            component = component->findChild<QObject*>(names[i]);
        // The file names controls by their paths: a path that reaches none is a file from
        // another version or a renamed control. Said aloud; the other entries still apply.
        if (!component) {
            qWarning("Language file %s, section [%s]: no component for the entry %s",
                     qPrintable(LanguageFile), qPrintable(section), qPrintable(path));
            continue;
        }
        if (Ignored(component, property))
            continue;
        try {
            QString newValue = value;
            if (OnLoadLanguage)
                OnLoadLanguage(component, property, LanguageValueOf(component, property), newValue);
            // A false result, meaning the property does not apply to this component, is ignored.
            ApplyLanguageValue(component, property, newValue, FSeparator, LineSeparator);
        } catch (const std::exception&) {
            // One entry that cannot be applied does not stop the others.
        }
    }
}

namespace {

QString& LanguageFileForWindows() {
    // Function-local static holding the file that ApplyLanguageToWindow uses.
    static QString file;
    return file;
}

} // namespace

QString CurrentLanguageFile() {
    return LanguageFileForWindows();
}

void SetCurrentLanguageFile(const QString& file) {
    LanguageFileForWindows() = file;
}

void ApplyLanguageToWindow(QWidget* window) {
    // Only direct children count, and the last one found is used.
    const QList<TLanguage*> components =
        window->findChildren<TLanguage*>(QString(), Qt::FindDirectChildrenOnly);
    // Without a TLanguage or without a current file the window is left as it is.
    if (components.isEmpty() || CurrentLanguageFile().isEmpty())
        return;
    TLanguage* language = components.last();
    language->LanguageFile = CurrentLanguageFile();
    language->LoadLanguage();
}

void ApplyLanguageToAllWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        ApplyLanguageToWindow(window);
}

} // namespace av
