/*
 * Serves the web front end's HTTP requests. handleRequest checks each request, then sends record
 * addresses to ServeRecord, "/export" to ServeExport and every other path to Route, whose
 * in-memory reply SendReply writes at once. Records and exports outlive the call. TRecordStream
 * and TExportDownload hold copies of FActive (and FExporting for exports), so the use counts
 * checked at the next request include them until they let go. Replies from memory hold no copy and
 * never count.
 */
#include "service/web/WebServer.h"

#include "service/web/ExportDownload.h"

#include "journal/JournalRecList.h"
#include "service/AuravoxCore.h"
#include "service/web/ByteRange.h"
#include "service/web/DayJson.h"
#include "service/web/Metrics.h"
#include "service/web/RecordStream.h"
#include "service/web/StatusJson.h"
#include "service/web/WebFigures.h"
#include "service/web/WebPages.h"
#include "time/Clock.h"

#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslServer>
#include <QTcpServer>

namespace av {

namespace {

// The Content-Security-Policy header sent only with the HTML pages, through WithPageSecurity.
// JSON, scripts, styles, metrics and records go without it.
const QByteArray PageSecurity = QByteArrayLiteral(
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "media-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'");

// The suffix is compared in lower case, so "A.MP3" and "a.mp3" both give audio/mpeg. Any other
// suffix, or none, gives application/octet-stream, which the nosniff header keeps browsers from
// reinterpreting.
QByteArray SoundType(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"mp3")
        return QByteArrayLiteral("audio/mpeg");
    if (suffix == u"wav")
        return QByteArrayLiteral("audio/wav");
    if (suffix == u"ogg" || suffix == u"oga")
        return QByteArrayLiteral("audio/ogg");
    if (suffix == u"flac")
        return QByteArrayLiteral("audio/flac");
    if (suffix == u"m4a" || suffix == u"aac")
        return QByteArrayLiteral("audio/aac");
    return QByteArrayLiteral("application/octet-stream");
}

// "2026-12-13_09-30-00.mp3": the record's date and time, whatever its file is called.
QByteArray DownloadName(const TJournalRec& record) {
    QString name = ToQDateTime(record.Start).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString suffix = QFileInfo(record.FilePath).suffix();
    // The suffix is kept only when it is 1 to 8 ASCII letters or digits, so nothing from the file
    // name can bring a quote or semicolon into Content-Disposition. "x.tar.gz" keeps "gz", and
    // "x.m-p3" gets no suffix.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (plain.match(suffix).hasMatch())
        name += u'.' + suffix;
    // Every character is an ASCII digit, '-', '_', '.' or a checked suffix character, so the
    // Latin-1 conversion loses nothing.
    return name.toLatin1();
}

TWebReply WithPageSecurity(TWebReply reply) {
    reply.Headers.append({QByteArrayLiteral("Content-Security-Policy"), PageSecurity});
    return reply;
}

} // namespace

bool WebPathRefused(const QUrl& url) {
    // The fully encoded path is checked first, in lower case so "%2F" and "%2f" are alike. An
    // encoded slash would decode into a separator the split below could not tell from a real one.
    // Any "%2e" is refused outright, even inside "a%2eb".
    const QString encoded = url.path(QUrl::FullyEncoded);
    // The length limit counts encoded characters, so a 513-character encoded path gives 400 even
    // if it decodes shorter.
    if (encoded.size() > TWebServer::MaxPathLength || !encoded.startsWith(u'/'))
        return true;
    const QString lower = encoded.toLower();
    for (const char* bad : {"%2f", "%5c", "%00", "%2e", "\\"})
        if (lower.contains(QLatin1String(bad)))
            return true;
    const QString path = url.path(QUrl::FullyDecoded);
    for (QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\\')
            return true;
    // "/day/" splits into "day" and "", so a trailing empty step passes. "/" gives a single empty
    // step and passes. "//x" and "/a//b" are refused.
    const QStringList steps = path.mid(1).split(u'/');
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // An empty step only at the end ("/day/").
        if (steps[i].isEmpty() && i + 1 < steps.size())
            return true;
        if (steps[i] == u"." || steps[i] == u"..")
            return true;
    }
    return false;
}

TWebServer::TWebServer(TWebSources sources, const QString& user, const QString& passwordHash,
                       QObject* parent)
    : QAbstractHttpServer(parent), FSources(sources) {
    FAuth.Configure(user, passwordHash);
}

// On failure the listener is deleted and its error text returned. On success FPort takes the port
// actually bound, so asking for port 0 reports the one the system chose.
std::optional<QString> TWebServer::Listen(const QHostAddress& address, quint16 port,
                                          const QSslConfiguration* tls) {
    QTcpServer* server = nullptr;
    if (tls) {
        auto* secure = new QSslServer(this);
        secure->setSslConfiguration(*tls);
        server = secure;
    } else {
        server = new QTcpServer(this);
    }
    if (!server->listen(address, port)) {
        const QString reason = server->errorString();
        delete server;
        return reason;
    }
    FPort = server->serverPort();
    bind(server);
    return std::nullopt;
}

void TWebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    SendReply(responder, TWebReply::Refusal(404),
              request.method() == QHttpServerRequest::Method::Head);
}

bool TWebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    // Minus one removes the server's own reference. With 16 streams and exports holding copies,
    // the next request gets 503 before even its password is checked.
    if (FActive.use_count() - 1 >= MaxActive) {
        TWebReply busy = TWebReply::Refusal(503);
        busy.Headers.append({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1")});
        SendReply(responder, busy, head);
        return true;
    }
    // An absent or wrong Authorization header gets 401 with a Basic challenge. Method and path are
    // judged only for authenticated clients.
    if (!FAuth.Allows(request.value(QByteArrayLiteral("Authorization")))) {
        TWebReply refused = TWebReply::Refusal(401);
        refused.Headers.append({QByteArrayLiteral("WWW-Authenticate"),
                                QByteArrayLiteral("Basic realm=\"Auravox\", charset=\"UTF-8\"")});
        SendReply(responder, refused, head);
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get && !head) {
        TWebReply refused = TWebReply::Refusal(405);
        refused.Headers.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")});
        SendReply(responder, refused, head);
        return true;
    }
    // Every later step works on the path only after WebPathRefused has passed it.
    const QUrl url = request.url();
    if (WebPathRefused(url)) {
        SendReply(responder, TWebReply::Refusal(400), head);
        return true;
    }
    const QString path = url.path();
    // For example, "/record/2026-12-13/093000" or "/record/2026-12-13/093000-2": the date, six
    // digits of start time and an optional number of 1 to 3 digits.
    static const QRegularExpression record(
        QStringLiteral("^/record/(\\d{4}-\\d{2}-\\d{2})/(\\d{6})(?:-(\\d{1,3}))?$"));
    if (const QRegularExpressionMatch match = record.match(path); match.hasMatch()) {
        // Entry 0 of capturedTexts is the whole match, and 1 to 3 are the groups. A missing
        // optional group gives an empty string.
        ServeRecord(responder, request, match.capturedTexts(), head);
        return true;
    }
    if (path == u"/export") {
        // The responder is moved because the export answers after this call returns.
        ServeExport(std::move(responder), request, head);
        return true;
    }
    SendReply(responder, Route(path, request.query()), head);
    return true;
}

void TWebServer::ServeExport(QHttpServerResponder&& responder, const QHttpServerRequest& request,
                             bool head) {
    // HEAD is refused with Allow: GET, so only a real GET starts an export.
    if (head) {
        // Asking for its head would already run the export.
        TWebReply refused = TWebReply::Refusal(405);
        refused.Headers.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("GET")});
        SendReply(responder, refused, head);
        return;
    }
    // With 2 exports under way the third gets 503 and a 30-second Retry-After.
    if (FExporting.use_count() - 1 >= MaxExports) {
        TWebReply busy = TWebReply::Refusal(503);
        busy.Headers.append({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("30")});
        SendReply(responder, busy, head);
        return;
    }
    // A query that ReadExportAsk cannot read into an export request gives 400 before any counter
    // is taken.
    const std::optional<TExportAsk> ask = ReadExportAsk(request.query(), FSources.Core);
    if (!ask) {
        SendReply(responder, TWebReply::Refusal(400), head);
        return;
    }
    // Counted both as an answer under way and as an export until its last byte is sent.
    auto hold = std::make_shared<std::pair<std::shared_ptr<int>, std::shared_ptr<int>>>(
        std::shared_ptr<int>(FActive), std::shared_ptr<int>(FExporting));
    auto* download = new TExportDownload(FSources.Core, *ask, std::move(responder), hold);
    download->Begin();
}

