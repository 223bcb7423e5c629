#pragma once

// A raw HTTP/1.1 client for the web access tests: it sends exactly the bytes given (so paths
// reach the server unnormalised) and lets the event loop run while it waits, since the server
// lives on the same thread.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>

namespace avtest {

struct TWebResponse {
    int Status = 0;                       // 0: no complete answer came
    QMap<QByteArray, QByteArray> Headers; // names in lower case
    QByteArray Body;
    QByteArray Header(const char* name) const { return Headers.value(QByteArray(name)); }
};

inline QByteArray BasicAuth(const QByteArray& user, const QByteArray& password) {
    return "Basic " + (user + ':' + password).toBase64();
}

// Sends "METHOD target" with the extra header lines (each ending in CR LF) and reads one answer.
inline TWebResponse SendRequest(quint16 port, const QByteArray& method, const QByteArray& target,
                                const QByteArray& headers = {}, int timeoutMs = 20000,
                                bool tls = false) {
    TWebResponse response;
    QSslSocket socket;
    // The tests' certificates are made on the spot and trusted by nobody.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (tls)
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    else
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QByteArray data;
    QDeadlineTimer deadline(timeoutMs);
    bool sent = false;
    qsizetype headEnd = -1;
    qint64 length = -1;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!sent && socket.state() == QAbstractSocket::ConnectedState &&
            (!tls || socket.isEncrypted())) {
            socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                         "\r\n");
            sent = true;
        }
        data += socket.readAll();
        if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = data.left(headEnd).split('\n');
            response.Status = lines.value(0).split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    response.Headers.insert(lines[i].left(colon).trimmed().toLower(),
                                            lines[i].mid(colon + 1).trimmed());
            }
            length = method == "HEAD" ? 0 : response.Header("content-length").toLongLong();
        }
        if (headEnd >= 0 && data.size() - (headEnd + 4) >= length) {
            response.Body = data.mid(headEnd + 4, length);
            // Anything beyond the announced length would be a fault of the answer.
            QThread::msleep(20);
            QCoreApplication::processEvents();
            data += socket.readAll();
            if (data.size() - (headEnd + 4) > length)
                response.Body = data.mid(headEnd + 4);
            return response;
        }
        if (socket.state() == QAbstractSocket::UnconnectedState &&
            (sent || socket.error() != QAbstractSocket::UnknownSocketError))
            break;
        QThread::msleep(1);
    }
    response.Status = 0;
    return response;
}

inline TWebResponse Get(quint16 port, const QByteArray& target, const QByteArray& headers = {}) {
    return SendRequest(port, "GET", target, headers);
}

} // namespace avtest
