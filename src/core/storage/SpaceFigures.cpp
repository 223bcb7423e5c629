/*
 * Turns capture and encoder formats into byte rates. It then formats a size, with the recording
 * time that size allows, through the language's "Space" text.
 */
#include "storage/SpaceFigures.h"

#include "encoders/Encoder.h"
#include "language/Lang.h"
#include "recording/SampleRates.h"

#include <QStringList>

#include <algorithm>

namespace av {

qint64 PcmBytesPerSec(int rateIndex, int bitIndex, int monoIndex) {
    // An unknown index still gives a figure: the common CD rate.
    const qint64 rate = CaptureSampleRateAt(rateIndex).value_or(44100);
    const qint64 bits = bitIndex == 1 ? 16 : 8;
    const qint64 channels = monoIndex == 1 ? 2 : 1;
    // Example: a rate of 44100 with bitIndex 1 and monoIndex 1 gives 44100*16*2/8 = 176400. The
    // floor of 1 keeps the divisions that use this figure away from zero.
    return std::max<qint64>(rate * bits * channels / 8, 1);
}

qint64 EncodedBytesPerSec(const TEncoderFormat* format) {
    if (!format)
        return 1;
    // Bitrate times 1024/8: a bitrate of 128 gives 16384 bytes per second, and a negative bitrate
    // counts as 0.
    return static_cast<qint64>(std::max(format->Bitrate, 0)) * 128;
}

QString SpaceText(qint64 bytes, qint64 bytesPerSec) {
    bytes = std::max<qint64>(bytes, 0);
    const QString megabytes = QString::number(bytes / 1048576);
    if (bytesPerSec <= 0)
        return LangFormat(QStringLiteral("Space"),
                          {megabytes, QStringLiteral("?"), QStringLiteral("?")});
    // Example: 1000000000 bytes at 176400 gives 5668 seconds, shown as 953 MB, 0 days and
    // 01:34:28.
    const qint64 seconds = bytes / bytesPerSec;
    const qint64 rest = seconds % 86400;
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                             .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(rest % 60, 2, 10, QLatin1Char('0'));
    return LangFormat(QStringLiteral("Space"), {megabytes, QString::number(seconds / 86400), time});
}

} // namespace av
