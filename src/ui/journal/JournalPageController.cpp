/*
 * Drives the journal page. It keeps the shown day in FJournalDate and keeps the event log's
 * journal date in step with it. It fills the record list (FileView) and the day's history list.
 * Button clicks, plus keys and clicks caught by its event filter, lead to day navigation, date
 * picking, deleting and playing. RefreshJournal runs only on the owner thread and guards against
 * re-entry, because filling rows lets pending events run. Optional hooks FPickDate, FReportError
 * and FPlaying, when set, replace the calendar dialog, the warning output and the playing-record
 * lookup.
 */
#include "ui/journal/JournalPageController.h"

#include "app/Prompt.h"
#include "audio/playback/FileDuration.h"
#include "eventlog/EventLog.h"
#include "journal/JournalRows.h"
#include "language/Lang.h"
#include "settings/CommonSettings.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"
#include "ui/events/EventListView.h"
#include "ui/journal/JournalDateDialog.h"
#include "ui/mainwindow/JournalPage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <exception>

namespace av {

namespace {

// Rows let pending events run after every this many rows, so a full day does not freeze.
constexpr int RowsBetweenEvents = 10;

// A row of FileView keeps its record alive until the next refresh, even when a worker has
// taken it out of the list meanwhile.
class TJournalItem : public QTreeWidgetItem {
public:
    // A type of its own lets RecordOf check an item before casting it.
    static constexpr int ItemType = QTreeWidgetItem::UserType + 51;

    // Column order: start, stop, length, description, format.
    explicit TJournalItem(const TJournalRow& row)
        : QTreeWidgetItem(QStringList{row.StartText, row.StopText, row.LengthText, row.Description,
                                      row.FormatText},
                          ItemType),
          Record(row.Record) {}

    // Shared ownership keeps the record valid while the row exists.
    TJournalRecPtr Record;
};

} // namespace

TJournalPageController::TJournalPageController(const TJournalPageControls& controls,
                                               TJournalRecList& journal, const TSettings& settings,
                                               TEventLog& eventLog, TPrompter& prompter,
                                               QObject* parent)
    : QObject(parent), FJournal(journal), FSettings(settings), FEventLog(eventLog),
      FPrompter(prompter), FJournalDate(Clock().Now()), FFileView(controls.FileView),
      FHistLogView(controls.HistLogView), FDateLabel(controls.Label_JournalDate),
      FSelectDateButton(controls.Button_SelectDate), FDeleteButton(controls.Button_DeleteRecord),
      FPlayButton(controls.Button_Play) {
    // The event log gets the starting day before any refresh.
    FEventLog.SetJournalDate(FJournalDate);

    connect(controls.Button_PrevDay, &QAbstractButton::clicked, this,
            &TJournalPageController::PreviousDay);
    connect(controls.Button_NextDay, &QAbstractButton::clicked, this,
            &TJournalPageController::NextDay);
    connect(FSelectDateButton, &QAbstractButton::clicked, this,
            &TJournalPageController::SelectDate);
    connect(FDeleteButton, &QAbstractButton::clicked, this,
            &TJournalPageController::DeleteSelectedRecords);
    // Playing belongs to the player; a double-click asks for it as Enter does.
    connect(FFileView, &QTreeWidget::itemDoubleClicked, FPlayButton, &QAbstractButton::click);
    // Keys on the record list and clicks on the date label are handled in eventFilter.
    FFileView->installEventFilter(this);
    FDateLabel->installEventFilter(this);
}

void TJournalPageController::LoadJournal() {
    // The core cannot read compressed files; the player's decoder tells their length.
    const QList<TJournalLoadReport> reports =
        FJournal.LoadFromFolder(FSettings.StorageFolder(), DecodedSoundLength);
    try {
        // Each damaged description found while loading becomes one Error event that names the file
        // it was kept as. A failure to write stops the loop and is reported. Exceptions from
        // LoadFromFolder itself are not caught here.
        for (const TJournalLoadReport& report : reports)
            FEventLog.WriteEvent(TEventKind::Error,
                                 LangFormat(QStringLiteral("DescriptionDamaged"), {report.KeptAs}),
                                 false);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
}

// --- Days ---

void TJournalPageController::SetJournalDate(TDateTime date) {
    // Updates the day and the event log together, then redraws the whole page.
    FJournalDate = date;
    FEventLog.SetJournalDate(date);
    RefreshJournal();
}

void TJournalPageController::PreviousDay() {
    // One day back; NextDay adds one day the same way.
    SetJournalDate(FJournalDate - 1);
}

void TJournalPageController::NextDay() {
    SetJournalDate(FJournalDate + 1);
}

void TJournalPageController::SelectDate() {
    const QDate shown = ToQDate(FJournalDate);
    // The hook, when set, replaces the dialog. A cancelled pick or an invalid date leaves the day
    // unchanged.
    const std::optional<QDate> picked = FPickDate ? FPickDate(shown) : PickInDialog(shown);
    if (picked && picked->isValid())
        SetJournalDate(ToDateTime(*picked));
}

std::optional<QDate> TJournalPageController::PickInDialog(QDate shown) {
    return TJournalDateDialog::Pick(FSelectDateButton, shown);
}

// --- Refresh ---

void TJournalPageController::RefreshJournal() {
    // Called from another thread, it posts itself to the controller's thread and returns at once;
    // the refresh happens later.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &TJournalPageController::RefreshJournal,
                                  Qt::QueuedConnection);
        return;
    }
    // Pending events run while the rows are filled; a refresh they ask for must not fill the
    // view in the middle of this one.
    if (FRefreshing) {
        FRefreshAgain = true;
        return;
    }
    // The scope guard clears the flag even if FillPage throws.
    FRefreshing = true;
    const auto done = qScopeGuard([this] { FRefreshing = false; });
    // Requests made while the page is filling only set FRefreshAgain, so any number of them cause
    // just one more pass.
    do {
        FRefreshAgain = false;
        FillPage();
    } while (FRefreshAgain);
}

