#include "journal/SoundFileInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

namespace av {

namespace {

quint32 U32(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint64 U64(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<quint64>(bytes.constData() + offset);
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
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return ToDateTime(date) + time.msecsSinceStartOfDay() / MsPerDay;
}

std::optional<TDateTime> WavFileLength(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 fileSize = file.size();
    const QByteArray head = file.read(12);
    if (head.size() < 12 || head.mid(8, 4) != "WAVE")
        return std::nullopt;
    const QByteArray riff = head.left(4);
    if (riff != "RIFF" && riff != "RF64" && riff != "BW64")
        return std::nullopt;

    quint32 byteRate = 0;
    std::optional<quint64> ds64DataSize;
    qint64 position = 12;
    // A bound on the chunks looked at, so a damaged header cannot keep us reading.
    for (int chunk = 0; chunk < 64 && position + 8 <= fileSize; ++chunk) {
        file.seek(position);
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return std::nullopt;
        const QByteArray id = header.left(4);
        const quint32 size = U32(header, 4);
        const qint64 body = position + 8;
        if (id == "fmt ") {
            const QByteArray fmt = file.read(16);
            if (fmt.size() < 16)
                return std::nullopt;
            byteRate = U32(fmt, 8);
        } else if (id == "ds64") {
            const QByteArray ds64 = file.read(16);
            if (ds64.size() < 16)
                return std::nullopt;
            ds64DataSize = U64(ds64, 8);
        } else if (id == "data") {
            if (byteRate == 0)
                return std::nullopt;
            const auto available = static_cast<quint64>(fileSize - body);
            quint64 dataSize = size;
            if (size == 0xFFFFFFFFu && ds64DataSize)
                dataSize = *ds64DataSize;
            if (dataSize == 0 || dataSize > available)
                dataSize = available;
            return static_cast<double>(dataSize) / byteRate / SecondsPerDay;
        }
        // Chunk bodies are padded to an even length.
        position = body + static_cast<qint64>(size) + (size & 1u);
    }
    return std::nullopt;
}

} // namespace av
