/*
 * Writes each event as three key lines to a day file, hands it to the live and journal lists, and
 * reads such files back. WriteEvent serializes callers under FEventLock; while the gate set by
 * SetFileGate says no, lines collect in FHeld and are flushed ahead of the next event written.
 * ReadEventLog rebuilds events from MessTime, MessType and MessText lines, and ReadEventLogs joins
 * the files of one day.
 */
#include "eventlog/EventLog.h"

#include "files/TextFiles.h"
#include "settings/CommonSettings.h"
#include "settings/PathUtils.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace av {

TEventLog::TEventLog(const TSettings& settings, TLineSink sink)
    : FSettings(settings), FSink(std::move(sink)) {}

QString TEventLog::LogFileOf(TDateTime moment) const {
    return FSettings.TxtLogFolder(moment) + FormatDateTime(QStringLiteral("yyyymmdd"), moment) +
           QStringLiteral(".log");
}

namespace {

// Events kept while the log's disk is away; beyond this the oldest are dropped.
constexpr qsizetype HeldEventLimit = 10000;

} // namespace

void TEventLog::SetFileGate(std::function<bool()> gate) {
    QMutexLocker lock(&FEventLock);
    FGate = std::move(gate);
}

// Called from WriteEvent with FEventLock held. path and lines refer into the first entry, so they
// are used before removeFirst. When AppendLines raises, removeFirst is skipped and that entry
// stays first for the next attempt.
void TEventLog::WriteHeldLines() {
    while (!FHeld.isEmpty()) {
        const auto& [path, lines] = FHeld.first();
        if (EnsureFolderOf(path))
            AppendLines(lines, path, true);
        FHeld.removeFirst();
    }
}

void TEventLog::WriteEvent(TEventKind kind, const QString& text, bool showDialog) {
    QMutexLocker lock(&FEventLock);
    const TDateTime now = Clock().Now();
    // The day file is fixed from the event's own time, so held lines later go to the file of the
    // day they happened, not the day they are flushed.
    const QString path = LogFileOf(now);
    const QStringList lines = {QStringLiteral("MessTime=") + LongTimeText(now),
                               QStringLiteral("MessType=") + EventKindName(kind),
                               QStringLiteral("MessText=") + OneLineText(text)};
    if (FGate && !FGate()) {
        // With 10000 events held, each new one pushes out the oldest.
        if (FHeld.size() >= HeldEventLimit)
            FHeld.removeFirst();
        FHeld.append({path, lines});
    } else {
        // Held lines go first so the file keeps the order of the events.
        WriteHeldLines();
        if (EnsureFolderOf(path))
            AppendLines(lines, path, true);
    }
    // Handed on under the lock, so the lists get the lines in the order of the file.
    if (!FSink)
        return;
    // The journal list gets the event only while it shows today; ShowDialog is passed to the live
    // list alone.
    if (DateOf(JournalDate()) == DateOf(now))
        FSink(TEventList::History, {kind, now, text, false});
    FSink(TEventList::Live, {kind, now, text, showDialog});
}

namespace {

// The locales to read a day file's times in: those whose month name its folder carries,
// after the archive's (which has been tried first).
QList<QLocale> OtherLocalesOfLogFile(const QString& path) {
    QList<QLocale> locales;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return locales;
    // For "a/B/c.log" the folder name "B" is the second-to-last part; a path of fewer than two
    // parts has no folder to read.
    const std::optional<TMonthSpelling> month = MonthOfName(parts[parts.size() - 2]);
    if (!month)
        return locales;
    // Seeding the set with the archive's time format skips locales whose format was tried already,
    // and each further format is tried once.
    QSet<QString> ways{ArchiveLocale().timeFormat(QLocale::LongFormat)};
    for (const QLocale& locale : month->Locales) {
        const QString way = locale.timeFormat(QLocale::LongFormat);
        if (!ways.contains(way)) {
            ways.insert(way);
            locales.append(locale);
        }
    }
    return locales;
}

} // namespace

TEventLogContents ReadEventLog(const QString& path) {
    TEventLogContents contents;
    if (!QFileInfo(path).isFile())
        return contents;
    std::optional<QList<QLocale>> others; // worked out on the first time the archive's misreads
    const auto readTime = [&](const QString& text) -> std::optional<TDateTime> {
        if (const auto time = ReadLocaleTime(text))
            return time;
        if (!others)
            others = OtherLocalesOfLogFile(path);
        for (const QLocale& locale : std::as_const(*others))
            if (const auto time = ReadLocaleTime(text, locale))
                return time;
        return std::nullopt;
    };
    TDateTime currentTime = 0;
    QString currentText;
    QString pendingKind;
    TDateTime pendingTime = 0;
    // An event is stored when the next MessType arrives or the file ends. It therefore takes the
    // latest MessText, normally the one after its MessType, and the time of the MessTime before
    // it.
    const auto addPending = [&] {
        contents.Lines.append({EventKindFromName(pendingKind), pendingTime, currentText, false});
    };
    for (const QString& line : ReadTextLines(path)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (key.compare(u"MessTime", Qt::CaseInsensitive) == 0) {
            const auto time = readTime(value);
            if (!time) {
                contents.Error = QStringLiteral("'%1' is not a valid time").arg(value.trimmed());
                // Returning here drops the event whose type is still pending.
                return contents;
            }
            currentTime = *time;
        } else if (key.compare(u"MessType", Qt::CaseInsensitive) == 0) {
            // An empty MessType value leaves nothing pending, so that event is never stored.
            if (!pendingKind.isEmpty())
                addPending();
            pendingKind = value.trimmed();
            pendingTime = currentTime;
        } else if (key.compare(u"MessText", Qt::CaseInsensitive) == 0) {
            currentText = value;
        }
    }
    if (!pendingKind.isEmpty())
        addPending();
    return contents;
}

} // namespace av

namespace av {

TEventLogContents ReadEventLogs(const QStringList& paths) {
    TEventLogContents all;
    for (const QString& path : paths) {
        TEventLogContents one = ReadEventLog(path);
        all.Lines += one.Lines;
        // Only the first error met is kept, while later files are still read.
        if (all.Error.isEmpty())
            all.Error = one.Error;
    }
    // Two files of one day (written under two locales' month names) interleave by time.
    if (paths.size() > 1)
        std::stable_sort(all.Lines.begin(), all.Lines.end(),
                         [](const TEventLine& a, const TEventLine& b) { return a.Time < b.Time; });
    return all;
}

QStringList TEventLog::LogFilesOf(TDateTime day) const {
    return FSettings.LogFiles(day);
}

} // namespace av