void TJournalPageController::FillPage() {
    // Setting the event log's date again here makes the log match the day even when events changed
    // it during a previous fill.
    FEventLog.SetJournalDate(FJournalDate);
    FDateLabel->setText(JournalHeading(FJournalDate));
    FillRows();
    FillHistory(FEventLog.LogFileOf(FJournalDate));
}

void TJournalPageController::FillRows() {
    // Remembers the index of the first selected row, or -1 when none is selected.
    int noted = -1;
    for (int i = 0; i < FFileView->topLevelItemCount() && noted < 0; ++i)
        if (FFileView->topLevelItem(i)->isSelected())
            noted = i;

    const QList<TJournalRow> rows = JournalRows(FJournal, FJournalDate);
    {
        // The guard turns repainting back on even when an exception leaves the block.
        FFileView->setUpdatesEnabled(false);
        const auto update = qScopeGuard([this] { FFileView->setUpdatesEnabled(true); });
        FFileView->clear();
        // Every second row (indices 1, 3, 5 and so on) is shaded.
        const QBrush odd{QColor::fromRgb(JournalOddRowColor)};
        for (int i = 0; i < rows.size(); ++i) {
            auto* item = new TJournalItem(rows[i]);
            if (i % 2 == 1)
                for (int column = 0; column < item->columnCount(); ++column)
                    item->setBackground(column, odd);
            FFileView->addTopLevelItem(item);
            // Events run after rows 10, 20, 30 and so on, so a 35-row day lets them run three
            // times.
            if ((i + 1) % RowsBetweenEvents == 0)
                QCoreApplication::processEvents();
        }
    }

    // Pending events may have changed the rows meanwhile: count what is there now.
    const int selected = RowToSelectAfterRefresh(noted, FFileView->topLevelItemCount());
    // A negative result means no row is selected.
    if (selected >= 0) {
        QTreeWidgetItem* item = FFileView->topLevelItem(selected);
        FFileView->setCurrentItem(item); // also makes it the only selected row
        item->setSelected(true);
        FFileView->scrollToItem(item);
    }
}

