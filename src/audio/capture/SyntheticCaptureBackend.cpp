/*
 * Produces capture data without a sound card, for driving the recorder in tests. Calls go device,
 * then stream, then Start, and each Close undoes the later stages first. In manual pace the test
 * delivers sound with Produce, ProduceBytes and Drop; in real-time pace Start runs a thread that
 * every 5 ms appends what a card would have delivered by then. Failures can be injected per step,
 * once or for good, and FailStream makes CheckStream report a broken stream. All state sits behind
 * FLock.
 */
#include "audio/capture/SyntheticCaptureBackend.h"

#include "audio/capture/CaptureRing.h"
#include "time/Clock.h"

#include <QtMath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace av {

namespace {

// The real-time thread wakes this often and appends what the sound card would have by then.
constexpr auto RealTimeStep = std::chrono::milliseconds(5);

} // namespace

TSyntheticCaptureBackend::TSyntheticCaptureBackend(TPace pace, QList<TDSDevice> devices)
    : FPace(pace), FDevices(std::move(devices)) {}

// CloseDevice closes the stream first, which joins the real-time thread, so the thread stops
// before the members go.
TSyntheticCaptureBackend::~TSyntheticCaptureBackend() {
    CloseDevice();
}

QList<TDSDevice> TSyntheticCaptureBackend::DefaultDevices() {
    // The second string of each entry is its Guid, which OpenDevice matches against.
    return {{QStringLiteral("Synthetic input"), QStringLiteral("synthetic.default")},
            {QStringLiteral("Synthetic line in"), QStringLiteral("synthetic.line")}};
}

void TSyntheticCaptureBackend::SetSine(double frequencyHz, double amplitude) {
    std::lock_guard lock(FLock);
    FSignal = TSignal::Sine;
    FFrequency = frequencyHz;
    FAmplitude = amplitude;
}

void TSyntheticCaptureBackend::SetSignal(TSignal signal) {
    std::lock_guard lock(FLock);
    FSignal = signal;
}

void TSyntheticCaptureBackend::FailNext(TStep step, TDSResult code, const QString& text) {
    std::lock_guard lock(FLock);
    // insert replaces an earlier failure for the same step: each step holds at most one.
    FFailures.insert(static_cast<int>(step), {code, text, false});
}

void TSyntheticCaptureBackend::FailAlways(TStep step, TDSResult code, const QString& text) {
    std::lock_guard lock(FLock);
    FFailures.insert(static_cast<int>(step), {code, text, true});
}

void TSyntheticCaptureBackend::ClearFailures() {
    std::lock_guard lock(FLock);
    FFailures.clear();
}

void TSyntheticCaptureBackend::SetDevices(QList<TDSDevice> devices, bool announce) {
    std::function<void()> handler;
    {
        std::lock_guard lock(FLock);
        FDevices = std::move(devices);
        if (announce)
            handler = FOnDevicesChanged;
    }
    // Outside the lock: the receiver may list the devices at once.
    if (handler)
        handler();
}

void TSyntheticCaptureBackend::SetOnDevicesChanged(std::function<void()> handler) {
    std::lock_guard lock(FLock);
    FOnDevicesChanged = std::move(handler);
}

void TSyntheticCaptureBackend::FailStream(TDSResult code, const QString& text) {
    std::lock_guard lock(FLock);
    if (!FRing)
        return;
    FStreamFailure = {code, text, true};
    // ProduceLocked then returns 0, so the real-time thread keeps waking but writes nothing.
    FRunning = false; // a failed stream delivers nothing more
}

// The caller holds FLock. A once-only failure is removed here, so the following call of that step
// succeeds.
bool TSyntheticCaptureBackend::InjectedFailure(TStep step, TDSResult* code) {
    const auto failure = FFailures.constFind(static_cast<int>(step));
    if (failure == FFailures.constEnd())
        return false;
    *code = failure->Code;
    FErrorText = failure->Text;
    if (!failure->Always)
        FFailures.erase(failure);
    return true;
}

QList<TDSDevice> TSyntheticCaptureBackend::EnumerateDevices() {
    std::lock_guard lock(FLock);
    FErrorText.clear();
    TDSResult code = 0;
    // The injected code is not reported; the empty list and the error text tell the failure.
    if (InjectedFailure(TStep::Enumerate, &code))
        return {};
    return FDevices;
}

