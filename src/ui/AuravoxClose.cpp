// Closing the main window: the operator's question, then the core's closing order.
#include "ui/Auravox.h"

#include "language/Lang.h"

#include <QCloseEvent>

namespace av {

void TAuravox::closeEvent(QCloseEvent* event) {
    if (FCore->Closing()) {
        event->accept();
        return;
    }
    if (Options().Check_AskOnExit_Checked() && IsRecording() &&
        !Prompter().Ask(LangText(QStringLiteral("AskOnExit")))) {
        event->ignore();
        return;
    }
    event->accept();
    FCore->RequestClose(TCloseCause::Operator);
}

} // namespace av