void TJournalPageController::FillHistory(const QString& path) {
    // The day may have files under several spellings of its month folder.
    QStringList paths = FEventLog.LogFilesOf(FJournalDate);
    // The given path goes first when it is an existing file not already among the day's files.
    if (!paths.contains(path) && QFileInfo(path).isFile())
        paths.prepend(path);
    const TEventLogContents contents = ReadEventLogs(paths);
    FillEventList(FHistLogView, contents.Lines);
    // Rows that could be read are still shown; only the read error is reported.
    if (!contents.Error.isEmpty())
        Report(contents.Error);
}

// The hook, when set, receives the message; otherwise it goes to Qt's warning output.
void TJournalPageController::Report(const QString& message) const {
    if (FReportError)
        FReportError(message);
    else
        qWarning("%s", qPrintable(message));
}

// --- Deleting ---

TJournalRecPtr TJournalPageController::RecordOf(const QTreeWidgetItem* item) {
    // Returns nullptr for a null item or for an item of another type, so the static cast only sees
    // journal rows.
    if (!item || item->type() != TJournalItem::ItemType)
        return nullptr;
    return static_cast<const TJournalItem*>(item)->Record;
}

// Records are returned in view order; selected rows without a record are skipped.
QList<TJournalRecPtr> TJournalPageController::SelectedRecords() const {
    QList<TJournalRecPtr> records;
    for (int i = 0; i < FFileView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FFileView->topLevelItem(i);
        if (item->isSelected())
            if (TJournalRecPtr record = RecordOf(item))
                records.append(std::move(record));
    }
    return records;
}

void TJournalPageController::DeleteSelectedRecords() {
    const QList<TJournalRecPtr> selected = SelectedRecords();
    // Nothing is asked when nothing is selected.
    if (selected.isEmpty())
        return;
    // Any answer other than Yes cancels, including closing the dialog, which counts as No.
    if (FPrompter.Show(LangText(QStringLiteral("DeleteRecords")), TMsgKind::Question,
                       TMsgButton::Yes | TMsgButton::No) != TMsgButton::Yes)
        return;
    // The record now playing, if any, is skipped and keeps its files.
    const TJournalRec* playing = FPlaying ? FPlaying() : nullptr;
    try {
        for (const TJournalRecPtr& record : selected) {
            if (record.get() == playing)
                continue;
            // A record a retention run took meanwhile is gone already, with its own event.
            if (!FJournal.Remove(record.get()))
                continue;
            // Files are deleted only after the record has left the journal, and each deletion is
            // logged as one FileDelete event.
            record->DeleteFiles();
            FEventLog.WriteEvent(TEventKind::FileDelete,
                                 DeleteEventText(*record, QStringLiteral("DeleteManual")), false);
        }
    } catch (const std::exception& e) {
        // An unwritable log file ends the deleting; the page still shows what is left.
        Report(QString::fromUtf8(e.what()));
    }
    // The page is redrawn even after a failure, so it shows what remains.
    RefreshJournal();
}

// --- Keys and clicks ---

bool TJournalPageController::eventFilter(QObject* watched, QEvent* event) {
    // Return or Enter clicks Play, and Delete clicks the delete button. Both keys are consumed,
    // and a disabled button ignores the click.
    if (watched == FFileView && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            FPlayButton->click();
            return true;
        case Qt::Key_Delete:
            FDeleteButton->click();
            return true;
        default:
            break;
        }
    } else if (watched == FDateLabel && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            FDateLabel->rect().contains(mouse->position().toPoint())) {
            SelectDate();
            return true;
        }
    }
    // Every other event goes on to the base handler.
    return QObject::eventFilter(watched, event);
}

} // namespace av
