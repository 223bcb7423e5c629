#include "eventlog/EventLog.h"

#include "files/TextFiles.h"
#include "jobs/FileWorkQueue.h"
#include "settings/CommonSettings.h"
#include "settings/PathUtils.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"

#include <QFile>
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
    QMutexLocker lock(&FFileLock);
    FGate = std::move(gate);
}

void TEventLog::WriteHeldLines() {
    while (!FHeld.isEmpty()) {
        const auto& [path, lines] = FHeld.first();
        if (EnsureFolderOf(path))
            AppendLines(lines, path, true);
        FHeld.removeFirst();
    }
}

void TEventLog::WriteToFile(const QString& path, const QStringList& lines) {
    QMutexLocker lock(&FFileLock);
    if (FGate && !FGate()) {
        if (FHeld.size() >= HeldEventLimit)
            FHeld.removeFirst();
        FHeld.append({path, lines});
        return;
    }
    WriteHeldLines();
    if (EnsureFolderOf(path))
        AppendLines(lines, path, true);
}

void TEventLog::WriteEvent(TEventKind kind, const QString& text, bool showDialog) {
    QMutexLocker lock(&FEventLock);
    const TDateTime now = Clock().Now();
    const QString path = LogFileOf(now);
    const QStringList lines = {QStringLiteral("MessTime=") + LongTimeText(now),
                               QStringLiteral("MessType=") + EventKindName(kind),
                               QStringLiteral("MessText=") + OneLineText(text)};
    // Posted under the lock, so the queue keeps the order of the events.
    if (TFileWorkQueue* queue = FQueue.load())
        queue->Post([this, path, lines] { WriteToFile(path, lines); });
    else
        WriteToFile(path, lines);
    // Handed on under the lock, so the lists get the lines in the order of the file.
    if (!FSink)
        return;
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
    const std::optional<TMonthSpelling> month = MonthOfName(parts[parts.size() - 2]);
    if (!month)
        return locales;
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

namespace {

// Reads the events of a day file's lines (path names the file, for its month folder's locales).
TEventLogContents ParseEventLines(const QString& path, const QStringList& fileLines) {
    TEventLogContents contents;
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
    const auto addPending = [&] {
        contents.Lines.append({EventKindFromName(pendingKind), pendingTime, currentText, false});
    };
    for (const QString& line : fileLines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (key.compare(u"MessTime", Qt::CaseInsensitive) == 0) {
            const auto time = readTime(value);
            if (!time) {
                contents.Error = QStringLiteral("'%1' is not a valid time").arg(value.trimmed());
                return contents;
            }
            currentTime = *time;
        } else if (key.compare(u"MessType", Qt::CaseInsensitive) == 0) {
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

bool IsTypeLine(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && line.left(eq).trimmed().compare(u"MessType", Qt::CaseInsensitive) == 0;
}

// Beyond this the tail is cut even when it holds fewer events: a file of one endless line
// must not fill the memory either.
constexpr qint64 MaxTailBytes = 16 * 1024 * 1024;
constexpr qint64 TailPiece = 64 * 1024;

} // namespace

TEventLogContents ReadEventLog(const QString& path) {
    if (!QFileInfo(path).isFile())
        return {};
    return ParseEventLines(path, ReadTextLines(path));
}

TEventLogContents ReadEventLogTail(const QString& path, int maxEvents) {
    QFile file(path);
    if (maxEvents <= 0 || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // From the end in pieces until one event more than asked is seen (it tells that older
    // ones were left out), the file's start, or the byte bound.
    static const QByteArray typeMark = QByteArrayLiteral("\nmesstype");
    qint64 pos = file.size();
    QByteArray tail;
    int marks = 0;
    while (pos > 0 && marks <= maxEvents && tail.size() < MaxTailBytes) {
        const qint64 size = std::min(TailPiece, pos);
        pos -= size;
        if (!file.seek(pos))
            break;
        const QByteArray piece = file.read(size);
        if (piece.size() != size)
            break;
        // The piece and the start of what was read before, for a mark across the border.
        const QByteArray seam = (piece + tail.left(typeMark.size())).toLower();
        marks += static_cast<int>(seam.count(typeMark));
        tail.prepend(piece);
    }
    bool trimmed = false;
    if (pos > 0) {
        // The first line is cut: it starts in what was not read.
        const qsizetype first = tail.indexOf('\n');
        tail.remove(0, first < 0 ? tail.size() : first + 1);
        trimmed = true;
    }
    QStringList lines = SplitTextLines(std::move(tail));
    qsizetype types = std::count_if(lines.cbegin(), lines.cend(), IsTypeLine);
    if (types > maxEvents) {
        // Lines up to the last left-out event's type line go; its text line only sets the
        // current text, which the next kept event's own text line replaces.
        qsizetype drop = 0;
        for (qsizetype extra = types - maxEvents; extra > 0; ++drop)
            if (IsTypeLine(lines[drop]))
                --extra;
        lines.remove(0, drop);
        trimmed = true;
    }
    TEventLogContents contents = ParseEventLines(path, lines);
    contents.Trimmed = trimmed;
    return contents;
}

} // namespace av

namespace av {

TEventLogContents ReadEventLogs(const QStringList& paths) {
    TEventLogContents all;
    for (const QString& path : paths) {
        TEventLogContents one = ReadEventLog(path);
        all.Lines += one.Lines;
        if (all.Error.isEmpty())
            all.Error = one.Error;
    }
    // Two files of one day (written under two locales' month names) interleave by time.
    if (paths.size() > 1)
        std::stable_sort(all.Lines.begin(), all.Lines.end(),
                         [](const TEventLine& a, const TEventLine& b) { return a.Time < b.Time; });
    return all;
}

TEventLogContents ReadEventLogsTail(const QStringList& paths, int maxEvents) {
    TEventLogContents all;
    for (const QString& path : paths) {
        TEventLogContents one = ReadEventLogTail(path, maxEvents);
        all.Lines += one.Lines;
        all.Trimmed = all.Trimmed || one.Trimmed;
        if (all.Error.isEmpty())
            all.Error = one.Error;
    }
    if (paths.size() > 1)
        std::stable_sort(all.Lines.begin(), all.Lines.end(),
                         [](const TEventLine& a, const TEventLine& b) { return a.Time < b.Time; });
    if (all.Lines.size() > maxEvents) {
        all.Lines.remove(0, all.Lines.size() - std::max(maxEvents, 0));
        all.Trimmed = true;
    }
    return all;
}

bool TEventLog::Flush(std::chrono::milliseconds bound) const {
    TFileWorkQueue* queue = FQueue.load();
    return !queue || queue->Flush(bound);
}

QStringList TEventLog::LogFilesOf(TDateTime day) const {
    return FSettings.LogFiles(day);
}

} // namespace av
