#include "audio/capture/DSCapture.h"

#include "audio/capture/CaptureRing.h"

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace av {

namespace {

qint64 SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TDSCapture::TDSCapture(std::unique_ptr<TCaptureBackend> backend)
    : FBackend(backend ? std::move(backend) : MakeSystemCaptureBackend()), FMonotonic(SteadyMs),
      FStream(&FStreamData) {
    FDevices = FBackend->EnumerateDevices();
    if (FDevices.isEmpty())
        FEnumerationError = FBackend->ErrorText();
    FTimer = std::make_unique<TThreadedTimer>(true);
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this](TThreadedTimer&) { Poll(); });
    FStream.open(QIODevice::ReadWrite);
    UpdateFormat();
}

TDSCapture::~TDSCapture() {
    // The timer first: once its thread has ended no tick can reach Poll.
    FTimer.reset();
    FActive = false;
    ReleaseBuffer();
    FBackend->CloseDevice();
}

void TDSCapture::SetOnException(TThreadedTimer::TExceptionReport report) {
    FTimer->SetOnException(std::move(report));
}

bool TDSCapture::Active() const {
    std::lock_guard lock(FLock);
    return FActive;
}

bool TDSCapture::Failed() const {
    std::lock_guard lock(FLock);
    return FFailed;
}

quint64 TDSCapture::Received() const {
    std::lock_guard lock(FLock);
    return FLastWritten;
}

QString TDSCapture::LastError() const {
    std::lock_guard lock(FLock);
    return FLastError;
}

int TDSCapture::ReadOffset() const {
    std::lock_guard lock(FLock);
    return FReadOffset;
}

int TDSCapture::NextOffset() const {
    std::lock_guard lock(FLock);
    return FNextOffset;
}

qint64 TDSCapture::StreamFrames() const {
    std::lock_guard lock(FLock);
    return static_cast<qint64>(FOutput / FrameBytes());
}

std::optional<qint64> TDSCapture::FirstFrame() const {
    std::lock_guard lock(FLock);
    return FFirstFrame;
}

void TDSCapture::SetCutAt(std::optional<TDateTime> moment) {
    std::lock_guard lock(FLock);
    FCutAt = moment;
}

void TDSCapture::SetStartAt(std::optional<TDateTime> moment) {
    std::lock_guard lock(FLock);
    FStartAt = moment;
}

bool TDSCapture::ResultText(TDSResult code, const QString& detail) {
    FLastError.clear();
    if (code == DSResult::OK)
        return true;
    FLastError = DSResultMessage(code);
    if (!detail.isEmpty())
        FLastError += QStringLiteral(" (") + detail + QStringLiteral(")");
    return false;
}

bool TDSCapture::BackendResult(TDSResult code) {
    return ResultText(code, code != DSResult::OK ? FBackend->ErrorText() : QString());
}

void TDSCapture::UpdateFormat() {
    if (FBuffersCount == 0)
        throw EAuravoxError(QStringLiteral("Division by zero"));
    FFormat = TCaptureFormat{};
    FFormat.FormatTag = 1;
    FFormat.Channels = FChannels;
    FFormat.SamplesPerSec = FSamplesPerSec;
    FFormat.BitsPerSample = FBitsPerSample;
    FFormat.BlockAlign = FChannels * (FBitsPerSample / 8);
    FFormat.AvgBytesPerSec = FSamplesPerSec * FFormat.BlockAlign;
    // In 64 bits so that an absurd length cannot wrap into a plausible size; a size that does
    // not fit becomes 0, which the buffer creation refuses.
    const qint64 ring = static_cast<qint64>(FFormat.AvgBytesPerSec) * FBufferMSec / 1000;
    const bool fits =
        ring >= std::numeric_limits<int>::min() && ring <= std::numeric_limits<int>::max();
    FMainBufferSize = fits ? static_cast<int>(ring) : 0;
    FBufferSize = fits ? static_cast<int>(ring / FBuffersCount) : 0;
    FTimer->SetInterval(FBufferMSec / FBuffersCount / 2);
}