TDSResult TSyntheticCaptureBackend::OpenDevice(const QString& id) {
    // Before taking the lock: CloseDevice takes FLock itself and joins the thread, and std::mutex
    // is not recursive.
    CloseDevice();
    std::lock_guard lock(FLock);
    FErrorText.clear();
    TDSResult code = 0;
    if (InjectedFailure(TStep::OpenDevice, &code))
        return code;
    const bool known =
        id.isEmpty() || std::any_of(FDevices.cbegin(), FDevices.cend(),
                                    [&id](const TDSDevice& d) { return d.Guid == id; });
    if (!known) {
        FErrorText = QStringLiteral("Synthetic: no device ") + id;
        return DSResult::DSERR_NODRIVER;
    }
    FDeviceOpen = true;
    FDeviceId = id;
    return DSResult::OK;
}

TDSResult TSyntheticCaptureBackend::OpenStream(const TCaptureFormat& format,
                                               const std::shared_ptr<TCaptureRing>& ring) {
    CloseStream();
    std::lock_guard lock(FLock);
    FErrorText.clear();
    // Checked before the injected failure, so a once-only OpenStream failure is not used up while
    // no device is open.
    if (!FDeviceOpen)
        return DSResult::DSERR_UNINITIALIZED;
    TDSResult code = 0;
    if (InjectedFailure(TStep::OpenStream, &code))
        return code;
    if (!format.IsOffered()) {
        FErrorText = QStringLiteral("Synthetic: format not offered");
        return DSResult::DSERR_BADFORMAT;
    }
    FFormat = format;
    FRing = ring;
    // Counting and Sine both derive from FProduced, so the signal starts over with each stream.
    FProduced = 0;
    return DSResult::OK;
}

TDSResult TSyntheticCaptureBackend::Start() {
    std::lock_guard lock(FLock);
    FErrorText.clear();
    if (!FRing)
        return DSResult::DSERR_UNINITIALIZED;
    TDSResult code = 0;
    if (InjectedFailure(TStep::Start, &code))
        return code;
    // A second Start creates no second thread.
    if (FRunning)
        return DSResult::OK;
    FRunning = true;
    // In manual pace no thread runs: sound arrives only through Produce, ProduceBytes and Drop.
    if (FPace == TPace::RealTime) {
        FStopThread = false;
        FThread = std::thread([this] { RunRealTime(); });
    }
    return DSResult::OK;
}

