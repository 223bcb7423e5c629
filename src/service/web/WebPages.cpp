/*
 * Builds the HTML of the status and day pages and serves their script and style. The status page
 * is a skeleton of empty cells with ids: status.js polls /api/status every second and fills those
 * cells by id, so the ids in StatusPage must match the script's put() calls. The day page is
 * rendered in full on the server, with journal rows, audio players, the export form and the day's
 * events; day.js only navigates and pauses other players. PageStyle gives each event kind a
 * "kind-<name>" class, which the server-rendered list and the script both use.
 */
#include "service/web/WebPages.h"

#include "encoders/EncoderList.h"

#include "eventlog/EventLog.h"
#include "journal/JournalRows.h"
#include "language/Lang.h"
#include "service/AuravoxCore.h"
#include "service/web/DayJson.h"
#include "service/web/WebFigures.h"

#include "time/Clock.h"

namespace av {

namespace {

// A translated caption escaped for HTML; every caption that enters the markup goes through here.
QString T(const char* key) {
    return LangText(QString::fromLatin1(key)).toHtmlEscaped();
}

// Every page loads the shared style sheet and its own script as deferred external files. The
// archive link in the navigation points to today's date on the clock.
QString Head(const QString& title, const char* script) {
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\">"
                          "<title>%1</title><link rel=\"stylesheet\" href=\"/style.css\">"
                          "<script src=\"/%2\" defer></script></head><body>"
                          "<nav><a href=\"/\">%3</a> | <a href=\"/day/%4\">%5</a></nav>")
        .arg(title.toHtmlEscaped(), QString::fromLatin1(script), T("WebStatus"),
             WebDateText(DateOf(Clock().Now())), T("WebArchive"));
}

// A row of the status table whose value the script fills.
QString Row(const char* captionKey, const char* id) {
    return QStringLiteral("<tr><th>%1</th><td id=\"%2\"></td></tr>")
        .arg(T(captionKey), QString::fromLatin1(id));
}

// The kind's colour comes from the style sheet (the pages allow no inline style).
QString EventItem(const TEventLine& line) {
    // Characters 11 to 18 of the moment text are its "hh:mm:ss". For a zero time the text is
    // empty, and so is the cell.
    return QStringLiteral("<li class=\"kind-%1\"><span class=\"time\">%2</span> %3</li>")
        .arg(EventKindName(line.Kind), WebMomentText(line.Time).mid(11, 8), line.Text.toHtmlEscaped());
}

} // namespace

QString StatusPage() {
    QString page = Head(LangText(QStringLiteral("WebStatusTitle")), "status.js");
    // Captions the script needs are handed over as data attributes, escaped like any text.
    page += QStringLiteral("<h1 id=\"state\" data-recording=\"%1\" data-stopped=\"%2\" "
                           "data-signal-ok=\"%3\" data-signal-lost=\"%4\" data-signal-off=\"%5\" "
                           "data-free=\"%6\"></h1>")
                .arg(T("WebRecording"), T("WebStopped"), T("WebSignalOk"), T("WebSignalLost"),
                     T("WebSignalOff"), T("WebFreeSpace"));
    page += QStringLiteral("<table>");
    // Each id here must match a put() call in StatusScript, or the script fails on a missing
    // element.
    page += Row("WebRecordStart", "recStart") + Row("WebRecordEnd", "recEnd") +
            Row("WebRecordName", "recName") + Row("WebRecordFile", "recFile") +
            Row("WebNextStart", "nextStart") + Row("WebNextStop", "nextStop") +
            Row("WebLevels", "levels") + Row("WebSignal", "signal") +
            Row("WebRecordDrive", "recordDrive") + Row("WebStorageDrive", "storageDrive") +
            Row("WebFinishing", "finishing");
    page += QStringLiteral("</table><h2>%1</h2><ul id=\"events\"></ul></body></html>\n")
                .arg(T("WebEvents"));
    return page;
}

