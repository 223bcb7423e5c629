// The "Language" menu: the language files beside the program, the stored choice, and
// translating the windows.
#include "ui/Auravox.h"

#include "language/Lang.h"
#include "language/LanguageFiles.h"
#include "ui/language/Language.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

namespace av {

void TAuravox::BuildLanguageMenu() {
    FLanguage = new TLanguage(this, QStringLiteral("Auravox"));
    FLanguage->SetMessageTable(&MessageTable());
    FLanguages = std::make_unique<TLanguages>(Settings().AppFolder, Settings().LanguageFolder,
                                              QStringLiteral("Auravox"), Settings().SettingsFile);
    SetCurrentLanguageFile(FLanguages->CurrentLanguageFile());
    // Messages first, so that texts asked for while the window is built are translated.
    FLanguage->LanguageFile = FLanguages->CurrentLanguageFile();
    FLanguage->LoadMessages();

    QMenu* menu = FControls.Menu.MLanguage;
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    QAction* builtin = menu->addAction(QStringLiteral("Default (Russian)"));
    builtin->setObjectName(QStringLiteral("MLanguageDefault"));
    builtin->setCheckable(true);
    builtin->setChecked(true);
    group->addAction(builtin);
    connect(builtin, &QAction::triggered, this, [this] { LanguageChosen(QString()); });
    menu->addSeparator();
    const QString current = QFileInfo(FLanguages->CurrentLanguageFile()).fileName();
    for (qsizetype i = 0; i < FLanguages->LanguageFiles().size(); ++i) {
        const QString file = FLanguages->LanguageFiles()[i];
        QAction* entry = menu->addAction(FLanguages->LanguageNames()[i]);
        entry->setObjectName(QStringLiteral("MLanguage%1").arg(i + 1));
        entry->setCheckable(true);
        group->addAction(entry);
        if (!current.isEmpty() && QFileInfo(file).fileName() == current)
            entry->setChecked(true);
        connect(entry, &QAction::triggered, this, [this, file] { LanguageChosen(file); });
    }
}

void TAuravox::LanguageChosen(const QString& file) {
    if (file == FLanguages->CurrentLanguageFile())
        return;
    if (file.isEmpty()) {
        // Texts of the previous file stay where the built-in ones are not re-applied.
        if (!Prompter().Ask(LangText(QStringLiteral("NeedRestart")))) {
            // Keep the tick on the language still in use.
            for (QAction* action : FControls.Menu.MLanguage->actions())
                if (action->isCheckable() && action->text() == FLanguage->SavedLanguageName)
                    action->setChecked(true);
            return;
        }
        FLanguages->SetCurrentLanguageFile(QString());
        SetCurrentLanguageFile(QString());
        FLanguages->SaveLanguageChoice();
        RestartProgram();
        return;
    }
    FLanguages->SetCurrentLanguageFile(file);
    SetCurrentLanguageFile(file);
    FLanguages->SaveLanguageChoice();
    ApplyLanguageToAllWindows();
}

} // namespace av
