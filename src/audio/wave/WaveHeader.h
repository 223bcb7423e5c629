#pragma once

#include "files/RiffChunks.h"

#include <QByteArray>
#include <QtEndian>

class QIODevice;

namespace av {

// Where the parts of an existing WAV header lie in its inner stream.
struct TWaveLayout {
    QByteArray Format;        // body of the "fmt " chunk
    qint64 ReservePos = -1;   // a "JUNK" or "ds64" chunk of exactly 28 bytes right after "WAVE"
                              // (room for RF64's ds64 chunk, as this stream writes it), or -1
    qint64 DataHeaderPos = 0; // the "data" chunk header
    qint64 DataStart = 0;     // the first sound byte
    qint64 DataSize = -1;     // as the header gives it (from ds64 in RF64); -1 when the header
                              // says the size does not fit, so the data runs to the end
};

// Walks the chunks of the WAV header that starts at startPos, up to the "data" chunk header
// (among the first TRiffChunks::ChunkLimit chunks). Raises EWaveStreamError when the stream holds
// no WAV header, or when the "fmt " chunk is missing or shorter than 16 bytes ("Format is
// invalid"), and EInOutError when it cannot be read.
TWaveLayout ReadWaveLayout(QIODevice& stream, qint64 startPos);

// Inner stream access that raises EInOutError, naming what failed and the device's reason.
void SeekInner(QIODevice& stream, qint64 pos);
void WriteInner(QIODevice& stream, const QByteArray& bytes);
qint64 WriteInner(QIODevice& stream, const char* data, qint64 count); // returns count
qint64 ReadInner(QIODevice& stream, char* data, qint64 count);        // returns count read

inline void AppendTag(QByteArray& bytes, const char (&tag)[5]) {
    bytes.append(tag, 4);
}

template <typename T> void AppendLittleEndian(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

} // namespace av
