#include "service/web/RecordStream.h"

#include <QTcpSocket>

namespace av {

TRecordStream::TRecordStream(std::unique_ptr<QFile> file, qint64 first, qint64 length,
                             QTcpSocket* socket, std::shared_ptr<void> hold)
    : QObject(socket), FFile(std::move(file)), FNext(first), FRemaining(length), FSocket(socket),
      FHold(std::move(hold)) {}

void TRecordStream::Begin() {
    connect(FSocket, &QTcpSocket::bytesWritten, this, &TRecordStream::SendMore);
    connect(FSocket, &QTcpSocket::disconnected, this, &TRecordStream::Finish);
    SendMore();
}

void TRecordStream::SendMore() {
    if (!FSocket || !FFile)
        return;
    // Two chunks waiting in the socket are enough to keep the line busy.
    while (FRemaining > 0 && FSocket->bytesToWrite() < 2 * ChunkBytes) {
        if (!FFile->seek(FNext)) {
            Finish();
            return;
        }
        const QByteArray chunk = FFile->read(std::min(ChunkBytes, FRemaining));
        if (chunk.isEmpty()) {
            // The file shrank or became unreadable: the listener sees a short answer.
            FSocket->abort();
            Finish();
            return;
        }
        FSocket->write(chunk);
        FNext += chunk.size();
        FRemaining -= chunk.size();
    }
    if (FRemaining <= 0)
        Finish();
}

void TRecordStream::Finish() {
    FFile.reset();
    FHold.reset();
    if (FSocket)
        disconnect(FSocket, nullptr, this, nullptr);
    deleteLater();
}

} // namespace av
