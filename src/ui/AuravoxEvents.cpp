// Event lines of the two event lists and the error report.
#include "ui/Auravox.h"

#include "language/Lang.h"
#include "ui/dialogs/ErrorReportForm.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/events/EventListView.h"

#include <QTreeWidget>

namespace av {

// TEventList::Live selects the record page's log, and any other value selects the journal's
// history log.
QTreeWidget* TAuravox::EventList(TEventList list) const {
    return list == TEventList::Live ? FControls.Record.LogView : FControls.Journal.HistLogView;
}

void TAuravox::AddEventLine(TEventList list, const TEventLine& line) {
    // While the event views are inactive, the line is dropped entirely, including any dialog it
    // asks for.
    if (!EventViewsActive())
        return;
    // Only the live list is capped by the LogCount option; the history list is passed 0 instead.
    av::AddEventLine(EventList(list), line,
                     list == TEventList::Live ? Options().LogCount_Value() : 0);
    // Error lines get the error icon, and every other kind gets the information icon, both with a
    // single Ok button.
    if (line.ShowDialog) {
        const bool error = line.Kind == TEventKind::Error;
        Prompter().Show(OneLineText(line.Text), error ? TMsgKind::Error : TMsgKind::Information,
                        TMsgButton::Ok);
    }
}

void TAuravox::ShowErrorReport(const QString& message, const QString& details) {
    // The form is parented to the window and shown without blocking, so this returns at once.
    auto* form = new TErrorReportForm(message, details, this);
    form->show();
}

} // namespace av
