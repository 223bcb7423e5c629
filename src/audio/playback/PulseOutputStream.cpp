/*
 * Plays PCM through one PulseAudio stream. Open builds a sample spec and buffer attributes from
 * the wave format and connects a corked stream; Start uncorks it, and Writable and Write feed it.
 * PlayedBytes turns the stream's playing time into bytes, capped at FWritten. Every call that
 * touches the stream takes the connection's lock first, and each failure goes through Raise, which
 * throws with PulseAudio's text. Close, called by Open and by the destructor, releases the stream
 * and resets the byte count, so every Open counts from 0.
 */
#include "audio/playback/PulseOutputStream.h"

#include "audio/capture/DSResult.h"
#include "audio/pulse/PulseConnection.h"
#include "audio/pulse/PulseStreams.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/volume.h>

#include <algorithm>
#include <limits>

namespace av {

namespace {

// All bits set is PulseAudio's marker for "let the server choose" in a buffer attribute.
constexpr auto DefaultAttr = std::numeric_limits<uint32_t>::max();

// Turns hundredths of a decibel into the same software volume on every channel: -600 becomes -6
// dB, and 0 gives full volume.
pa_cvolume VolumeOf(int hundredthsOfDb, uint8_t channels) {
    pa_cvolume volume;
    pa_cvolume_set(&volume, channels, pa_sw_volume_from_dB(hundredthsOfDb / 100.0));
    return volume;
}

} // namespace

TPulseOutputStream::TPulseOutputStream(TPulseConnection& connection) : FConnection(connection) {}

TPulseOutputStream::~TPulseOutputStream() {
    Close();
}

void TPulseOutputStream::Raise(int error, const QString& detail) const {
    QString text = PulseErrorText(error);
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QStringLiteral(")");
    throw EDirectXError(DSResultOfPulseError(error, TPulseStage::Stream), text);
}

void TPulseOutputStream::Open(const QByteArray& sinkName, const TWaveFormatRecord& format,
                              qint64 bufferBytes, int volume) {
    // Closing first drops any earlier stream and resets FWritten, so a reopen for a stop or a seek
    // counts its bytes from 0.
    Close();
    // Any width other than 8 bits is sent as signed 16-bit little-endian.
    FSpec.format = format.BitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    FSpec.rate = format.SamplesPerSec;
    FSpec.channels = static_cast<uint8_t>(format.Channels);
    // Rejects a spec PulseAudio cannot take, such as a rate or a channel count of 0, before any
    // call to the server.
    if (!pa_sample_spec_valid(&FSpec))
        Raise(PA_ERR_NOTSUPPORTED, QStringLiteral("%1 Hz, %2 bit, %3 channels")
                                       .arg(format.SamplesPerSec)
                                       .arg(format.BitsPerSample)
                                       .arg(format.Channels));
    pa_channel_map channelMap{};
    // Fills in the default channel layout for the channel count.
    pa_channel_map_init_extend(&channelMap, FSpec.channels, PA_CHANNEL_MAP_DEFAULT);

    // The server keeps up to bufferBytes queued; playing starts only once the stream is
    // uncorked, and pauses (rather than skipping) if it ever runs dry.
    pa_buffer_attr attr{};
    attr.maxlength = DefaultAttr;
    // The target queue length is the caller's buffer size; every other field keeps the server's
    // default.
    attr.tlength = static_cast<uint32_t>(bufferBytes);
    attr.prebuf = DefaultAttr;
    attr.minreq = DefaultAttr;
    attr.fragsize = DefaultAttr;

    // The lock is held to the end of Open, including while Raise unwinds.
    TPulseConnection::TLock lock(FConnection);
    FStream = pa_stream_new(FConnection.Context(), "Air-check playback", &FSpec, &channelMap);
    if (FStream == nullptr)
        Raise(FConnection.LastError());
    pa_stream_set_state_callback(FStream, SignalOnStreamState, &FConnection);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    const pa_cvolume cvolume = VolumeOf(volume, FSpec.channels);
    int error = 0;
    // An empty sink name passes null, which selects the server's default sink. A volume of 0
    // passes no volume, so the server keeps its own.
    if (pa_stream_connect_playback(FStream, sinkName.isEmpty() ? nullptr : sinkName.constData(),
                                   &attr, flags, volume != 0 ? &cvolume : nullptr, nullptr) < 0) {
        error = FConnection.LastError();
    } else {
        error = WaitStreamReady(FConnection, FStream);
    }
    // Whether connecting or waiting failed, the half-made stream is released before raising, so
    // nothing stays open.
    if (error != 0) {
        ReleaseStream(FStream);
        Raise(error, sinkName.isEmpty() ? QString()
                                        : QStringLiteral("sink ") + QString::fromUtf8(sinkName));
    }
}

void TPulseOutputStream::Start() {
    if (FStream == nullptr)
        Raise(PA_ERR_BADSTATE);
    TPulseConnection::TLock lock(FConnection);
    if (const int error = UncorkStream(FConnection, FStream); error != 0)
        Raise(error);
}

qint64 TPulseOutputStream::Writable() {
    if (FStream == nullptr)
        Raise(PA_ERR_BADSTATE);
    TPulseConnection::TLock lock(FConnection);
    // A stream that failed, or that the server dropped, is no longer READY, so it is reported
    // instead of being written to.
    if (pa_stream_get_state(FStream) != PA_STREAM_READY)
        Raise(FConnection.LastError());
    const std::size_t writable = pa_stream_writable_size(FStream);
    // (size_t)-1 is PulseAudio's error return here.
    if (writable == static_cast<std::size_t>(-1))
        Raise(FConnection.LastError());
    return static_cast<qint64>(writable);
}

void TPulseOutputStream::Write(const char* data, qint64 size) {
    if (size <= 0)
        return;
    if (FStream == nullptr)
        Raise(PA_ERR_BADSTATE);
    TPulseConnection::TLock lock(FConnection);
    // PA_SEEK_RELATIVE appends after the previous write. A null free callback makes PulseAudio
    // copy the data.
    if (pa_stream_write(FStream, data, static_cast<std::size_t>(size), nullptr, 0,
                        PA_SEEK_RELATIVE) < 0)
        Raise(FConnection.LastError());
    FWritten += size;
}

qint64 TPulseOutputStream::PlayedBytes() const {
    if (FStream == nullptr)
        return 0;
    TPulseConnection::TLock lock(FConnection);
    pa_usec_t time = 0;
    if (pa_stream_get_time(FStream, &time) < 0)
        return 0; // no timing yet: nothing has been heard
    // After the queue runs dry the stream's clock runs on past what was written.
    const auto played = static_cast<qint64>(pa_usec_to_bytes(time, &FSpec));
    return std::min(played, FWritten);
}

void TPulseOutputStream::SetVolume(int volume) {
    if (FStream == nullptr)
        return;
    TPulseConnection::TLock lock(FConnection);
    const pa_cvolume cvolume = VolumeOf(volume, FSpec.channels);
    // Targets the sink input behind this stream, with no callback, so the outcome is never
    // checked.
    pa_operation* operation = pa_context_set_sink_input_volume(
        FConnection.Context(), pa_stream_get_index(FStream), &cvolume, nullptr, nullptr);
    if (operation != nullptr)
        pa_operation_unref(operation); // a volume that does not take is not worth an error
}

void TPulseOutputStream::Close() {
    if (FStream == nullptr)
        return;
    // Under the lock no callback runs, and after it none will.
    TPulseConnection::TLock lock(FConnection);
    ReleaseStream(FStream);
    FWritten = 0;
}

} // namespace av
