#pragma once

#include "service/web/WebAuth.h"
#include "service/web/WebReply.h"
#include "service/web/WebSources.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QUrlQuery>

#include <memory>
#include <optional>

class QSslConfiguration;

namespace av {

// The web front end's HTTP server on the main thread's event loop. Read-only: GET and HEAD
// only. Every request passes, in order, the limit of answers under way, the password, the
// method and a check of its path before a route sees it; records are found in the journal by
// date and start time, never by a path from the request.
class TWebServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    // Answers under way at most; more get 503.
    static constexpr int MaxActive = 16;
    // Exports under way at most (each decodes and may compress in a process of its own).
    static constexpr int MaxExports = 2;
    // Longer request paths are refused.
    static constexpr int MaxPathLength = 512;

    TWebServer(TWebSources sources, const QString& user, const QString& passwordHash,
               QObject* parent = nullptr);

    // Listens; the reason when it cannot. tls: HTTPS with this configuration.
    std::optional<QString> Listen(const QHostAddress& address, quint16 port,
                                  const QSslConfiguration* tls);
    quint16 Port() const { return FPort; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // The reply of a route answered from memory; none for a record (streamed).
    TWebReply Route(const QString& path, const QUrlQuery& query);
    void ServeRecord(QHttpServerResponder& responder, const QHttpServerRequest& request,
                     const QStringList& address, bool head);
    // The day page's export form: the range's sound as one file, then removed.
    void ServeExport(QHttpServerResponder&& responder, const QHttpServerRequest& request,
                     bool head);

    TWebSources FSources;
    TWebAuth FAuth;
    quint16 FPort = 0;
    // Shared with the streams under way; its use count less one is their number.
    std::shared_ptr<int> FActive = std::make_shared<int>(0);
    // The same for the exports under way, which cost a process each.
    std::shared_ptr<int> FExporting = std::make_shared<int>(0);
};

// Whether a request path is refused (400): parent-folder steps in any spelling, empty
// steps, backslashes, NUL and other control characters, encoded slashes, over-long paths.
bool WebPathRefused(const QUrl& url);

} // namespace av
