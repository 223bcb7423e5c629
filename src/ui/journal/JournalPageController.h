#pragma once

#include "journal/JournalRecList.h"
#include "time/DateTime.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace av {

class TEventLog;
class TPrompter;
class TSettings;
struct TJournalPageControls;

// The journal page ("Журнал"): one day of the stored records in FileView and that day's events
// in HistLogView, the day buttons, the calendar and the deletion of records. The journal list
// itself belongs to the window; this page only reads it and removes what the operator deletes.
class TJournalPageController : public QObject {
    Q_OBJECT

public:
    // Shows an unexpected error (the window's error report).
    using TErrorReporter = std::function<void(const QString& message)>;
    // The record loaded in the player, or nullptr; deletion skips it.
    using TPlayingRecordSource = std::function<const TJournalRec*()>;
    // Lets the operator pick a day, starting from the given one; nullopt when cancelled.
    using TDatePicker = std::function<std::optional<QDate>(QDate shown)>;

    // Drives the page's FileView, HistLogView, Label_JournalDate and the buttons
    // Button_PrevDay, Button_NextDay, Button_SelectDate, Button_DeleteRecord and Button_Play.
    // The shown day starts at Clock().Now() and is passed on to the event log.
    TJournalPageController(const TJournalPageControls& controls, TJournalRecList& journal,
                           const TSettings& settings, TEventLog& eventLog, TPrompter& prompter,
                           QObject* parent = nullptr);

    // Rebuilds the journal list from every description file under the storage folder. Does
    // not refresh the page.
    void LoadJournal();

    // Refills the page for the shown day: heading, rows (the noted selected row stays selected
    // while it exists, else the first row), and the day's event file. Main thread; a call from
    // another thread is queued to it. A call made while a refresh is filling (it lets pending
    // events run every 10 rows) makes that refresh start over once more.
    void RefreshJournal();

    // The shown day (with the time of day it was set with; only the day counts).
    TDateTime JournalDate() const { return FJournalDate; }
    // Shows another day: sets the date, tells the event log, refreshes.
    void SetJournalDate(TDateTime date);
    void PreviousDay();
    void NextDay();
    // Opens the date picker (the calendar dialog by default) on the shown day; a picked day
    // is shown, a cancelled picker changes nothing.
    void SelectDate();

    // Deletes the selected records after the question "DeleteRecords", except the record
    // being played: their files, a FileDelete event each, their place in the list. Then
    // refreshes.
    void DeleteSelectedRecords();

    // The records of the selected rows, top to bottom.
    QList<TJournalRecPtr> SelectedRecords() const;
    // The record shown by a row of FileView, or nullptr.
    static TJournalRecPtr RecordOf(const QTreeWidgetItem* item);

    void SetErrorReporter(TErrorReporter reporter) { FReportError = std::move(reporter); }
    void SetPlayingRecordSource(TPlayingRecordSource source) { FPlaying = std::move(source); }
    // Replaces the calendar dialog (tests); an empty picker brings the dialog back.
    void SetDatePicker(TDatePicker picker) { FPickDate = std::move(picker); }

    QTreeWidget* FileView() const { return FFileView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPage();
    void FillRows();
    // The day file into HistLogView; a reading error goes to the reporter.
    void FillHistory(const QString& path);
    std::optional<QDate> PickInDialog(QDate shown);
    void Report(const QString& message) const;

    TJournalRecList& FJournal;
    const TSettings& FSettings;
    TEventLog& FEventLog;
    TPrompter& FPrompter;
    TErrorReporter FReportError;
    TPlayingRecordSource FPlaying;
    TDatePicker FPickDate; // empty: the calendar dialog

    TDateTime FJournalDate = 0;
    bool FRefreshing = false;   // a refresh is filling the page
    bool FRefreshAgain = false; // asked for while filling: fill once more

    QTreeWidget* FFileView;
    QTreeWidget* FHistLogView;
    QLabel* FDateLabel;
    QAbstractButton* FSelectDateButton;
    QAbstractButton* FDeleteButton;
    QAbstractButton* FPlayButton;
};

} // namespace av