QString DayPage(const TWebSources& sources, TDateTime day) {
    const QString date = WebDateText(day);
    QString page = Head(LangFormat(QStringLiteral("WebArchiveTitle"), {date}), "day.js");
    // Previous and next are day - 1 and day + 1, counted as whole days.
    page += QStringLiteral("<h1>%1</h1><p class=\"days\"><a id=\"previous\" href=\"/day/%2\">%3</a>"
                           " <input type=\"date\" id=\"picker\" value=\"%4\"> "
                           "<a id=\"next\" href=\"/day/%5\">%6</a></p>")
                .arg(LangFormat(QStringLiteral("WebArchiveTitle"), {date}).toHtmlEscaped(),
                     WebDateText(day - 1), T("WebPreviousDay"), date, WebDateText(day + 1),
                     T("WebNextDay"));
    // The export form: a stretch of this day (or across days) as one file.
    QString formats = QStringLiteral("<option value=\"\">WAV</option>");
    // Each option's value is the trimmed format text; the empty value stands for WAV.
    for (const TEncoder& encoder : sources.Core.EncoderList()) {
        for (const TEncoderFormat& format : encoder.Formats)
            formats += QStringLiteral("<option value=\"%1\">%2</option>")
                           .arg(format.Format.trimmed().toHtmlEscaped(),
                                (encoder.Description + QStringLiteral(": ") + format.Format)
                                    .toHtmlEscaped());
    }
    // Both fields are prefilled with this day's first hour, midnight to 01:00, and step 1 allows
    // seconds to be entered.
    page += QStringLiteral("<form class=\"export\" id=\"export\" action=\"/export\" method=\"get\">"
                           "<label>%1 <input type=\"datetime-local\" step=\"1\" name=\"from\" "
                           "value=\"%2T00:00:00\" required></label> "
                           "<label>%3 <input type=\"datetime-local\" step=\"1\" name=\"to\" "
                           "value=\"%2T01:00:00\" required></label> "
                           "<select name=\"format\">%4</select> "
                           "<button type=\"submit\">%5</button></form>")
                .arg(T("WebExportFrom"), date, T("WebExportTo"), formats, T("WebExport"));
    page += QStringLiteral("<div class=\"day\"><div class=\"records\">");
    const TJournalRecList& journal = sources.Core.Journal();
    const QList<TJournalRow> rows = JournalRows(journal, day);
    // With no records, a notice replaces the table.
    if (rows.isEmpty()) {
        page += QStringLiteral("<p>%1</p>").arg(T("WebNoRecords"));
    } else {
        page += QStringLiteral("<table id=\"records\"><tr>");
        // The column captions come from one translated text split at "|", and the cells of each
        // row below follow that order. The extra empty header is for the player column.
        for (const QString& caption : LangText(QStringLiteral("WebColumns")).split(u'|'))
            page += QStringLiteral("<th>%1</th>").arg(caption.toHtmlEscaped());
        page += QStringLiteral("<th></th></tr>");
        for (const TJournalRow& row : rows) {
            // The same address serves the inline player and, with "?download=1", the download
            // link.
            const QString address = RecordAddress(journal, row.Record);
            page +=
                QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td class=\"name\">%4</td>"
                               "<td>%5</td><td><audio controls preload=\"none\" src=\"%6\">"
                               "</audio> <a href=\"%6?download=1\">%7</a></td></tr>")
                    .arg(row.StartText.toHtmlEscaped(), row.StopText.toHtmlEscaped(),
                         row.LengthText.toHtmlEscaped(), row.Description.toHtmlEscaped(),
                         row.FormatText.toHtmlEscaped(), address.toHtmlEscaped(), T("WebDownload"));
        }
        page += QStringLiteral("</table>");
    }
    page += QStringLiteral("</div><div class=\"events\"><h2>%1</h2><ul id=\"dayEvents\">")
                .arg(T("WebEvents"));
    // The day's events come from that day's log files, in the order they are read.
    for (const TEventLine& line : ReadEventLogs(sources.Core.EventLog().LogFilesOf(day)).Lines)
        page += EventItem(line);
    page += QStringLiteral("</ul></div></div></body></html>\n");
    return page;
}

