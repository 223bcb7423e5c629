/*
 * Builds whole HTTP answers in memory and writes them to a responder. Html and Json encode their
 * content as UTF-8 text and go through Text, which sets the type and body and keeps status 200.
 * Refusal sets only a status, with no type and an empty body. SendReply writes the status, the
 * type when there is one, the length, three fixed headers, the reply's own headers and then the
 * body.
 */
#include "service/web/WebReply.h"

#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QString>

namespace av {

TWebReply TWebReply::Html(const QString& page) {
    return Text(page.toUtf8(), QByteArrayLiteral("text/html; charset=utf-8"));
}

TWebReply TWebReply::Json(const QJsonDocument& document) {
    return Text(document.toJson(QJsonDocument::Compact),
                QByteArrayLiteral("application/json; charset=utf-8"));
}

TWebReply TWebReply::Text(const QByteArray& text, const QByteArray& type) {
    TWebReply reply;
    reply.ContentType = type;
    reply.Body = text;
    return reply;
}

TWebReply TWebReply::Refusal(int status) {
    TWebReply reply;
    reply.Status = status;
    return reply;
}

void SendReply(QHttpServerResponder& responder, const TWebReply& reply, bool head) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.Status));
    if (!reply.ContentType.isEmpty())
        responder.writeHeader(QByteArrayLiteral("Content-Type"), reply.ContentType);
    // The length is the body's size even for HEAD, so a HEAD answer announces the length a GET
    // would carry.
    responder.writeHeader(QByteArrayLiteral("Content-Length"),
                          QByteArray::number(reply.Body.size()));
    // Pages show live data and carry what a script could misuse: never cached, never framed,
    // never sniffed into another type.
    responder.writeHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    responder.writeHeader(QByteArrayLiteral("X-Content-Type-Options"),
                          QByteArrayLiteral("nosniff"));
    responder.writeHeader(QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY"));
    // The reply's own headers come after the fixed ones, such as Allow, Retry-After, Location or
    // the page security policy.
    for (const auto& [name, value] : reply.Headers)
        responder.writeHeader(name, value);
    responder.writeBody(head ? QByteArray() : reply.Body);
}

} // namespace av
