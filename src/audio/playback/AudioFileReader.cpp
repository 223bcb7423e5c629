/*
 * Decodes a sound file with libavformat and libavcodec and converts each decoded frame with
 * libswresample into FPending, which Read copies out in whole sample frames. FNextFrame counts the
 * frames handed out, and every media time Read reports comes from it. A seek into uncompressed
 * sound uses the demuxer. A seek into compressed sound reopens the file and queues packets up to
 * the target in FQueued, which NextPacket feeds to the decoder before reading on. Convert then
 * drops the frames before the target recorded in FDropUntil. Close resets every field, so a failed
 * open or restart leaves the reader as if never opened.
 */
#include "audio/playback/AudioFileReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace av {

namespace {

constexpr int kInvalidBufferSize = 0x8000001;
constexpr quint16 kOutputBits = 16;

// Only negative FFmpeg results raise; zero and positive results pass.
void Check(int result, const QString& fileName) {
    if (result < 0)
        RaiseMediaError(result, fileName);
}

} // namespace

TAudioFileReader::TAudioFileReader() = default;

TAudioFileReader::~TAudioFileReader() {
    Close();
}

void TAudioFileReader::Open(const QString& fileName) {
    OpenWith(fileName, nullptr);
}

void TAudioFileReader::Open(const QString& fileName, const TWaveFormatRecord& output) {
    OpenWith(fileName, &output);
}

// FCodec is set only by a successful open, and Close frees it.
bool TAudioFileReader::SeeksExactly() const {
    return FCodec != nullptr;
}

void TAudioFileReader::OpenWith(const QString& fileName, const TWaveFormatRecord* output) {
    // Reopening a reader first releases whatever the previous file held.
    Close();
    try {
        FInput.Open(fileName);
        FPacket = av_packet_alloc();
        FFrame = av_frame_alloc();
        if (FPacket == nullptr || FFrame == nullptr)
            RaiseMediaError(AVERROR(ENOMEM), fileName);
        OpenDecoder(fileName);
        const int rate = FCodec->sample_rate;
        const int channels = FCodec->ch_layout.nb_channels;
        // A zero rate or channel count would make the output format, and with it every
        // frame-to-time conversion, meaningless.
        if (rate <= 0 || channels <= 0)
            RaiseMediaError(AVERROR_INVALIDDATA, fileName);
        if (output != nullptr) {
            // A requested format must be 8 or 16 bits, one or two channels and a non-zero rate.
            if ((output->BitsPerSample != 8 && output->BitsPerSample != 16) ||
                output->Channels < 1 || output->Channels > 2 || output->SamplesPerSec == 0)
                RaiseMediaError(AVERROR(EINVAL), fileName);
            FFormat = PcmWaveFormat(output->SamplesPerSec, output->BitsPerSample, output->Channels);
        } else {
            // Mono stays mono; any other count goes out as stereo, so a 5.1 file is mixed down to
            // two channels.
            FFormat = PcmWaveFormat(static_cast<quint32>(rate), kOutputBits, channels == 1 ? 1 : 2);
        }
        // 8-bit PCM goes out unsigned, 16-bit signed.
        FOutputSampleFormat = FFormat.BitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        FDuration = FInput.StatedDuration();
        if (!FInput.IsPcm()) {
            // The container's length counts the encoder's delay and padding; the frames the
            // decoder gives do not. Counted on a second opening, so this one stays at the start.
            TMediaInput counted;
            counted.Open(fileName);
            const qint64 frames = counted.CountSoundFrames();
            // A failed count keeps the stated length. For example, 441000 frames at 44100 Hz gives
            // 10 s, which is 100000000 units.
            if (frames >= 0)
                FDuration = av_rescale(frames, kMediaUnitsPerSecond, rate);
        }
        FFileName = fileName;
    } catch (...) {
        Close();
        throw;
    }
}

void TAudioFileReader::OpenDecoder(const QString& fileName) {
    const AVStream* stream = FInput.Stream();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        RaiseMediaError(AVERROR_DECODER_NOT_FOUND, fileName);
    FCodec = avcodec_alloc_context3(codec);
    if (FCodec == nullptr)
        RaiseMediaError(AVERROR(ENOMEM), fileName);
    Check(avcodec_parameters_to_context(FCodec, stream->codecpar), fileName);
    // Lets the decoder read packet time stamps in the stream's own units.
    FCodec->pkt_timebase = stream->time_base;
    Check(avcodec_open2(FCodec, codec, nullptr), fileName);
}

void TAudioFileReader::FreeQueued() {
    for (AVPacket* packet : FQueued)
        av_packet_free(&packet);
    FQueued.clear();
}