// The script sets textContent only, never markup. poll() schedules the next request once the
// current one has finished, so requests never overlap, and a failed fetch is skipped silently.
// duration() writes seconds as "Nd hh:mm:ss": 90061 gives "1d 01:01:01". drive() shows free space
// in whole MiB, dividing by 1048576. Events arrive oldest first and are listed newest first.
QByteArray StatusScript() {
    return QByteArrayLiteral(R"JS('use strict';
function put(id, text) { document.getElementById(id).textContent = text; }
function fill(text, values) {
  let i = 0;
  return text.replace(/%s/g, () => String(values[i++]));
}
function duration(seconds) {
  const s = Math.max(0, Math.floor(seconds));
  const d = Math.floor(s / 86400);
  const hms = new Date((s % 86400) * 1000).toISOString().substring(11, 19);
  return (d > 0 ? d + 'd ' : '') + hms;
}
function drive(state, info) {
  return fill(state.dataset.free, [Math.floor(info.freeBytes / 1048576), duration(info.freeSeconds)]);
}
function show(s) {
  const state = document.getElementById('state');
  state.textContent = s.recording ? state.dataset.recording : state.dataset.stopped;
  state.className = s.recording ? 'recording' : 'stopped';
  const r = s.record || {};
  const shown = t => (t || '').replace('T', ' ').substring(0, 19);
  put('recStart', shown(r.start));
  put('recEnd', shown(r.plannedEnd));
  put('recName', r.name || '');
  put('recFile', r.file || '');
  put('nextStart', s.nextStartText);
  put('nextStop', s.nextStopText);
  put('levels', s.levels.map(v => v.toFixed(1)).join(' / '));
  const g = s.signal;
  put('signal', !g.watched ? state.dataset.signalOff
      : g.lost || g.silenceSeconds > 0 ? fill(state.dataset.signalLost, [g.silenceSeconds])
      : state.dataset.signalOk);
  document.getElementById('signal').className = g.lost ? 'lost' : '';
  put('recordDrive', drive(state, s.recordDrive));
  put('storageDrive', drive(state, s.storageDrive));
  put('finishing', String(s.finishing));
  const list = document.getElementById('events');
  const items = [];
  for (const e of s.events.slice().reverse()) {
    const li = document.createElement('li');
    li.className = 'kind-' + e.kind;
    const time = document.createElement('span');
    time.className = 'time';
    time.textContent = e.time.substring(11, 19);
    li.append(time, ' ' + e.text);
    items.push(li);
  }
  list.replaceChildren(...items);
}
async function poll() {
  try {
    const response = await fetch('/api/status', {cache: 'no-store'});
    if (response.ok) show(await response.json());
  } catch (e) {}
  setTimeout(poll, 1000);
}
poll();
)JS");
}

// The date picker navigates only once its value is a full date. The play listener runs in the
// capture phase because media play events do not bubble.
QByteArray DayScript() {
    return QByteArrayLiteral(R"JS('use strict';
document.getElementById('picker').addEventListener('change', e => {
  if (/^\d{4}-\d{2}-\d{2}$/.test(e.target.value)) location.href = '/day/' + e.target.value;
});
// One record plays at a time.
document.addEventListener('play', e => {
  for (const a of document.querySelectorAll('audio')) if (a !== e.target) a.pause();
}, true);
)JS");
}

// Walks the kind codes from ProgStart to Info and gives each kind with a non-zero colour a rule.
// The colour is written in hex and padded to six digits, so 0xff gives "#0000ff".
QByteArray PageStyle() {
    QByteArray kinds;
    for (int code = static_cast<int>(TEventKind::ProgStart);
         code <= static_cast<int>(TEventKind::Info); ++code) {
        const auto kind = static_cast<TEventKind>(code);
        if (const unsigned color = EventKindColor(kind))
            kinds += ".kind-" + EventKindName(kind).toLatin1() + " { background: #" +
                     QByteArray::number(color, 16).rightJustified(6, '0') + "; }\n";
    }
    return kinds + QByteArrayLiteral(R"CSS(body { font-family: sans-serif; margin: 1em; }
table { border-collapse: collapse; }
th, td { text-align: left; padding: 2px 8px; border-bottom: 1px solid #ddd; }
.recording { color: #b00; }
.lost { background: #ff0; color: #f00; }
.time { font-family: monospace; }
ul { list-style: none; padding: 0; }
li { padding: 1px 4px; }
.day { display: flex; gap: 2em; flex-wrap: wrap; }
.export { margin: 0.5em 0 1.5em; }
.export select { max-width: 20em; }
)CSS");
}

} // namespace av