bool TDSCapture::Open() {
    std::lock_guard lock(FLock);
    ++FGeneration;
    FArrivals.clear();
    FPendingGap.reset();
    FLastPollMs.reset();
    FStall.reset();
    FFills.clear();
    FActive = false;
    FFailed = false;
    FLastWritten = 0;
    FOutput = 0;
    FStampSeen = 0;
    FFirstFrame.reset();
    FCutAt.reset();
    FSampleClock.Reset(FSamplesPerSec);
    // No device at all (no server, or it refused the connection) is said so whatever the
    // choice: a choice of none is then no wrong value.
    if (DeviceCount() == 0 || FDeviceIndex >= DeviceCount())
        return ResultText(DSResult::DSERR_NODRIVER, FEnumerationError);
    if (FDeviceIndex < 0)
        return ResultText(DSResult::E_INVALIDARG);

    ReleaseBuffer();
    if (FDeviceOpen) {
        FBackend->CloseDevice();
        FDeviceOpen = false;
    }
    if (!BackendResult(FBackend->OpenDevice(FDevices[FDeviceIndex].Guid)))
        return false;
    FDeviceOpen = true;

    UpdateFormat();

    if (FMainBufferSize <= 0 || FBufferSize <= 0)
        return ResultText(DSResult::E_INVALIDARG);
    std::shared_ptr<TCaptureRing> ring;
    try {
        ring = std::make_shared<TCaptureRing>(FMainBufferSize);
    } catch (const std::bad_alloc&) {
        return ResultText(DSResult::E_OUTOFMEMORY);
    }
    if (!BackendResult(FBackend->OpenStream(FFormat, ring)))
        return false;
    FRing = std::move(ring);

    FReadOffset = 0;
    FNextOffset = FBufferSize;
    FDelivered = 0;
    FLastSoundMs = FMonotonic();

    // A failed start leaves its text in LastError but does not stop the opening.
    BackendResult(FBackend->Start());

    FTimer->SetEnabled(true);
    FActive = true;
    return true;
}

void TDSCapture::Close() {
    std::lock_guard lock(FLock);
    ++FGeneration;
    FArrivals.clear();
    FPendingGap.reset();
    FLastPollMs.reset();
    FStall.reset();
    FFills.clear();
    FActive = false;
    FFailed = false;
    FCutAt.reset();
    FStartAt.reset();
    FSampleClock.Reset();
    FTimer->SetEnabled(false);
    ReleaseBuffer();
}

void TDSCapture::ReleaseBuffer() {
    if (!FRing)
        return;
    try {
        FBackend->CloseStream();
    } catch (...) {
        // Stopping is best effort: the stream is dropped either way.
    }
    FRing.reset();
}

void TDSCapture::RecoverFromOverrun(quint64 written) {
    const auto ringSize = static_cast<quint64>(FMainBufferSize);
    const auto chunk = static_cast<quint64>(FBufferSize);
    // Skip whole chunks, keeping one chunk of room when the ring allows, so the chunk read next
    // is not overwritten while it is being copied.
    const quint64 keep = ringSize >= 2 * chunk ? ringSize - chunk : ringSize;
    const quint64 excess = written - FDelivered - keep;
    const quint64 lost = (excess + chunk - 1) / chunk * chunk;
    DeliveredTo(FDelivered + lost);
    // The sound lost may have cost stamps too: the map starts again after the silence.
    FSampleClock.Reset();
    // Lost here, not kept: a stall meanwhile is told by this report.
    FStall.reset();
    // The skipped sound becomes silence of its length, so what follows keeps its time.
    FFills.push_back({FDelivered, lost});
    std::stable_sort(FFills.begin(), FFills.end(),
                     [](const TFill& a, const TFill& b) { return a.At < b.At; });
    if (FOnOverrun) {
        const auto lostBytes = static_cast<qint64>(lost);
        FOnOverrun(lostBytes, lostBytes * 1000 / FFormat.AvgBytesPerSec);
    }
}

void TDSCapture::DeliveredTo(quint64 position) {
    const auto ringSize = static_cast<quint64>(FMainBufferSize);
    FDelivered = position;
    FReadOffset = static_cast<int>(position % ringSize);
    FNextOffset = static_cast<int>((position + static_cast<quint64>(FBufferSize)) % ringSize);
}