void TAudioFileReader::Close() {
    FreeQueued();
    // These FFmpeg free functions accept null, so Close also works on a reader that is partly open
    // or already closed.
    swr_free(&FResampler);
    avcodec_free_context(&FCodec);
    av_packet_free(&FPacket);
    av_frame_free(&FFrame);
    FInput.Close();
    FFileName.clear();
    FFormat = TWaveFormatRecord();
    FDuration = FPosition = FSampleStart = FSampleEnd = 0;
    FResamplerRate = FResamplerChannels = 0;
    FResamplerFormat = -1;
    FPending.clear();
    FPendingRead = 0;
    FNextFrame = 0;
    FDropUntil = -1;
    FDraining = FEnded = false;
}

TMediaTime TAudioFileReader::TimeOfFrame(qint64 frame) const {
    // Rounds to the nearest unit: frame 44100 at 44100 Hz is 10000000 units, one second.
    return av_rescale(frame, kMediaUnitsPerSecond, FFormat.SamplesPerSec);
}

qint64 TAudioFileReader::FrameOfTime(TMediaTime time) const {
    return av_rescale(time, FFormat.SamplesPerSec, kMediaUnitsPerSecond);
}

void TAudioFileReader::Seek(TMediaTime time) {
    // An unopened reader ignores seeks.
    if (FCodec == nullptr)
        return;
    // The upper bound is the duration when known, otherwise the target itself. A limit lowers it
    // further: offset 0, duration 50 s, limit 20 s and a seek to 30 s land at 20 s.
    TMediaTime last = FDuration > 0 ? FDuration : std::max(time, FStartOffset);
    if (FLengthLimit > 0)
        last = std::min(last, FStartOffset + FLengthLimit);
    // The max keeps the upper bound at or above the offset, as std::clamp needs.
    time = std::clamp(time, FStartOffset, std::max(FStartOffset, last));

    const AVStream* stream = FInput.Stream();
    // Converts 100 ns units to the stream's time base and adds the container's first time stamp;
    // with a 1/44100 time base, one second is 44100 ticks.
    const qint64 timestamp =
        av_rescale_q(time, AVRational{1, static_cast<int>(kMediaUnitsPerSecond)},
                     stream->time_base) +
        FInput.StartTimestamp();
    if (FInput.IsPcm()) {
        // Byte offsets: the demuxer lands on the frame. The frames up to the target are dropped
        // below.
        int result =
            avformat_seek_file(FInput.Context(), stream->index, INT64_MIN, timestamp, timestamp, 0);
        if (result < 0)
            result =
                av_seek_frame(FInput.Context(), stream->index, timestamp, AVSEEK_FLAG_BACKWARD);
        Check(result, FFileName);
        // The decoder's buffered frames from before the seek are discarded.
        avcodec_flush_buffers(FCodec);
    } else {
        // The demuxer's seek into compressed sound estimates the time stamps it lands on (an
        // MP3 by its byte rate), and its first frames decode without the bytes and overlap
        // they borrow from the frames before: start over and read up to the target instead.
        Restart();
        QueueUpTo(timestamp);
    }
    swr_free(&FResampler); // it may hold sound from before the seek
    FPending.clear();
    FPendingRead = 0;
    FDraining = FEnded = false;
    // Both start at the target; Convert moves FNextFrame to where the kept sound begins.
    FNextFrame = FDropUntil = FrameOfTime(time);
    FPosition = time;
}

void TAudioFileReader::Restart() {
    FreeQueued();
    avcodec_free_context(&FCodec);
    const QString fileName = FFileName;
    try {
        FInput.Open(fileName);
        OpenDecoder(fileName);
    } catch (...) {
        // A failed reopen leaves the reader closed, so later seeks do nothing.
        Close();
        throw;
    }
}

