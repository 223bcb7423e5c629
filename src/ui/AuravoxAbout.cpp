// The "Помощь" and "О программе" menus: the about box, what is new, and the vendor's pages.
#include "ui/Auravox.h"

#include "ui/about/AboutForm.h"
#include "ui/update/WebUpdate.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace av {

void TAuravox::ConnectAboutMenu() {
    const TMainMenuControls& menu = FControls.Menu;
    connect(menu.MVersion, &QAction::triggered, this,
            [this] { TAboutForm(Settings(), this).exec(); });
    connect(menu.MWhatsNew, &QAction::triggered, this,
            [this] { TWhatisNewForm(Settings().WhatsNewFile, this).exec(); });
    // The manual and the vendor's contact pages live on the product's web site.
    const std::pair<QAction*, const char*> pages[] = {
        {menu.MHomePage, ""},
        {menu.MHelpContents, "help/"},
        {menu.MHelpFirstSetup, "help/setup/"},
        {menu.MHelpFaq, "help/faq/"},
        {menu.MReportBug, "bugs/"},
        {menu.MNeedHelp, "support/"},
        {menu.MSuggestions, "suggestions/"},
    };
    for (const auto& [entry, page] : pages)
        connect(entry, &QAction::triggered, this,
                [this, page = QString::fromLatin1(page)] { OpenVendorPage(page); });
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
