// The "Помощь" and "О программе" menus: the about box, what is new, and the vendor's pages.
#include "ui/Auravox.h"

#include "ui/about/AboutForm.h"
#include "ui/update/WebUpdate.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace av {

void TAuravox::ConnectAboutMenu() {
    const auto on = [this](const char* name, auto handler) {
        connect(findChild<QAction*>(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("MVersion", [this] { TAboutForm(Settings(), this).exec(); });
    on("MWhatsNew", [this] { TWhatisNewForm(Settings().WhatsNewFile, this).exec(); });
    // The manual and the vendor's contact pages live on the product's web site.
    const std::pair<const char*, const char*> pages[] = {
        {"MHomePage", ""},
        {"MHelpContents", "help/"},
        {"MHelpFirstSetup", "help/setup/"},
        {"MHelpFaq", "help/faq/"},
        {"MReportBug", "bugs/"},
        {"MNeedHelp", "support/"},
        {"MSuggestions", "suggestions/"},
    };
    for (const auto& [name, page] : pages)
        on(name, [this, page = QString::fromLatin1(page)] { OpenVendorPage(page); });
}

void TAuravox::OpenVendorPage(const QString& page) {
    QString home = Settings().HomeUrl;
    if (!home.endsWith(u'/'))
        home += u'/';
    const QUrl address(home + page);
    if (IsWebAddress(address))
        QDesktopServices::openUrl(address);
}

} // namespace av
