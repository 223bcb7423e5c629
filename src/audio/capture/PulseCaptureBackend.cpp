#include "audio/capture/PulseCaptureBackend.h"

#include "audio/capture/CaptureRing.h"
#include "audio/pulse/PulseDevices.h"
#include "audio/pulse/PulseStreams.h"
#include "time/Clock.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <cmath>
#include <limits>

namespace av {

namespace {

// The server hands captured sound over in pieces of about this length: short enough that a
// chunk is complete soon after its sound was made, long enough to keep wake-ups few.
constexpr int FragmentMs = 20;

// How often the server is asked for its timing while sound is read.
constexpr int TimingEveryMs = 200;

constexpr auto DefaultAttr = std::numeric_limits<uint32_t>::max();

// The share of our ring the server is asked to hold for us when we do not read (a stopped or
// paused recorder): the rest of the ring takes the sound that comes while the held sound is
// handed over. The server grants at most its own limit (4 MiB for PulseAudio).
constexpr int HeldRingPercent = 75;

} // namespace

std::unique_ptr<TCaptureBackend> MakeSystemCaptureBackend() {
    return std::make_unique<TPulseCaptureBackend>();
}

TPulseCaptureBackend::~TPulseCaptureBackend() {
    FWatch.reset();
    CloseDevice();
}

void TPulseCaptureBackend::SetOnDevicesChanged(std::function<void()> handler) {
    FWatch.reset(); // joins the old watch's thread: the old handler is called no more
    if (handler)
        FWatch = std::make_unique<TPulseDeviceWatch>(std::move(handler));
}

TDSResult TPulseCaptureBackend::Fail(int error, TPulseStage stage, const QString& detail) {
    FErrorText = PulseErrorText(error);
    if (!detail.isEmpty())
        FErrorText += QStringLiteral(" (") + detail + QStringLiteral(")");
    return DSResultOfPulseError(error, stage);
}

QList<TDSDevice> TPulseCaptureBackend::EnumerateDevices() {
    FErrorText.clear();
    TPulseConnection connection;
    if (const int error = connection.Connect(); error != 0) {
        Fail(error, TPulseStage::Connect);
        return {};
    }
    QList<TDSDevice> devices;
    if (const int error = ListPulseDevices(connection, TPulseDeviceKind::Source, devices);
        error != 0) {
        Fail(error, TPulseStage::Connect);
        return {};
    }
    return devices;
}

TDSResult TPulseCaptureBackend::OpenDevice(const QString& id) {
    CloseDevice();
    FErrorText.clear();
    auto connection = std::make_unique<TPulseConnection>();
    if (const int error = connection->Connect(); error != 0)
        return Fail(error, TPulseStage::Connect);
    const QByteArray sourceName = id.toUtf8();
    if (!sourceName.isEmpty()) {
        // A source listed at start-up may be gone since; say so now rather than at the stream.
        const int error = FindPulseDevice(*connection, TPulseDeviceKind::Source, sourceName);
        if (error != 0)
            return Fail(error, TPulseStage::Connect, QStringLiteral("source ") + id);
    }
    FConnection = std::move(connection);
    FSourceName = sourceName;
    return DSResult::OK;
}

TDSResult TPulseCaptureBackend::OpenStream(const TCaptureFormat& format,
                                           const std::shared_ptr<TCaptureRing>& ring) {
    CloseStream();
    FErrorText.clear();
    if (!FConnection)
        return DSResult::DSERR_UNINITIALIZED;
    if (!format.IsOffered())
        return Fail(PA_ERR_NOTSUPPORTED, TPulseStage::Stream,
                    QStringLiteral("%1 Hz, %2 bit, %3 channels")
                        .arg(format.SamplesPerSec)
                        .arg(format.BitsPerSample)
                        .arg(format.Channels));

    pa_sample_spec spec{};
    spec.format = format.BitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = static_cast<uint32_t>(format.SamplesPerSec);
    spec.channels = static_cast<uint8_t>(format.Channels);
    pa_channel_map channelMap{};
    pa_channel_map_init_extend(&channelMap, spec.channels, PA_CHANNEL_MAP_DEFAULT);

    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(static_cast<qint64>(ring->Size()) * HeldRingPercent /
                                           100 / format.BlockAlign * format.BlockAlign);
    attr.tlength = DefaultAttr;
    attr.prebuf = DefaultAttr;
    attr.minreq = DefaultAttr;
    attr.fragsize =
        static_cast<uint32_t>(format.SamplesPerSec * FragmentMs / 1000 * format.BlockAlign);

    TPulseConnection::TLock lock(*FConnection);
    pa_stream* stream =
        pa_stream_new(FConnection->Context(), "Air-check capture", &spec, &channelMap);
    if (stream == nullptr)
        return Fail(FConnection->LastError(), TPulseStage::Stream);
    FStream = stream;
    FRing = ring;
    FTimingSeen = timeval{};
    FTimingAsked = 0;
    FSilence = format.SilenceByte();
    pa_stream_set_state_callback(stream, SignalOnStreamState, FConnection.get());
    pa_stream_set_read_callback(stream, OnRead, this);
    // The timing flags keep the latency figure current, so every piece read can be stamped with
    // the moment it was captured. A source that goes away ends the stream instead of the server
    // moving it to another input, which would record the wrong sound without a word.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
        PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_DONT_MOVE);
    const int error =
        pa_stream_connect_record(stream, FSourceName.isEmpty() ? nullptr : FSourceName.constData(),
                                 &attr, flags) < 0
            ? FConnection->LastError()
            : WaitStreamReady(*FConnection, stream);
    if (error == 0) {
        const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream);
        FHeldBytes = granted != nullptr ? granted->maxlength : 0;
        return DSResult::OK;
    }
    ReleaseStream(FStream);
    FRing.reset();
    return Fail(error, TPulseStage::Stream);
}

