/*
 * Opens a file with FFmpeg's demuxer, picks its best audio stream and answers length questions
 * about it. It gives the duration the stream or container states, the frames counted from packets
 * less the samples the decoder skips, and whether the codec is PCM. Open closes any earlier input
 * first, and failures become EAudioReadError through RaiseMediaError.
 */
#include "audio/playback/MediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/intreadwrite.h>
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
        // FFmpeg frees the context when opening fails; clearing the pointer keeps Close from
        // touching it.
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
    // Media units per second as a rational, so av_rescale_q converts from any time base: 441000 at
    // 1/44100 gives ten seconds' worth.
    const AVRational mediaUnit{1, static_cast<int>(kMediaUnitsPerSecond)};
    TMediaTime duration = 0;
    if (FStream->duration != AV_NOPTS_VALUE && FStream->duration > 0) {
        // The stated span starts at time stamp 0; the sound starts at the first time stamp.
        duration =
            av_rescale_q(FStream->duration - StartTimestamp(), FStream->time_base, mediaUnit);
    } else if (FContext->duration != AV_NOPTS_VALUE && FContext->duration > 0) {
        // The container's duration is counted in AV_TIME_BASE units (microseconds).
        duration = av_rescale_q(FContext->duration, AVRational{1, AV_TIME_BASE}, mediaUnit);
    }
    return duration > 0 ? duration : 0;
}

qint64 TMediaInput::CountSoundFrames() {
    if (FStream == nullptr || FStream->codecpar->sample_rate <= 0)
        return -1;
    const AVRational frameUnit{1, FStream->codecpar->sample_rate};
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr)
        return -1;
    qint64 frames = 0;
    // Reads every packet, which leaves the input at its end; anything that reads sound afterwards
    // has to seek back.
    while (av_read_frame(FContext, packet) >= 0) {
        if (packet->stream_index == FStream->index) {
            if (packet->duration <= 0) {
                // One packet without a duration makes the whole count unknown.
                frames = -1;
                break;
            }
            frames += av_rescale_q(packet->duration, FStream->time_base, frameUnit);
            // The decoder drops these frames at the start and at the end of the packet.
            std::size_t size = 0;
            const uint8_t* skip = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
            // The start and end skips are two little-endian 32-bit counts: a 1152-frame packet
            // with 576 to skip at the start adds 576.
            if (skip != nullptr && size >= 8)
                frames -= qint64{AV_RL32(skip)} + qint64{AV_RL32(skip + 4)};
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return frames >= 0 ? frames : -1;
}

bool TMediaInput::IsPcm() const {
    if (FStream == nullptr)
        return false;
    // The PCM codecs come first among FFmpeg's audio codecs.
    const AVCodecID id = FStream->codecpar->codec_id;
    return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

void RaiseMediaError(int code, const QString& fileName) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // An unknown code still gives a message.
    if (av_strerror(code, text, sizeof text) < 0)
        qstrncpy(text, "Unrecognized error value.", sizeof text);
    throw EAudioReadError(
        QString::fromUtf8(text) + QStringLiteral(" (") + fileName + QStringLiteral(")"), code);
}

} // namespace av
