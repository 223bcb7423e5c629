/*
 * Finds a file's length in seconds without decoding it. A file with a wav suffix tries its
 * header's data size divided by its byte rate. Other files, and a WAV header that yields 0, go
 * through FFmpeg in MediaDuration. Guarded turns any exception or non-positive result into 0, so
 * callers see 0 for an unknown length.
 */
#include "audio/playback/FileDuration.h"

#include "audio/playback/MediaInput.h"
#include "audio/wave/WaveFormat.h"
#include "audio/wave/WaveHeader.h"
#include "time/TimeFunctions.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace av {

namespace {

double WaveHeaderDuration(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const TWaveLayout layout = ReadWaveLayout(file, 0);
    const TWaveFormatRecord format =
        DecodeWaveFormat(layout.Format.constData(), layout.Format.size());
    if (format.AvgBytesPerSec == 0)
        return 0;
    // A size that does not fit the header means the data runs to the end of the file.
    const qint64 dataSize = layout.DataSize >= 0
                                ? std::min(layout.DataSize, file.size() - layout.DataStart)
                                : file.size() - layout.DataStart;
    // 176400 bytes/s and 882000 data bytes give 5.0 s.
    return dataSize > 0 ? static_cast<double>(dataSize) / format.AvgBytesPerSec : 0;
}

double MediaDuration(const QString& fileName) {
    TMediaInput input;
    input.Open(fileName);
    // A compressed file's container counts the encoder's delay and padding; its frames do not.
    if (!input.IsPcm()) {
        const int rate = input.Stream()->codecpar->sample_rate;
        const qint64 frames = input.CountSoundFrames();
        // CountSoundFrames returns −1 for a rate of 0, so this division only runs with a positive
        // rate; 441000 frames at 44100 Hz give 10 s.
        if (frames >= 0)
            return static_cast<double>(frames) / rate;
    }
    return static_cast<double>(input.StatedDuration()) / kMediaUnitsPerSecond;
}

// Any failure counts as "no length known".
template <typename TLookup> double Guarded(TLookup lookup, const QString& fileName) {
    try {
        const double seconds = lookup(fileName);
        return seconds > 0 ? seconds : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

double FileDuration(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() == 0)
        return 0;
    double seconds = 0;
    if (info.suffix().compare(QStringLiteral("wav"), Qt::CaseInsensitive) == 0)
        seconds = Guarded(WaveHeaderDuration, fileName);
    // A WAV header that yields nothing is retried through FFmpeg.
    if (seconds == 0)
        seconds = Guarded(MediaDuration, fileName);
    return seconds;
}

std::optional<TDateTime> DecodedSoundLength(const QString& fileName) {
    const double seconds = FileDuration(fileName);
    if (seconds > 0)
        return SecondsToDays(seconds);
    return std::nullopt;
}

} // namespace av
