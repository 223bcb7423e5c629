// The export of a stretch of the archive from the journal page.
#include "ui/Auravox.h"

#include "time/Clock.h"
#include "ui/journal/ExportDialog.h"
#include "ui/journal/JournalPageController.h"

#include <QToolButton>

#include <algorithm>

namespace av {

void TAuravox::CreateExportPart() {
    connect(FControls.Journal.Button_Export, &QAbstractButton::clicked, this,
            &TAuravox::ShowExportDialog);
}

TExportDialog* TAuravox::MakeExportDialog() {
    auto* dialog = new TExportDialog(Settings(), Options(), FCore->EncoderList(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The selected records' span; without a selection, the hour before this time of the shown
    // day.
    const QList<TJournalRecPtr> selected = FJournalPage->SelectedRecords();
    if (!selected.isEmpty()) {
        TDateTime from = selected.first()->Start;
        TDateTime to = selected.first()->Stop;
        for (const TJournalRecPtr& record : selected) {
            from = std::min(from, record->Start);
            to = std::max(to, record->Stop);
        }
        dialog->SetRange(from, std::min(to, from + 1.0));
    } else {
        const TDateTime now = Clock().Now();
        const TDateTime end = DateOf(FJournalPage->JournalDate()) + (now - DateOf(now));
        dialog->SetRange(end - 1.0 / 24, end);
    }
    return dialog;
}

void TAuravox::ShowExportDialog() {
    MakeExportDialog()->open();
}

} // namespace av
