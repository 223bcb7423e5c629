// The recorder without a window: QtCore only, no widget or GUI library in the process.
#include "Errors.h"
#include "app/DeviceCommand.h"
#include "service/AuravoxCore.h"
#include "service/HeadlessService.h"
#include "settings/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (av::TCommandLine::PrintHelpIfAsked(argc, argv))
        return EXIT_SUCCESS;
    // Built only after the help check, so help prints without a Qt application;
    // QCoreApplication::arguments below needs it to exist.
    QCoreApplication app(argc, argv);
    av::TCommandLine::NameApplication();
    if (av::IsDeviceCommand(QCoreApplication::arguments().mid(1)))
        return av::RunDeviceCommand(QCoreApplication::arguments().mid(1));

    std::unique_ptr<av::TAuravoxCore> core;
    try {
        core = std::make_unique<av::TAuravoxCore>(av::TSettingsSources::FromApplication());
    } catch (const av::EAuravoxError& e) {
        std::fprintf(stderr, "auravox: %s\n", e.what());
        return EXIT_FAILURE;
    }
    av::THeadlessService service(*core);
    // Queued, so the quit runs from the event loop after the Closed emission returns, even when
    // Closed is sent before exec starts.
    QObject::connect(core.get(), &av::TAuravoxCore::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    service.Start();
    const int code = QCoreApplication::exec();
    // The core is torn down while the application object still exists.
    core.reset();
    return code;
}
