// Asking the vendor's server for a newer version: from the menu and, when enabled, at start.
#include "ui/Auravox.h"

#include "language/Lang.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/update/WebUpdate.h"

#include <QAction>
#include <QDesktopServices>
#include <QPushButton>

namespace av {

// The menu passes manual as true; the start-up check in ConnectCore passes false.
void TAuravox::ConnectUpdateCheck() {
    connect(FControls.Menu.MCheckUpdates, &QAction::triggered, this,
            [this] { CheckForUpdates(true); });
}

// Collects the dialog callbacks the update check needs and hands them, with the server path and
// the running version, to the shared checker. The check can run as a job of the core.
void TAuravox::CheckForUpdates(bool manual) {
    TUpdateUi ui;
    ui.Information = [this](const QString& text) {
        Prompter().Show(text, TMsgKind::Information, TMsgButton::Ok);
    };
    ui.Error = [this](const QString& text) {
        Prompter().Show(text, TMsgKind::Error, TMsgButton::Ok);
    };
    // The Yes and No buttons are relabelled for downloading and for opening the page. The dialog
    // runs modally, and its Pressed value goes back to the checker.
    ui.Offer = [this](const QString& caption, const QString& text) {
        TMessageDialog dialog(text, TMsgKind::Question,
                              TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel, this);
        dialog.setWindowTitle(caption);
        dialog.Button(TMsgButton::Yes)->setText(LangText(QStringLiteral("ServerUpdateDownload")));
        dialog.Button(TMsgButton::No)->setText(LangText(QStringLiteral("ServerUpdateOpen")));
        dialog.exec();
        return dialog.Pressed();
    };
    ui.Open = [](const QUrl& address) { QDesktopServices::openUrl(address); };
    // The call is qualified so it reaches the namespace function rather than this member of the
    // same name.
    av::CheckForUpdates(
        this,
        {Settings().HomeUrl, QStringLiteral("/version/auravox.ver"), Settings().Version, 0, manual},
        LastAnnouncedVersion(), std::move(ui), &FCore->Jobs());
}

} // namespace av