void TSyntheticCaptureBackend::StopThread() {
    {
        std::lock_guard lock(FLock);
        // Set under the lock so the thread's wait predicate sees it; the join runs without the
        // lock, which the thread needs to leave its wait.
        FStopThread = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TSyntheticCaptureBackend::CloseStream() {
    // Outside the lock, which StopThread and the exiting thread both take.
    StopThread();
    std::lock_guard lock(FLock);
    FRunning = false;
    FRing.reset();
    // Back to its default-constructed state, so a later stream's CheckStream does not report this
    // one's failure.
    FStreamFailure = {};
}

void TSyntheticCaptureBackend::CloseDevice() {
    CloseStream();
    std::lock_guard lock(FLock);
    FDeviceOpen = false;
    FDeviceId.clear();
}

TDSResult TSyntheticCaptureBackend::CheckStream() {
    std::lock_guard lock(FLock);
    // Copies the failure's text into FErrorText, so ErrorText after CheckStream explains it.
    FErrorText = FStreamFailure.Text;
    return FStreamFailure.Code;
}

QString TSyntheticCaptureBackend::ErrorText() const {
    std::lock_guard lock(FLock);
    return FErrorText;
}

qint64 TSyntheticCaptureBackend::Produce(int ms) {
    std::lock_guard lock(FLock);
    // Example: 48000 Hz and 10 ms give 480 frames; with BlockAlign 4 that is 1920 bytes.
    const qint64 frames = static_cast<qint64>(FFormat.SamplesPerSec) * ms / 1000;
    return ProduceLocked(frames * FFormat.BlockAlign);
}

qint64 TSyntheticCaptureBackend::ProduceBytes(qint64 count) {
    std::lock_guard lock(FLock);
    return ProduceLocked(count);
}

qint64 TSyntheticCaptureBackend::Drop(int ms) {
    std::lock_guard lock(FLock);
    if (!FRunning || !FRing || ms <= 0)
        return 0;
    // Whole frames first, then bytes: 48000 Hz, 1 ms and BlockAlign 4 give 48 × 4 = 192 bytes.
    const qint64 bytes =
        static_cast<qint64>(FFormat.SamplesPerSec) * ms / 1000 * FFormat.BlockAlign;
    // Advances the position without writing: the ring misses these bytes and the signal jumps
    // ahead, as when sound is lost on the way.
    FProduced += bytes;
    return bytes;
}

qint64 TSyntheticCaptureBackend::ProduceLocked(qint64 count) {
    if (!FRunning || !FRing || count <= 0)
        return 0;
    // 1 for 8-bit unsigned samples; any other width is written as 16-bit.
    const int sampleBytes = FFormat.BitsPerSample / 8;
    std::vector<unsigned char> block(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = FProduced + i;
        unsigned char value = 0;
        switch (FSignal) {
        case TSignal::Counting:
            // The byte's absolute offset modulo 256 (byte 300 holds 44), so a gap or repeat in the
            // ring shows in its contents.
            value = static_cast<unsigned char>(at & 0xFF);
            break;
        case TSignal::Silence:
            value = FFormat.SilenceByte();
            break;
        case TSignal::Sine: {
            // Every byte of one frame derives from the same frame index, so all channels carry the
            // same sample.
            const qint64 frame = at / FFormat.BlockAlign;
            const double phase = 2.0 * M_PI * FFrequency * static_cast<double>(frame) /
                                 static_cast<double>(FFormat.SamplesPerSec);
            const double level = FAmplitude * std::sin(phase);
            if (sampleBytes == 1) {
                // Unsigned 8-bit around 128: amplitude 1 at the crest gives 128 + 127 = 255.
                value = static_cast<unsigned char>(std::lround(128.0 + level * 127.0));
            } else {
                const auto sample = static_cast<qint16>(std::lround(level * 32767.0));
                const auto bits = static_cast<quint16>(sample);
                // Little-endian: the low byte of each sample comes first.
                value = static_cast<unsigned char>((at % 2 == 0) ? (bits & 0xFF) : (bits >> 8));
            }
            break;
        }
        }
        block[static_cast<std::size_t>(i)] = value;
    }
    FRing->Write(block.data(), block.size());
    // The stamp is moved back by the reported latency, converted from microseconds to days: 20000
    // µs puts the capture 20 ms before now.
    FRing->Stamp(Clock().Now() - static_cast<double>(FLatencyUs) / UsPerDay);
    FProduced += count;
    return count;
}

void TSyntheticCaptureBackend::RunRealTime() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(FLock);
    while (!FStopThread) {
        // wait_for releases FLock while it sleeps, so other calls proceed, and returns at once on
        // a stop.
        FWake.wait_for(lock, RealTimeStep, [this] { return FStopThread; });
        if (FStopThread)
            break;
        const auto elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
        // What should exist by now, in whole frames: after 1 s at 48000 Hz with BlockAlign 4,
        // 192000 bytes; ProduceLocked writes only the difference, and nothing when it is not
        // positive.
        const qint64 due = elapsedUs * FFormat.SamplesPerSec / 1000000 * FFormat.BlockAlign;
        ProduceLocked(due - FProduced);
    }
}

void TSyntheticCaptureBackend::SetReportedLatencyUs(qint64 us) {
    std::lock_guard lock(FLock);
    // Used by every stamp written after this call.
    FLatencyUs = us;
}

QString TSyntheticCaptureBackend::OpenedDevice() const {
    std::lock_guard lock(FLock);
    return FDeviceId;
}

TCaptureFormat TSyntheticCaptureBackend::StreamFormat() const {
    std::lock_guard lock(FLock);
    return FFormat;
}

bool TSyntheticCaptureBackend::Running() const {
    std::lock_guard lock(FLock);
    return FRunning;
}

qint64 TSyntheticCaptureBackend::Produced() const {
    std::lock_guard lock(FLock);
    return FProduced;
}

} // namespace av
