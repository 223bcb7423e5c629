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

QAction* AddEntry(QMenu* menu, const char* name, const char* caption,
                  const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

void CreateMainMenu(QMainWindow* window) {
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu* file = AddMenu(bar, "MFile", QStringLiteral("Файл"));
    QAction* exit = AddEntry(file, "MExit", "Выход", QKeySequence(Qt::ALT | Qt::Key_F4));
    QObject::connect(exit, &QAction::triggered, window, &QWidget::close);

    AddMenu(bar, "MLanguage", QStringLiteral("Language"));

    QMenu* help = AddMenu(bar, "MHelp", QStringLiteral("Помощь"));
    AddEntry(help, "MHelpContents", "Содержание", QKeySequence(Qt::SHIFT | Qt::Key_F1));
    AddEntry(help, "MHelpFirstSetup", "Первоначальная настройка программы");
    AddEntry(help, "MHelpFaq", "Часто задаваемые вопросы");

    QMenu* about = AddMenu(bar, "MAbout", QStringLiteral("О программе"));
    AddEntry(about, "MVersion", "Версия", QKeySequence(Qt::Key_F12));
    AddEntry(about, "MWhatsNew", "Что нового?");
    about->addSeparator();
    AddEntry(about, "MCheckUpdates", "Проверить наличие новых версий");
    AddEntry(about, "MAutoCheckUpdates", "Проверять наличие новых версий при запуске")
        ->setCheckable(true);
    about->addSeparator();
    AddEntry(about, "MHomePage", "Домашняя страница в Интернет", QKeySequence(Qt::Key_F11));
    AddEntry(about, "MReportBug", "Сообщить об ошибке");
    AddEntry(about, "MNeedHelp", "Нужна помощь");
    AddEntry(about, "MSuggestions", "Пожелания и предложения");
}

} // namespace av::ui