void TDSCapture::WatchTimeline(quint64 written, qint64 now) {
    const qint64 rate = FFormat.AvgBytesPerSec;
    const auto shortfall = [&](const TArrival& base) {
        return (now - base.Ms) * rate / 1000 - static_cast<qint64>(written - base.Written);
    };
    if (FPendingGap) {
        FPendingGap->Bytes = std::min(FPendingGap->Bytes, shortfall(FPendingGap->Base));
    } else if (!FArrivals.empty()) {
        const TArrival base = FArrivals.front();
        if (const qint64 missing = shortfall(base); missing * 1000 >= GapMinMs * rate)
            // The sound stopped where the last look left it; what came since follows the gap.
            FPendingGap = TPendingGap{FLastWritten, now, missing, base, FStall.has_value()};
    }
    FArrivals.push_back({now, written});
    while (FArrivals.size() > 1 && now - FArrivals[1].Ms >= TimelineWindowMs)
        FArrivals.pop_front();
}

void TDSCapture::ConfirmGap(qint64 now) {
    if (!FPendingGap || now - FPendingGap->SeenMs < GapConfirmMs)
        return;
    const auto align = static_cast<qint64>(FrameBytes());
    const qint64 bytes = std::max<qint64>(FPendingGap->Bytes, 0) / align * align;
    const qint64 rate = FFormat.AvgBytesPerSec;
    const bool stalled = FPendingGap->Stalled && FStall;
    if (bytes * 1000 >= GapMinMs * rate) {
        quint64 at = std::max(FPendingGap->At, FDelivered);
        if (stalled) {
            // The server keeps the oldest sound it could hold and drops what comes while it is
            // full, until the capture reads again: the gap ends where the capture looked again.
            const TArrival& base = FPendingGap->Base;
            const qint64 due = static_cast<qint64>(base.Written) +
                               (FStall->ResumeMs - base.Ms) * rate / 1000 - bytes;
            at = std::clamp(static_cast<quint64>(std::max<qint64>(due, 0)) / FrameBytes() *
                                FrameBytes(),
                            at, std::max(at, FLastWritten));
        }
        FFills.push_back({at, static_cast<quint64>(bytes)});
        std::stable_sort(FFills.begin(), FFills.end(),
                         [](const TFill& a, const TFill& b) { return a.At < b.At; });
        // The silence is only as long as the clock says: the map starts again after it.
        FSampleClock.Reset();
        if (stalled)
            ReportStall(bytes * 1000 / rate);
        else if (FOnGap)
            FOnGap(bytes * 1000 / rate);
    }
    FPendingGap.reset();
    // Measured afresh from the last sound seen, which the filled stream has in step again.
    FArrivals.clear();
    FArrivals.push_back({FLastSoundMs, FLastWritten});
}

void TDSCapture::NoteOwnStall(qint64 now) {
    const std::optional<qint64> last = std::exchange(FLastPollMs, now);
    if (!last || now - *last < OwnStallMs)
        return;
    const qint64 stall = now - *last;
    // The source could not be heard meanwhile: its silence counts on from the look before.
    FLastSoundMs += stall;
    FStall = TStall{(FStall ? FStall->Ms : 0) + stall, now};
}

void TDSCapture::ReportStall(qint64 gapMs) {
    const qint64 stallMs = FStall->Ms;
    FStall.reset();
    if (FOnStall)
        FOnStall(stallMs, gapMs);
    else if (gapMs > 0 && FOnGap)
        FOnGap(gapMs);
}

void TDSCapture::NoteStamp() {
    const std::optional<TCaptureRing::TStamp> stamp = FRing->LastStamp();
    if (!stamp || stamp->Written == FStampSeen)
        return;
    FStampSeen = stamp->Written;
    if (!FFills.empty() || FPendingGap || stamp->Written < FDelivered)
        return;
    FSampleClock.Add(static_cast<qint64>((FOutput + (stamp->Written - FDelivered)) / FrameBytes()),
                     stamp->Captured);
}

