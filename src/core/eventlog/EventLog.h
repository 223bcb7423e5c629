#pragma once

#include "eventlog/EventKind.h"
#include "files/TextFiles.h"
#include "time/DateTime.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace av {

class TSettings;

// One line of an event list.
struct TEventLine {
    TEventKind Kind = TEventKind::None;
    TDateTime Time = 0;
    QString Text;
    bool ShowDialog = false;
};

// The two event lists: the live one of the record page and the journal's list of a day.
enum class TEventList { Live, History };

// Writes events to the daily log file and hands their lines to the event lists.
class TEventLog {
public:
    // Receives each line for a list; called on the writer's thread, it must hand the line to
    // the main thread without waiting (QueueEventLine).
    using TLineSink = std::function<void(TEventList, const TEventLine&)>;

    TEventLog(const TSettings& settings, TLineSink sink);

    // Callable from any thread. Raises EInOutError when the day file cannot be written; the
    // event then reaches neither list. When the log folder cannot be made, the event is only
    // shown.
    void WriteEvent(TEventKind kind, const QString& text, bool showDialog);

    // The day shown by the journal page; events of that day also go to its list.
    void SetJournalDate(TDateTime date) { FJournalDate.store(DateOf(date)); }
    TDateTime JournalDate() const { return FJournalDate.load(); }

    // Day file of a moment: TxtLogFolder + "yyyymmdd.log".
    QString LogFileOf(TDateTime moment) const;
    // The day's existing files under every spelling of its month folder (processes under
    // other locales may have written some).
    QStringList LogFilesOf(TDateTime day) const;

    // Asked before each write to the day file: while it says no (the storage disk is gone),
    // lines are kept in memory and written, in order, with the first event after it says yes
    // again; nothing is made under a bare mount point meanwhile.
    void SetFileGate(std::function<bool()> gate);

private:
    void WriteHeldLines();

    const TSettings& FSettings;
    TLineSink FSink;
    QMutex FEventLock; // keeps the three lines of one event together and orders the events
    std::function<bool()> FGate;
    QList<std::pair<QString, QStringList>> FHeld; // day file, lines; while the gate is shut
    std::atomic<double> FJournalDate{0};
};

// The events of a day file in file order. Reading stops at a "MessTime" that is not a time;
// Error then says so and Lines holds the events read until then.
struct TEventLogContents {
    QList<TEventLine> Lines;
    QString Error;
};
// Times are read in the archive's locale, then in those whose month name the file's folder
// carries.
TEventLogContents ReadEventLog(const QString& path);
// The events of several files of one day, ordered by time (equal times in file order).
TEventLogContents ReadEventLogs(const QStringList& paths);

} // namespace av
