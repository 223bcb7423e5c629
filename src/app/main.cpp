#include "Errors.h"
#include "app/DeviceCommand.h"
#include "app/ExportCommand.h"
#include "settings/CommandLine.h"
#include "ui/Auravox.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool HasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// A display a person can look at: not Qt's offscreen or minimal platform.
bool HasRealDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

// Replaces this process with the headless recorder beside it, with the same arguments; returns
// only when that fails.
int RunHeadless(char* argv[]) {
    std::string self(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) {
        std::fprintf(stderr, "auravox: cannot find the program's own folder: %s\n",
                     std::strerror(errno));
        return EXIT_FAILURE;
    }
    self.resize(static_cast<std::size_t>(length));
    std::string headless = self.substr(0, self.rfind('/') + 1) + "auravoxd";
    // Its own name first, so that ps and the journal show which program runs.
    argv[0] = headless.data();
    ::execv(headless.c_str(), argv);
    std::fprintf(stderr, "auravox: cannot start the headless recorder %s: %s\n", headless.c_str(),
                 std::strerror(errno));
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char* argv[]) {
    if (av::TCommandLine::PrintHelpIfAsked(argc, argv))
        return EXIT_SUCCESS;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (av::IsDeviceCommand(arguments)) {
        QCoreApplication app(argc, argv);
        av::TCommandLine::NameApplication();
        return av::RunDeviceCommand(arguments);
    }
    if (av::IsExportCommand(arguments)) {
        // An export needs no window and no display.
        QCoreApplication app(argc, argv);
        return av::RunExportCommand(arguments);
    }
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        headless = headless || QByteArray(argv[i]) == "--headless";
    if (!headless && !HasDisplay()) {
        std::fputs("auravox: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "running without a window.\n",
                   stderr);
        headless = true;
    }
    if (headless)
        return RunHeadless(argv);

    QApplication app(argc, argv);
    av::TCommandLine::NameApplication();

    std::unique_ptr<av::TAuravox> window;
    try {
        window = std::make_unique<av::TAuravox>(av::TSettingsSources::FromApplication());
    } catch (const av::EAuravoxError& e) {
        // The reason always reaches stderr (a service's log); a box only where a person can see
        // it, since on an offscreen platform it would wait for ever.
        std::fprintf(stderr, "auravox: %s\n", e.what());
        if (HasRealDisplay())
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
    if (restart) {
        // The same options again (the data folder above all), and "restart".
        QStringList restartArguments = QCoreApplication::arguments().mid(1);
        restartArguments.removeAll(QStringLiteral("restart"));
        restartArguments.append(QStringLiteral("restart"));
        QProcess::startDetached(QCoreApplication::applicationFilePath(), restartArguments);
    }
    return code;
}
