#include "audio/playback/MediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <QFile>

namespace av {

TMediaInput::~TMediaInput() {
    Close();
}

void TMediaInput::Open(const QString& fileName) {
    Close();
    const QByteArray path = QFile::encodeName(fileName);
    int result = avformat_open_input(&FContext, path.constData(), nullptr, nullptr);
    if (result < 0) {
        FContext = nullptr;
        RaiseMediaError(result, fileName);
    }
    result = avformat_find_stream_info(FContext, nullptr);
    if (result >= 0)
        result = av_find_best_stream(FContext, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (result < 0) {
        Close();
        RaiseMediaError(result, fileName);
    }
    FStream = FContext->streams[result];
}

void TMediaInput::Close() {
    if (FContext != nullptr)
        avformat_close_input(&FContext);
    FContext = nullptr;
    FStream = nullptr;
}

qint64 TMediaInput::StartTimestamp() const {
    if (FStream == nullptr || FStream->start_time == AV_NOPTS_VALUE)
        return 0;
    return FStream->start_time;
}

TMediaTime TMediaInput::StatedDuration() const {
    if (FStream == nullptr)
        return 0;
    const AVRational mediaUnit{1, static_cast<int>(kMediaUnitsPerSecond)};
    TMediaTime duration = 0;
    if (FStream->duration != AV_NOPTS_VALUE && FStream->duration > 0) {
        // The stated span starts at time stamp 0; the sound starts at the first time stamp.
        duration =
            av_rescale_q(FStream->duration - StartTimestamp(), FStream->time_base, mediaUnit);
    } else if (FContext->duration != AV_NOPTS_VALUE && FContext->duration > 0) {
        duration = av_rescale_q(FContext->duration, AVRational{1, AV_TIME_BASE}, mediaUnit);
    }
    return duration > 0 ? duration : 0;
}

void RaiseMediaError(int code, const QString& fileName) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0)
        qstrncpy(text, "Unrecognized error value.", sizeof text);
    throw EAudioReadError(
        QString::fromUtf8(text) + QStringLiteral(" (") + fileName + QStringLiteral(")"), code);
}

} // namespace av
