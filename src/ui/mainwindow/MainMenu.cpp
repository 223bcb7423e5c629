/*
 * Fills the main window's menu bar with named menus and actions through two helpers, and returns
 * the entries the window has to connect. Only "Выход" is connected here; the rest are returned
 * unconnected.
 */
#include "ui/mainwindow/MainMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

namespace av::ui {

namespace {

QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& title) {
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The default empty sequence gives no shortcut. Captions are UTF-8 Cyrillic literals; names are
// Latin.
QAction* AddEntry(QMenu* menu, const char* name, const char* caption,
                  const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

TMainMenuControls CreateMainMenu(QMainWindow* window) {
    TMainMenuControls c;
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu* file = AddMenu(bar, "MFile", QStringLiteral("Файл"));
    QAction* exit = AddEntry(file, "MExit", "Выход", QKeySequence(Qt::ALT | Qt::Key_F4));
    // Closing goes through the window's own close handling, so its close event still runs.
    QObject::connect(exit, &QAction::triggered, window, &QWidget::close);

    c.MLanguage = AddMenu(bar, "MLanguage", QStringLiteral("Language"));

    QMenu* help = AddMenu(bar, "MHelp", QStringLiteral("Помощь"));
    c.MHelpContents =
        AddEntry(help, "MHelpContents", "Содержание", QKeySequence(Qt::SHIFT | Qt::Key_F1));
    c.MHelpFirstSetup = AddEntry(help, "MHelpFirstSetup", "Первоначальная настройка программы");
    c.MHelpFaq = AddEntry(help, "MHelpFaq", "Часто задаваемые вопросы");

    QMenu* about = AddMenu(bar, "MAbout", QStringLiteral("О программе"));
    c.MVersion = AddEntry(about, "MVersion", "Версия", QKeySequence(Qt::Key_F12));
    c.MWhatsNew = AddEntry(about, "MWhatsNew", "Что нового?");
    about->addSeparator();
    c.MCheckUpdates = AddEntry(about, "MCheckUpdates", "Проверить наличие новых версий");
    // This checkable entry is not kept in the returned struct; it can be found only by its object
    // name "MAutoCheckUpdates".
    AddEntry(about, "MAutoCheckUpdates", "Проверять наличие новых версий при запуске")
        ->setCheckable(true);
    about->addSeparator();
    c.MHomePage =
        AddEntry(about, "MHomePage", "Домашняя страница в Интернет", QKeySequence(Qt::Key_F11));
    c.MReportBug = AddEntry(about, "MReportBug", "Сообщить об ошибке");
    c.MNeedHelp = AddEntry(about, "MNeedHelp", "Нужна помощь");
    c.MSuggestions = AddEntry(about, "MSuggestions", "Пожелания и предложения");
    return c;
}

} // namespace av::ui