TWebReply TWebServer::Route(const QString& path, const QUrlQuery& query) {
    static const QRegularExpression dated(
        QStringLiteral("^/(day|api/day|api/events)/(\\d{4}-\\d{2}-\\d{2})$"));
    if (path == u"/")
        return WithPageSecurity(TWebReply::Html(StatusPage()));
    if (path == u"/api/status")
        return TWebReply::Json(QJsonDocument(StatusJson(FSources)));
    if (path == u"/metrics")
        return TWebReply::Text(MetricsText(FSources),
                               QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"));
    if (path == u"/status.js")
        return TWebReply::Text(StatusScript(), QByteArrayLiteral("text/javascript; charset=utf-8"));
    if (path == u"/day.js")
        return TWebReply::Text(DayScript(), QByteArrayLiteral("text/javascript; charset=utf-8"));
    if (path == u"/style.css")
        return TWebReply::Text(PageStyle(), QByteArrayLiteral("text/css; charset=utf-8"));
    // "/day?date=2026-12-13" redirects to "/day/2026-12-13". A missing date, or one that WebDateOf
    // rejects, redirects to today's date from Clock.
    if (path == u"/day" || path == u"/day/") {
        // The date picker's form, or today.
        const std::optional<TDateTime> asked =
            WebDateOf(query.queryItemValue(QStringLiteral("date")));
        TWebReply moved = TWebReply::Refusal(302);
        moved.Headers.append({QByteArrayLiteral("Location"),
                              QByteArrayLiteral("/day/") +
                                  WebDateText(asked ? *asked : DateOf(Clock().Now())).toLatin1()});
        return moved;
    }
    // For example, "/api/events/2026-12-13". Group 1 picks the kind and group 2 the date.
    const QRegularExpressionMatch match = dated.match(path);
    if (!match.hasMatch())
        return TWebReply::Refusal(404);
    // The pattern only checks the shape of the digits. A date that WebDateOf does not accept gets
    // 404, the same as an unknown path.
    const std::optional<TDateTime> day = WebDateOf(match.captured(2));
    if (!day)
        return TWebReply::Refusal(404);
    const QString kind = match.captured(1);
    if (kind == u"day")
        return WithPageSecurity(TWebReply::Html(DayPage(FSources, *day)));
    if (kind == u"api/day")
        return TWebReply::Json(QJsonDocument(DayJson(FSources, *day)));
    // The only kind left here is "api/events".
    return TWebReply::Json(QJsonDocument(DayEventsJson(FSources, *day)));
}

void TWebServer::ServeRecord(QHttpServerResponder& responder, const QHttpServerRequest& request,
                             const QStringList& address, bool head) {
    // A missing third group is empty, and toInt gives 0 for it. The record is looked up in the
    // journal, and no file path comes from the request.
    const std::optional<TDateTime> day = WebDateOf(address.value(1));
    const TJournalRecPtr record =
        day ? RecordAt(FSources.Core.Journal(), *day, address.value(2), address.value(3).toInt())
            : nullptr;
    auto file = record ? std::make_unique<QFile>(record->FilePath) : nullptr;
    // An unknown record, a record without a file and a file that will not open all get the same
    // 404.
    if (!file || record->FilePath.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        SendReply(responder, TWebReply::Refusal(404), head);
        return;
    }
    const qint64 size = file->size();
    const TByteRange range = ParseByteRange(request.value(QByteArrayLiteral("Range")), size);
    if (range.Kind == TByteRange::TKind::Unsatisfiable) {
        TWebReply refused = TWebReply::Refusal(416);
        refused.Headers.append({QByteArrayLiteral("Content-Range"),
                                QByteArrayLiteral("bytes */") + QByteArray::number(size)});
        SendReply(responder, refused, head);
        return;
    }
    const bool partial = range.Kind == TByteRange::TKind::Partial;
    // An empty file always gives a length of 0, whatever range was asked.
    const qint64 length = size == 0 ? 0 : range.Length();
    // Only "?download=1" makes the browser save the file. Any other value, or none, plays it
    // inline.
    const bool download = request.query().queryItemValue(QStringLiteral("download")) == u"1";
    responder.writeStatusLine(partial ? QHttpServerResponder::StatusCode::PartialContent
                                      : QHttpServerResponder::StatusCode::Ok);
    responder.writeHeader(QByteArrayLiteral("Content-Type"), SoundType(record->FilePath));
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(length));
    responder.writeHeader(QByteArrayLiteral("Accept-Ranges"), QByteArrayLiteral("bytes"));
    responder.writeHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    responder.writeHeader(QByteArrayLiteral("X-Content-Type-Options"),
                          QByteArrayLiteral("nosniff"));
    // For example, "Range: bytes=0-99" on a 1000-byte file gives 206 with "bytes 0-99/1000".
    if (partial)
        responder.writeHeader(QByteArrayLiteral("Content-Range"),
                              QByteArrayLiteral("bytes ") + QByteArray::number(range.First) + '-' +
                                  QByteArray::number(range.Last) + '/' + QByteArray::number(size));
    responder.writeHeader(
        QByteArrayLiteral("Content-Disposition"),
        (download ? QByteArrayLiteral("attachment") : QByteArrayLiteral("inline")) +
            QByteArrayLiteral("; filename=\"") + DownloadName(*record) + '"');
    // The headers go out here with an empty body. The file's bytes follow on the socket through
    // TRecordStream, so the Content-Length above must match what it sends.
    responder.writeBody(QByteArray());
    // A HEAD request or an empty file ends here, with no stream and nothing added to the count of
    // answers under way.
    if (head || length == 0)
        return;
    // The aliasing pointer shares FActive's control block, so the stream raises the use count that
    // handleRequest checks until it is destroyed.
    auto* stream = new TRecordStream(std::move(file), range.First, length, responder.socket(),
                                     std::shared_ptr<void>(FActive, FActive.get()));
    stream->Begin();
}

} // namespace av
