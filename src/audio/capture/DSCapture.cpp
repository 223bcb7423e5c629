#include "audio/capture/DSCapture.h"

#include "audio/capture/CaptureRing.h"

#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>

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
    FActive = false;
    FFailed = false;
    FLastWritten = 0;
    if (FDeviceIndex >= DeviceCount())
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
    FActive = false;
    FFailed = false;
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
    FDelivered += lost;
    FReadOffset = static_cast<int>(FDelivered % ringSize);
    FNextOffset = FReadOffset + FBufferSize;
    if (FNextOffset >= FMainBufferSize)
        FNextOffset -= FMainBufferSize;
    if (FOnOverrun) {
        const auto lostBytes = static_cast<qint64>(lost);
        FOnOverrun(lostBytes, lostBytes * 1000 / FFormat.AvgBytesPerSec);
    }
}

qint64 TDSCapture::SilentMs() const {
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

void TDSCapture::Poll() {
    if (!FRing || FFailed)
        return;
    const auto ringSize = static_cast<quint64>(FMainBufferSize);
    // Bytes captured but not yet delivered: the read position minus ReadOffset round the ring,
    // counted in full so that a ring the writer has lapped is told from one it has not.
    quint64 written = FRing->Written();
    // Growth, not delivery, is the sign of life: a main thread that fell behind is no failure.
    if (written != FLastWritten) {
        FLastWritten = written;
        FLastSoundMs = FMonotonic();
    }
    if (written - FDelivered > ringSize)
        RecoverFromOverrun(written);
    if (written - FDelivered < static_cast<quint64>(FBufferSize)) {
        // Only now: the sound captured before a failure still reaches the owner first.
        CheckHealth();
        return;
    }

    const char* first = nullptr;
    const char* second = nullptr;
    int firstLength = 0;
    int secondLength = 0;
    FRing->Lock(FReadOffset, FBufferSize, &first, &firstLength, &second, &secondLength);
    const auto unlock =
        qScopeGuard([&] { FRing->Unlock(first, firstLength, second, secondLength); });
    if (firstLength + secondLength != FBufferSize)
        return;

    FBlock.resize(FBufferSize);
    std::memcpy(FBlock.data(), first, static_cast<std::size_t>(firstLength));
    if (secondLength > 0)
        std::memcpy(FBlock.data() + firstLength, second, static_cast<std::size_t>(secondLength));
        // The writer may have come round while we copied; then the copy is torn. It is left in
        // place and the next tick skips it as lost.
#if !defined(__SANITIZE_THREAD__) // the thread sanitizer does not model fences
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
    written = FRing->Written();
    if (written - FDelivered > ringSize)
        return;

    if (FOnBufferFilled)
        FOnBufferFilled(FBlock.constData(), FBufferSize);
    if (FOnBufferFilled2) {
        const auto clear = qScopeGuard([this] {
            FStreamData.resize(0); // keeps the capacity for the next chunk
            FStream.seek(0);
        });
        FStream.seek(0);
        FStream.write(FBlock);
        FStream.seek(0);
        FOnBufferFilled2(FStream);
    }

    FReadOffset = FNextOffset;
    FNextOffset += FBufferSize;
    if (FNextOffset >= FMainBufferSize)
        FNextOffset -= FMainBufferSize;
    FDelivered += static_cast<quint64>(FBufferSize);
}

QString TDSCapture::GetDeviceName(int index) const {
    if (index < 0 || index >= DeviceCount())
        return QString();
    return FDevices[index].Name;
}

} // namespace av