std::optional<quint64> TDSCapture::BytePositionAt(TDateTime moment) const {
    const std::optional<qint64> frame = FSampleClock.FrameAt(moment);
    if (!frame)
        return std::nullopt;
    return static_cast<quint64>(std::max<qint64>(*frame, 0)) * FrameBytes();
}

bool TDSCapture::ApplyCut(quint64& end) {
    if (!FCutAt)
        return true;
    const std::optional<quint64> at = BytePositionAt(*FCutAt);
    if (!at)
        return true;
    if (*at > FOutput) {
        // Inside the block: it ends at the cut, the next block begins there.
        end = std::min(end, FDelivered + (*at - FOutput));
        return true;
    }
    const TDateTime asked = *FCutAt;
    FCutAt.reset();
    if (!FOnCut)
        return true;
    const quint64 generation = FGeneration;
    const qint64 frame = StreamFrames();
    FOnCut(frame, FSampleClock.TimeAt(frame).value_or(asked), asked);
    return generation == FGeneration;
}

qint64 TDSCapture::SilentMs() const {
    std::lock_guard lock(FLock);
    return FRing ? FMonotonic() - FLastSoundMs : 0;
}

void TDSCapture::CheckHealth() {
    if (const TDSResult code = FBackend->CheckStream(); code != DSResult::OK) {
        BackendResult(code);
        FFailed = true;
        return;
    }
    if (const qint64 silent = SilentMs(); silent >= StallLimitMs) {
        ResultText(DSResult::E_FAIL, QStringLiteral("no sound for %1 s").arg(silent / 1000));
        FFailed = true;
    }
}

bool TDSCapture::Deliver(const QByteArray& block) {
    const quint64 generation = FGeneration;
    FDelivering = true;
    const auto done = qScopeGuard([this] { FDelivering = false; });
    if (FOnBufferFilled) {
        FOnBufferFilled(block.constData(), static_cast<int>(block.size()));
        if (generation != FGeneration)
            return false;
    }
    if (FOnBufferFilled2) {
        const auto clear = qScopeGuard([this] {
            FStreamData.resize(0); // keeps the capacity for the next chunk
            FStream.seek(0);
        });
        FStream.seek(0);
        FStream.write(block);
        FStream.seek(0);
        FOnBufferFilled2(FStream);
        if (generation != FGeneration)
            return false;
    }
    return true;
}