namespace {

// What an MP3 frame may borrow from the frames before it is at most 511 bytes; the frame before
// the target must decode whole as well, for the overlap and the synthesis filter's history.
constexpr std::size_t PrerollPackets = 4;
constexpr qint64 PrerollBytes = 2048;

qint64 StampOf(const AVPacket* packet) {
    // The presentation stamp when known, else the decoding stamp; AV_NOPTS_VALUE when neither is.
    return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

} // namespace

void TAudioFileReader::QueueUpTo(qint64 timestamp) {
    // seek_preroll counts samples, so it is rescaled to the stream's time base. For example, 960
    // samples at 48000 Hz in a 1/1000 time base gives 20.
    const AVStream* stream = FInput.Stream();
    // Opus states how much sound its decoder needs to settle.
    const qint64 preroll =
        stream->codecpar->sample_rate > 0
            ? av_rescale_q(stream->codecpar->seek_preroll,
                           AVRational{1, stream->codecpar->sample_rate}, stream->time_base)
            : 0;
    qint64 bytes = 0; // of the queued packets
    for (;;) {
        AVPacket* packet = av_packet_alloc();
        if (packet == nullptr)
            RaiseMediaError(AVERROR(ENOMEM), FFileName);
        const int result = av_read_frame(FInput.Context(), packet);
        // Packets of other streams are freed and skipped.
        if (result < 0 || packet->stream_index != stream->index) {
            av_packet_free(&packet);
            if (result < 0)
                break; // reading on meets the end or the error again
            continue;
        }
        FQueued.push_back(packet);
        bytes += packet->size;
        const qint64 stamp = StampOf(packet);
        // Packets before the last one that are not needed for its pre-roll are let go.
        while (FQueued.size() > PrerollPackets + 1 &&
               bytes - FQueued.front()->size - packet->size >= PrerollBytes &&
               stamp != AV_NOPTS_VALUE && StampOf(FQueued[1]) != AV_NOPTS_VALUE &&
               stamp - StampOf(FQueued[1]) >= preroll) {
            bytes -= FQueued.front()->size;
            av_packet_free(&FQueued.front());
            FQueued.pop_front();
        }
        // The packet that reaches past the target is the last one queued. With 1152-tick packets
        // and a target of 5000, the packet at 4608 ends at 5760 and stops the reading.
        if (stamp == AV_NOPTS_VALUE || stamp + packet->duration > timestamp)
            break;
    }
}

int TAudioFileReader::NextPacket() {
    // With no queued packets left, the demuxer is read directly.
    if (FQueued.empty())
        return av_read_frame(FInput.Context(), FPacket);
    // The data moves into FPacket, and the emptied queued packet is freed.
    av_packet_move_ref(FPacket, FQueued.front());
    av_packet_free(&FQueued.front());
    FQueued.pop_front();
    return 0;
}

qint64 TAudioFileReader::Read(char* buffer, qint64 size) {
    const qint64 blockAlign = FFormat.BlockAlign;
    if (blockAlign == 0 || size < blockAlign)
        throw EAudioReadError(QStringLiteral("Invalid buffer size."), kInvalidBufferSize);
    // Whole frames only: with 16-bit stereo (4 bytes a frame), a request of 1023 bytes becomes
    // 1020.
    size -= size % blockAlign;
    if (FLengthLimit > 0) {
        // The frames left before the limit's end. With offset 0 and a 1 s limit at 44100 Hz, at
        // frame 44000 at most 100 frames remain.
        const qint64 framesLeft = FrameOfTime(FStartOffset + FLengthLimit) - FNextFrame;
        size = std::min(size, std::max<qint64>(framesLeft, 0) * blockAlign);
    }
    qint64 first = FNextFrame;
    qint64 filled = 0;
    while (filled < size) {
        // New PCM is decoded only once every pending byte has been handed out.
        if (FPendingRead >= FPending.size() && !DecodeMore())
            break;
        if (filled == 0)
            first = FNextFrame; // a seek's first block starts where its dropping ended
        const auto count =
            std::min<qint64>(size - filled, static_cast<qint64>(FPending.size() - FPendingRead));
        std::memcpy(buffer + filled, FPending.data() + FPendingRead, static_cast<size_t>(count));
        FPendingRead += static_cast<std::size_t>(count);
        filled += count;
        // count is a multiple of blockAlign because FPending holds whole frames and size was
        // rounded down.
        FNextFrame += count / blockAlign;
    }
    if (filled == 0)
        first = FNextFrame;
    FSampleStart = TimeOfFrame(first);
    FSampleEnd = TimeOfFrame(FNextFrame);
    FPosition = FSampleEnd;
    return filled;
}

bool TAudioFileReader::DecodeMore() {
    // Read calls this only when every pending byte is out, so nothing is lost here.
    FPending.clear();
    FPendingRead = 0;
    while (!FEnded) {
        // Frames the decoder already holds are taken first; a packet is sent only when it asks for
        // more.
        int result = avcodec_receive_frame(FCodec, FFrame);
        if (result == 0) {
            ConfigureResampler(*FFrame);
            Convert(FFrame);
            av_frame_unref(FFrame);
            // A frame may yield nothing, for example when all of it lies before a seek target;
            // decoding goes on.
            if (FPendingRead < FPending.size())
                return true;
            continue;
        }
        if (result == AVERROR_EOF) {
            FEnded = true;
            if (FResampler != nullptr)
                Convert(nullptr); // what the resampler still holds
            return FPendingRead < FPending.size();
        }
        if (result != AVERROR(EAGAIN))
            RaiseMediaError(result, FFileName);
        // While draining, EAGAIN means the decoder has nothing more to give.
        if (FDraining) {
            FEnded = true;
            break;
        }
        result = NextPacket();
        // A read error at the end of the byte stream is treated like the end of the file.
        if (result == AVERROR_EOF ||
            (result < 0 && FInput.Context()->pb != nullptr && avio_feof(FInput.Context()->pb))) {
            // The file is over: the decoder gives out the frames it still holds.
            avcodec_send_packet(FCodec, nullptr);
            FDraining = true;
            continue;
        }
        if (result == AVERROR(EAGAIN))
            continue;
        Check(result, FFileName);
        if (FPacket->stream_index == FInput.Stream()->index) {
            result = avcodec_send_packet(FCodec, FPacket);
            // A damaged frame is skipped: the sound goes on after it.
            if (result < 0 && result != AVERROR_INVALIDDATA) {
                av_packet_unref(FPacket);
                RaiseMediaError(result, FFileName);
            }
        }
        // The packet is released whether it was sent, skipped as damaged or from another stream.
        av_packet_unref(FPacket);
    }
    return false;
}

void TAudioFileReader::ConfigureResampler(const AVFrame& frame) {
    // The resampler is rebuilt only when the input rate, sample format or channel count changes,
    // for example mid-stream.
    if (FResampler != nullptr && frame.sample_rate == FResamplerRate &&
        frame.format == FResamplerFormat && frame.ch_layout.nb_channels == FResamplerChannels)
        return;
    swr_free(&FResampler);
    AVChannelLayout output{};
    av_channel_layout_default(&output, FFormat.Channels);
    AVChannelLayout input{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&input, frame.ch_layout.nb_channels);
    else
        av_channel_layout_copy(&input, &frame.ch_layout);
    int result = swr_alloc_set_opts2(
        &FResampler, &output, static_cast<AVSampleFormat>(FOutputSampleFormat),
        static_cast<int>(FFormat.SamplesPerSec), &input, static_cast<AVSampleFormat>(frame.format),
        frame.sample_rate, 0, nullptr);
    // Both layouts are released whether or not the allocation succeeded.
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    // Mono going out on two channels is the same sound on both, not a centre speaker's share
    // of it (-3 dB), so a mono record keeps its level in a stereo export.
    if (result >= 0 && frame.ch_layout.nb_channels == 1 && FFormat.Channels == 2) {
        const double both[2] = {1.0, 1.0};
        // A 1x2 matrix copies the one input channel to both outputs at full gain; it is set before
        // swr_init.
        result = swr_set_matrix(FResampler, both, 1);
    }
    if (result >= 0)
        result = swr_init(FResampler);
    if (result < 0) {
        swr_free(&FResampler);
        RaiseMediaError(result, FFileName);
    }
    FResamplerRate = frame.sample_rate;
    FResamplerFormat = frame.format;
    FResamplerChannels = frame.ch_layout.nb_channels;
}

void TAudioFileReader::Convert(const AVFrame* frame) {
    const int inputCount = frame != nullptr ? frame->nb_samples : 0;
    // swr_get_out_samples bounds the output for this input plus the samples the resampler still
    // holds.
    const int room = swr_get_out_samples(FResampler, inputCount);
    if (room <= 0)
        return;
    const std::size_t blockAlign = FFormat.BlockAlign;
    const std::size_t start = FPending.size();
    // Grows FPending by that bound; 1200 frames of 16-bit stereo add 4800 bytes. The buffer is
    // shrunk to the real count after converting.
    FPending.resize(start + static_cast<std::size_t>(room) * blockAlign);
    auto* output = reinterpret_cast<uint8_t*>(FPending.data() + start);
    const int count = swr_convert(
        FResampler, &output, room,
        frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputCount);
    if (count < 0) {
        FPending.resize(start);
        RaiseMediaError(count, FFileName);
    }
    FPending.resize(start + static_cast<std::size_t>(count) * blockAlign);
    // Nothing to drop unless a seek is pending and frames came out.
    if (FDropUntil < 0 || count == 0)
        return;
    // The first frames after a seek: drop what lies before the target.
    qint64 first = FDropUntil;
    const qint64 stamp =
        frame == nullptr
            ? AV_NOPTS_VALUE
            : (frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp);
    if (stamp != AV_NOPTS_VALUE)
        first = av_rescale_q(stamp - FInput.StartTimestamp(), FInput.Stream()->time_base,
                             AVRational{1, static_cast<int>(FFormat.SamplesPerSec)});
    // A block that ends at or before the target is discarded whole.
    if (first + count <= FDropUntil) {
        FPending.resize(start);
        return;
    }
    // For example, a block starting at frame 44000 with 1152 frames and a target of 44100 drops
    // 100 frames (400 bytes in 16-bit stereo), and FNextFrame becomes 44100.
    const qint64 dropped = std::max<qint64>(FDropUntil - first, 0);
    FPendingRead = start + static_cast<std::size_t>(dropped) * blockAlign;
    FNextFrame = first + dropped;
    FDropUntil = -1;
}

} // namespace av
