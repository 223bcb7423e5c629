#include "Errors.h"
#include "settings/CommandLine.h"
#include "ui/Auravox.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(av::TCommandLine::HelpText().toLocal8Bit().constData(), stdout);
            return EXIT_SUCCESS;
        }
    }
    if (!HasDisplay()) {
        std::fputs("auravox: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                   "Start it on a desktop, or under Xvfb with xvfb-run.\n",
                   stderr);
        return EXIT_FAILURE;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Auravox"));
    QApplication::setApplicationVersion(QStringLiteral(AURAVOX_VERSION_TEXT));

    std::unique_ptr<av::TAuravox> window;
    try {
        window = std::make_unique<av::TAuravox>(av::TSettingsSources::FromApplication());
    } catch (const av::EAuravoxError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Auravox"), e.Message());
        return EXIT_FAILURE;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(window.get(), &av::TAuravox::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window->Launch();
    const int code = QApplication::exec();
    const bool restart = window->RestartRequested();
    window.reset();
    if (restart)
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("restart")});
    return code;
}
