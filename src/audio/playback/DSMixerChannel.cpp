/*
 * Plays one file by decoding it into an output stream from the mixer. The player's thread and the
 * refill timer's thread share one recursive lock. Play opens the stream through EnsureBuffer,
 * fills it once, starts it and enables the timer. Each ChannelTick then tops the stream up through
 * Refill and WriteBlock, which records in FTimes the media span that each written byte range
 * holds. GetPosition maps the stream's played bytes back to media time. When decoding runs short,
 * the end's byte offset is kept, and once playback passes it the channel stops and rewinds on its
 * own.
 */
#include "audio/playback/DSMixerChannel.h"

#include "audio/capture/ThreadedTimer.h"
#include "audio/playback/AudioFileReader.h"
#include "audio/playback/DSMixer.h"
#include "audio/playback/PlaybackOutput.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>

namespace av {

namespace {

// Bounds on the mixer's buffer length; the lower one keeps RefillInterval's divisions away from
// zero (200 ms gives a 20 ms interval).
constexpr int kMinBufferMs = 200;
constexpr int kMaxBufferMs = 60000;

// Ten refills per buffer length: each refill has most of the buffer still queued ahead of it.
int RefillInterval(int bufferMs) {
    // For 4000 ms this gives 400 ms, ten refills per buffer; a ring with fewer entries widens the
    // interval to fit, and one refill or fewer becomes two.
    int interval = bufferMs / 10;
    if (bufferMs / interval > TPositionTimes17::Size)
        interval = bufferMs / TPositionTimes17::Size;
    if (bufferMs / interval <= 1)
        interval = bufferMs / 2;
    return interval;
}

QString MessageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const EAuravoxError*>(&error))
        return own->Message();
    return QString::fromUtf8(error.what());
}

} // namespace

TDSMixerChannel::TDSMixerChannel(TDSMixer& mixer)
    : FMixer(mixer), FTimer(std::make_unique<TThreadedTimer>(false)) {
    FTimer->SetOnTimer([this](TThreadedTimer&) { ChannelTick(); });
    FMixer.AddChannel(this);
}

TDSMixerChannel::~TDSMixerChannel() {
    // The timer thread ends first, so no tick can touch what follows.
    FTimer.reset();
    FMixer.RemoveChannel(this);
    const std::lock_guard lock(FLock);
    FStream.reset();
    FDecoder.reset();
}

void TDSMixerChannel::Open(const QString& fileName) {
    const std::lock_guard lock(FLock);
    StopLocked(false);
    FDecoder.reset();
    FFileName.clear();
    FDuration = 0;
    FVolume = 0;
    FPan = 0;
    FFileGone = false;
    FEndPlayed = false;
    FEndTime = -1;
    FLastError.clear();
    if (fileName.isEmpty())
        return;
    auto decoder = std::make_unique<TAudioFileReader>();
    decoder->Open(fileName);
    // Checked before the decoder is kept, so a failing file leaves the channel as empty as the
    // resets above made it.
    if (decoder->Duration() <= 0)
        throw EAudioReadError(QStringLiteral("Audio file is empty."), 0);
    decoder->SetStartOffset(0);
    decoder->SetLengthLimit(0);
    FDuration = decoder->Duration() / kMediaUnitsPerMs;
    FDecoder = std::move(decoder);
    FFileName = fileName;
}

void TDSMixerChannel::Play() {
    const std::lock_guard lock(FLock);
    if (!FDecoder || FState == Playing)
        return;
    // At or past the end nothing starts; the player's tick then finds the channel stopped.
    if (FDecoder->Position() >= FDecoder->Duration())
        return;
    try {
        EnsureBuffer();
        // The first fill writes all the new stream can take before Start, so playback does not
        // begin on an empty buffer.
        if (!FStarted) {
            Refill();
            FStarted = true;
        }
        FStream->Start();
    } catch (...) {
        StopLocked(false);
        throw;
    }
    FState = Playing;
    FEndPlayed = false;
    FLastError.clear();
    FTimer->SetEnabled(FMixer.RealTime());
}

void TDSMixerChannel::Stop() {
    const std::lock_guard lock(FLock);
    StopLocked(true);
}

void TDSMixerChannel::StopLocked(bool rewind) {
    FTimer->SetEnabled(false);
    FStream.reset(); // silence now; a new stream counts its bytes from 0 again
    FState = Stopped;
    FWritePos = 0;
    FEndPos = -1;
    FStarted = false;
    FTimes.Clear();
    if (rewind && FDecoder) {
        try {
            FDecoder->Seek(0);
        } catch (const std::exception& error) {
            FLastError = MessageOf(error); // stopping cannot fail; the next Play will say more
        }
    }
}

void TDSMixerChannel::Seek(qint64 ms) {
    const std::lock_guard lock(FLock);
    StopLocked(false);
    // The clamp keeps the decoder within the sound: −5 ms seeks to 0, and anything past the end
    // seeks to the end.
    if (FDecoder)
        FDecoder->Seek(std::clamp<TMediaTime>(ms * kMediaUnitsPerMs, 0, FDecoder->Duration()));
}

qint64 TDSMixerChannel::GetPosition() const {
    const std::lock_guard lock(FLock);
    // A started stream reports the bytes it has played, looked up in the write records; the
    // decoder runs a buffer ahead of that.
    if (FStream && FStarted)
        return FTimes.TimeAt(FStream->PlayedBytes()) / kMediaUnitsPerMs;
    return FDecoder ? FDecoder->Position() / kMediaUnitsPerMs : 0;
}