void TDSCapture::Poll() {
    std::lock_guard lock(FLock);
    // A handler that polls from within its own delivery is ignored.
    if (!FRing || FFailed || FDelivering)
        return;
    const auto ringSize = static_cast<quint64>(FMainBufferSize);
    const auto chunk = static_cast<quint64>(FBufferSize);
    const qint64 now = FMonotonic();
    NoteOwnStall(now);
    // Bytes captured but not yet delivered: the read position minus ReadOffset round the ring,
    // counted in full so that a ring the writer has lapped is told from one it has not.
    quint64 written = FRing->Written();
    // Growth, not delivery, is the sign of life: a main thread that fell behind is no failure.
    if (written != FLastWritten) {
        WatchTimeline(written, now);
        FLastWritten = written;
        FLastSoundMs = now;
    }
    ConfirmGap(now);
    // A stall whose sound came in without a gap (the server held it all) is told once that
    // sound had time to arrive.
    if (FStall && !FPendingGap && now - FStall->ResumeMs >= GapConfirmMs)
        ReportStall(0);
    if (written - FDelivered > ringSize)
        RecoverFromOverrun(written);
    NoteStamp();
    const quint64 align = FrameBytes();

    for (;;) {
        if (!FFills.empty() && FFills.front().At <= FDelivered) {
            FSilence.fill(static_cast<char>(FFormat.SilenceByte()),
                          static_cast<qsizetype>(FFills.front().Bytes));
            if (!FFirstFrame)
                FFirstFrame = static_cast<qint64>(FOutput / align);
            if (!Deliver(FSilence))
                return;
            FOutput += static_cast<quint64>(FSilence.size());
            FFills.pop_front();
            continue;
        }
        // A whole chunk, or the piece of sound before a silence due (or before sound that
        // waits for a gap to be confirmed).
        quint64 end = FDelivered + chunk;
        if (!FFills.empty())
            end = std::min(end, FFills.front().At);
        if (FPendingGap)
            end = std::min(end, std::max(FPendingGap->At, FDelivered));
        // Before the wait for sound: a block that ended at the cut fires it at once.
        if (!ApplyCut(end))
            return;
        if (end == FDelivered || written < end) {
            // Only now: the sound captured before a failure still reaches the owner first.
            CheckHealth();
            return;
        }
        if (FStartAt) {
            // The frames captured before the start moment are passed over.
            const quint64 first = BytePositionAt(*FStartAt).value_or(0);
            const auto limit = static_cast<quint64>(FFormat.AvgBytesPerSec) * MaxStartSkipMs / 1000;
            if (first > FOutput && first - FOutput <= limit) {
                const quint64 skip = std::min(first - FOutput, end - FDelivered);
                FOutput += skip;
                DeliveredTo(FDelivered + skip);
                continue;
            }
            FStartAt.reset();
        }
        const int length = static_cast<int>(end - FDelivered);
        const char* first = nullptr;
        const char* second = nullptr;
        int firstLength = 0;
        int secondLength = 0;
        FRing->Lock(FReadOffset, length, &first, &firstLength, &second, &secondLength);
        if (firstLength + secondLength != length)
            return;
        FBlock.resize(length);
        std::memcpy(FBlock.data(), first, static_cast<std::size_t>(firstLength));
        if (secondLength > 0)
            std::memcpy(FBlock.data() + firstLength, second,
                        static_cast<std::size_t>(secondLength));
        FRing->Unlock(first, firstLength, second, secondLength);
        // The writer may have come round while we copied; then the copy is torn. It is left
        // in place and the next tick skips it as lost.
#if !defined(__SANITIZE_THREAD__) // the thread sanitizer does not model fences
        std::atomic_thread_fence(std::memory_order_acquire);
#endif
        if (FRing->Written() - FDelivered > ringSize)
            return;
        if (!FFirstFrame)
            FFirstFrame = static_cast<qint64>(FOutput / align);
        if (!Deliver(FBlock))
            return;
        FOutput += static_cast<quint64>(length);
        DeliveredTo(end);
        if (static_cast<quint64>(length) == chunk) {
            // A cut at the end of this chunk is told now, not with the next chunk.
            quint64 here = FDelivered;
            ApplyCut(here);
            return;
        }
    }
}

void TDSCapture::CatchUp() {
    std::lock_guard lock(FLock);
    // Bounded by the ring: no more chunks can be waiting than it holds.
    const int most = FBufferSize > 0 ? FMainBufferSize / FBufferSize + 1 : 0;
    for (int i = 0; i < most && FCutAt && !FDelivering; ++i) {
        const quint64 before = FOutput;
        Poll();
        if (FOutput == before)
            return;
    }
}

QString TDSCapture::GetDeviceName(int index) const {
    std::lock_guard lock(FLock);
    if (index < 0 || index >= DeviceCount())
        return QString();
    return FDevices[index].Name;
}

int TDSCapture::DeviceCount() const {
    std::lock_guard lock(FLock);
    return static_cast<int>(FDevices.size());
}

QList<TDSDevice> TDSCapture::Devices() const {
    std::lock_guard lock(FLock);
    return FDevices;
}

QString TDSCapture::EnumerationError() const {
    std::lock_guard lock(FLock);
    return FEnumerationError;
}

bool TDSCapture::RefreshDevices() {
    // Under the lock: the backend's error text is shared with a Poll on the timer's thread.
    std::lock_guard lock(FLock);
    QList<TDSDevice> devices = FBackend->EnumerateDevices();
    FEnumerationError = devices.isEmpty() ? FBackend->ErrorText() : QString();
    if (devices == FDevices)
        return false;
    FDevices = std::move(devices);
    return true;
}

void TDSCapture::SetOnDevicesChanged(std::function<void()> handler) {
    FBackend->SetOnDevicesChanged(std::move(handler));
}

} // namespace av
