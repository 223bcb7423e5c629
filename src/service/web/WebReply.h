#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

class QHttpServerResponder;
class QJsonDocument;

namespace av {

// A whole answer held in memory (pages, JSON, metrics, refusals).
struct TWebReply {
    int Status = 200;
    QByteArray ContentType;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers; // beyond type and length

    static TWebReply Html(const QString& page);
    static TWebReply Json(const QJsonDocument& document);
    static TWebReply Text(const QByteArray& text, const QByteArray& type);
    // A status and nothing else worth reading (refusals, redirects).
    static TWebReply Refusal(int status);
};

// Writes the reply; a HEAD request gets the same status and headers without the body.
void SendReply(QHttpServerResponder& responder, const TWebReply& reply, bool head);

} // namespace av
