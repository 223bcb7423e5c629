// Event lines of the two event lists and the error report.
#include "ui/Auravox.h"

#include "language/Lang.h"
#include "ui/dialogs/ErrorReportForm.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/events/EventListView.h"

#include <QMetaObject>
#include <QTreeWidget>

namespace av {

void TAuravox::WriteEvent(TEventKind kind, const QString& text, bool showDialog) {
    FEventLog->WriteEvent(kind, text, showDialog);
}

QTreeWidget* TAuravox::EventList(TEventList list) const {
    return findChild<QTreeWidget*>(list == TEventList::Live ? QStringLiteral("LogView")
                                                            : QStringLiteral("HistLogView"));
}

void TAuravox::AddEventLine(TEventList list, const TEventLine& line) {
    if (!FEventViewsActive)
        return;
    av::AddEventLine(EventList(list), line,
                     list == TEventList::Live ? Options().LogCount_Value() : 0);
    if (line.ShowDialog) {
        const bool error = line.Kind == TEventKind::Error;
        FPrompter->Show(OneLineText(line.Text), error ? TMsgKind::Error : TMsgKind::Information,
                        TMsgButton::Ok);
    }
}

void TAuravox::ReportError(const QString& message, const QString& details) {
    TErrorReportForm::Report(
        this, Settings().DataFolder + Settings().AppName + QStringLiteral("_Errors.log"), message,
        details);
}

} // namespace av