TDSResult TPulseCaptureBackend::Start() {
    FErrorText.clear();
    if (FStream == nullptr)
        return DSResult::DSERR_UNINITIALIZED;
    TPulseConnection::TLock lock(*FConnection);
    const int error = UncorkStream(*FConnection, FStream);
    return error == 0 ? DSResult::OK : Fail(error, TPulseStage::Stream);
}

void TPulseCaptureBackend::CloseStream() {
    if (FStream == nullptr)
        return;
    // Under the lock no read callback runs, and after it none will: the ring is free.
    TPulseConnection::TLock lock(*FConnection);
    ReleaseStream(FStream);
    FHeldBytes = 0;
    FRing.reset();
}

void TPulseCaptureBackend::CloseDevice() {
    CloseStream();
    FConnection.reset();
    FSourceName.clear();
}

TDSResult TPulseCaptureBackend::CheckStream() {
    FErrorText.clear();
    if (FStream == nullptr)
        return DSResult::OK;
    // The states are kept up to date by the loop thread; a look under the lock is enough, so a
    // failure is noticed at the capture's next tick without callbacks of our own.
    TPulseConnection::TLock lock(*FConnection);
    // A server that dies or restarts fails the connection (and its streams with it); a source
    // that is removed, for example an unplugged USB device, fails only the stream.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(FConnection->Context())))
        return Fail(FConnection->LastError(), TPulseStage::Connect);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(FStream)))
        return Fail(FConnection->LastError(), TPulseStage::Stream, QStringLiteral("record stream"));
    return DSResult::OK;
}

void TPulseCaptureBackend::StampFromTiming(pa_stream* stream) {
    if (!FRing)
        return;
    // Each answer of the server says how far it had written into the stream when it answered
    // (its own clock, which on this machine is ours) and how long the source held that sound:
    // one point of the stream's time line, whatever the delays of the hand-over.
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (info != nullptr && !info->write_index_corrupt && info->write_index >= 0 &&
        (info->timestamp.tv_sec != FTimingSeen.tv_sec ||
         info->timestamp.tv_usec != FTimingSeen.tv_usec)) {
        FTimingSeen = info->timestamp;
        timeval now{};
        pa_gettimeofday(&now);
        const double days = static_cast<double>(now.tv_sec) / SecondsPerDay +
                            static_cast<double>(now.tv_usec) / UsPerDay;
        // The program's clock against the server's: the system clock tells local time to the
        // millisecond only, and its distance from the server's microseconds is a whole number of
        // minutes (the time zone); a distance that close to one is taken as exactly that.
        double offset = Clock().Now() - days;
        const double minutes = std::round(offset * 1440.0) / 1440.0;
        if (std::abs(offset - minutes) * MsPerDay < 2.0)
            offset = minutes;
        const double remote = static_cast<double>(info->timestamp.tv_sec) / SecondsPerDay +
                              static_cast<double>(info->timestamp.tv_usec) / UsPerDay;
        const double held = static_cast<double>(info->source_usec) / UsPerDay;
        FRing->Stamp(static_cast<quint64>(info->write_index), remote - held + offset);
    }
    // A point every TimingEveryMs keeps the map close; the automatic updates slow down to one
    // every 1.5 s.
    const pa_usec_t now = pa_rtclock_now();
    if (now - FTimingAsked >= TimingEveryMs * PA_USEC_PER_MSEC) {
        FTimingAsked = now;
        if (pa_operation* operation = pa_stream_update_timing_info(stream, nullptr, nullptr))
            pa_operation_unref(operation);
    }
}

void TPulseCaptureBackend::OnRead(pa_stream* stream, std::size_t, void* userdata) {
    auto* self = static_cast<TPulseCaptureBackend*>(userdata);
    for (;;) {
        const void* data = nullptr;
        std::size_t length = 0;
        if (pa_stream_peek(stream, &data, &length) < 0 || length == 0)
            break;
        if (self->FRing) {
            if (data != nullptr)
                self->FRing->Write(data, length);
            else
                self->FRing->Fill(self->FSilence, length); // a hole: sound the server lost
        }
        pa_stream_drop(stream);
    }
    self->StampFromTiming(stream);
}

} // namespace av
