// Start-up of the main window: the start-up window while the core starts, then the window.
#include "ui/Auravox.h"

#include "ui/StartupForm.h"

#include <QPointer>

namespace av {

void TAuravox::Launch() {
    QPointer<TStartupForm> startup = new TStartupForm(this);
    startup->ShowCentred();
    FCore->Launch([this, startup] {
        // Shown even when ProgramStart failed, so that the operator sees the error. In tray
        // mode too: only the taskbar button is hidden there.
        if (!FCore->CloseRequested())
            show();
        if (startup)
            startup->close();
    });
}

} // namespace av