qint64 TDSMixerChannel::DecodedEnd() const {
    const std::lock_guard lock(FLock);
    return FEndTime >= 0 ? FEndTime / kMediaUnitsPerMs : -1;
}

bool TDSMixerChannel::EndPlayed() const {
    const std::lock_guard lock(FLock);
    return FEndPlayed;
}

bool TDSMixerChannel::FileGone() const {
    const std::lock_guard lock(FLock);
    return FFileGone;
}

QString TDSMixerChannel::LastError() const {
    const std::lock_guard lock(FLock);
    return FLastError;
}

TDSMixerChannel::TState TDSMixerChannel::State() const {
    const std::lock_guard lock(FLock);
    return FState;
}

void TDSMixerChannel::SetVolume(int volume) {
    const std::lock_guard lock(FLock);
    if (volume == FVolume)
        return;
    FVolume = volume;
    if (FStream)
        FStream->SetVolume(volume);
}

void TDSMixerChannel::SetPan(int pan) {
    const std::lock_guard lock(FLock);
    FPan = pan;
}

int TDSMixerChannel::Volume() const {
    const std::lock_guard lock(FLock);
    return FVolume;
}

void TDSMixerChannel::DropStream() {
    const std::lock_guard lock(FLock);
    StopLocked(false);
}

void TDSMixerChannel::ReleaseBuffer() {
    const std::lock_guard lock(FLock);
    StopLocked(true);
    FBlock = std::vector<char>();
}

void TDSMixerChannel::EnsureBuffer() {
    if (FStream)
        return;
    const TWaveFormatRecord& format = FDecoder->Format();
    FBufferMs = std::clamp(FMixer.BufferMs(), kMinBufferMs, kMaxBufferMs);
    FTimer->SetInterval(RefillInterval(FBufferMs));
    const qint64 granule = qint64{format.BlockAlign} * 1024;
    // For 176400 bytes/s, block align 4 and 4000 ms: granule 4096, and 705600 bytes round down to
    // 704512; a lower rate still gets one granule.
    FBufferSize = qint64{format.AvgBytesPerSec} * FBufferMs / 1000 / granule * granule;
    FBufferSize = std::max(FBufferSize, granule);
    if (static_cast<qint64>(FBlock.size()) < FBufferSize)
        FBlock.resize(static_cast<std::size_t>(FBufferSize));
    // The mixer may reconnect here and make every channel, this one included, drop its stream; the
    // recursive lock lets that call back in.
    std::unique_ptr<TPlaybackOutput> stream = FMixer.EnsureDevice().MakeOutput();
    stream->Open(FMixer.SinkName(), format, FBufferSize, FVolume);
    FStream = std::move(stream);
    FTimes.Clear();
    FWritePos = 0;
}

int TDSMixerChannel::RefillIntervalMs() const {
    return RefillInterval(std::clamp(FMixer.BufferMs(), kMinBufferMs, kMaxBufferMs));
}

void TDSMixerChannel::ChannelTick() {
    const std::lock_guard lock(FLock);
    // A tick that waited for the lock while the channel stopped has nothing to do.
    if (FState != Playing || !FStream)
        return;
    try {
        // Played bytes reaching the end's offset mean the last decoded sound was heard; EndPlayed
        // then tells the player why it stopped.
        if (FEndPos >= 0 && FStream->PlayedBytes() >= FEndPos) {
            FEndPlayed = true;
            StopLocked(true);
            return;
        }
        Refill();
    } catch (const std::exception& error) {
        FLastError = MessageOf(error);
        StopLocked(true);
    }
}

void TDSMixerChannel::Refill() {
    const qint64 blockAlign = FDecoder->Format().BlockAlign;
    // Rounded down to whole sample frames: with block align 4, 1001 writable bytes give 1000.
    const qint64 writable = FStream->Writable();
    WriteBlock(writable - writable % blockAlign);
}

void TDSMixerChannel::WriteBlock(qint64 length) {
    if (length <= 0)
        return;
    if (static_cast<qint64>(FBlock.size()) < length)
        FBlock.resize(static_cast<std::size_t>(length));
    qint64 decoded = 0;
    if (FEndPos < 0) {
        decoded = FDecoder->Read(FBlock.data(), length);
        FTimes.Add(FWritePos, FWritePos + decoded, FDecoder->SampleStart(), FDecoder->SampleEnd());
        if (decoded < length) {
            // A short read marks the end: for 1000 bytes asked and 600 read at write position
            // 8000, the sound ends at byte 8600.
            FEndPos = FWritePos + decoded;
            FEndTime = FDecoder->SampleEnd();
            // The sound decoded so far still plays; the player learns that the file is gone.
            FFileGone = !QFileInfo::exists(FFileName);
        }
    }
    if (decoded < length) {
        // Silence after the end keeps the stream running until the end has been heard.
        const char silence = FDecoder->Format().BitsPerSample == 8 ? '\x80' : '\0';
        std::memset(FBlock.data() + decoded, silence, static_cast<std::size_t>(length - decoded));
        // Silence maps to the end time, so the position stays at the end while the silence plays
        // out.
        FTimes.Add(FWritePos + decoded, FWritePos + length, FEndTime, FEndTime);
    }
    FStream->Write(FBlock.data(), length);
    FWritePos += length;
}

} // namespace av
