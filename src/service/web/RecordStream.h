#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>

#include <memory>

class QTcpSocket;

namespace av {

// Sends a part of a file on a socket in chunks, each when the socket has sent most of the one
// before, so a slow listener holds at most a few chunks in memory and a long record never
// occupies the main thread for more than one chunk's read. It ends with the last byte or with
// the socket; hold is released then (the server's count of answers under way). Qt 6.4's own
// QHttpServerResponder::write(QIODevice*) reads the next 512 bytes as soon as the last ones are
// queued, whether the socket sent them or not, so a slow listener would pile the whole file up
// in memory and keep the main thread turning for it.
class TRecordStream : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 ChunkBytes = 64 * 1024;

    // The file is open; the response's head has been written.
    TRecordStream(std::unique_ptr<QFile> file, qint64 first, qint64 length, QTcpSocket* socket,
                  std::shared_ptr<void> hold);

    // Sends the first chunk and follows the socket from then on.
    void Begin();

private:
    void SendMore();
    void Finish();

    std::unique_ptr<QFile> FFile;
    qint64 FNext;      // next byte of the file to send
    qint64 FRemaining; // bytes still to send
    QPointer<QTcpSocket> FSocket;
    std::shared_ptr<void> FHold;
};

} // namespace av
