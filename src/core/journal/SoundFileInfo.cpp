/*
 * Reads what a sound file tells about its record without a description file: the start comes from
 * the moment at the front of its name, and the length of a WAV comes from its header.
 * WavFileLength walks the RIFF chunks through a seek-and-read callback on the opened file. It
 * collects the byte rate from the fmt chunk and the 64-bit size from a ds64 chunk, and answers at
 * the first data chunk.
 */
#include "journal/SoundFileInfo.h"

#include "files/RiffChunks.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

namespace av {

namespace {

quint32 U32(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

} // namespace

std::optional<TDateTime> StartFromFileName(const QString& fileName) {
    static const QRegularExpression prefix(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})-(\\d{2})(\\d{2})(\\d{2})"));
    const QRegularExpressionMatch m = prefix.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Digits that form no real moment, such as month 13 or hour 25, give nothing rather than a
    // date that rolls over.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return ToDateTime(date) + time.msecsSinceStartOfDay() / MsPerDay;
}

std::optional<TDateTime> WavFileLength(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 fileSize = file.size();
    TRiffChunks chunks([&file](qint64 pos, qint64 count) {
        return file.seek(pos) ? file.read(count) : QByteArray();
    });
    if (!chunks.IsWave())
        return std::nullopt;

    quint32 byteRate = 0;
    std::optional<quint64> ds64DataSize;
    // Only chunks before the first data chunk are read: if no fmt chunk comes before data, the
    // byte rate is still 0 and the data chunk gives nothing.
    while (const std::optional<TRiffChunk> chunk = chunks.Next()) {
        if (chunk->Is(kTagFmt)) {
            const QByteArray fmt = chunks.Body(*chunk, 16);
            if (fmt.size() < 16)
                return std::nullopt;
            byteRate = U32(fmt, 8);
        } else if (chunk->Is(kTagDs64)) {
            ds64DataSize = Ds64DataSize(chunks.Body(*chunk, 16));
            if (!ds64DataSize)
                return std::nullopt;
        } else if (chunk->Is(kTagData)) {
            if (byteRate == 0)
                return std::nullopt;
            const auto available = static_cast<quint64>(fileSize - chunk->BodyPos());
            quint64 dataSize = chunk->Size;
            if (chunk->Size == kSizeUnknown && ds64DataSize)
                dataSize = *ds64DataSize;
            // For example, a size field of 0 with 1764000 bytes present at a byte rate of 176400
            // gives 10 seconds, which is then divided down to days.
            if (dataSize == 0 || dataSize > available)
                dataSize = available;
            return static_cast<double>(dataSize) / byteRate / SecondsPerDay;
        }
    }
    return std::nullopt;
}

} // namespace av
