/*
 * Wraps one mixer channel as a player of one file. OpenFile measures the file and opens it on the
 * channel, and Play and Seek move the channel and start it. A main-thread QTimer calls PlayerTick,
 * which copies the channel's position, and the decoded length once known, into FProp. It stops the
 * player when the channel has stopped or the end has been heard.
 */
#include "audio/playback/DSPlayer.h"

#include "audio/playback/DSMixer.h"
#include "audio/playback/DSMixerChannel.h"
#include "audio/playback/FileDuration.h"
#include "audio/playback/PlaybackOutput.h"
#include "language/Lang.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>

namespace av {

// Level 50000 gives log10(0.5) × 2000 = −602.06, truncated to −602; full level gives 0, and levels
// above full give positive values.
int VolumeOfLevel(int level) {
    if (level <= 0)
        return -10000;
    return static_cast<int>(
        std::trunc(std::log10(static_cast<double>(level) / TDSPlayer::FullLevel) * 20 * 100));
}

TDSPlayer::TDSPlayer() : TDSPlayer(MakePlaybackBackend()) {}

// Members build in declaration order, so the mixer holds a reference to the still-empty list that
// Enumerate fills below.
TDSPlayer::TDSPlayer(std::unique_ptr<TPlaybackBackend> backend)
    : FBackend(std::move(backend)), FMixer(std::make_unique<TDSMixer>(FDevices, *FBackend)),
      FChannel(std::make_unique<TDSMixerChannel>(*FMixer)) {
    FBackend->Enumerate(FDevices);
    FTick.setInterval(TickMs);
    QObject::connect(&FTick, &QTimer::timeout, [this] { PlayerTick(); });
}

TDSPlayer::~TDSPlayer() {
    FTick.stop();
    // The channel goes before the mixer, because its destructor unregisters from the mixer.
    FChannel.reset();
    FMixer.reset();
}

int TDSPlayer::DeviceCount() const {
    return FDevices.Count();
}

QString TDSPlayer::GetDeviceName(int index) const {
    return FDevices.Name(index);
}

int TDSPlayer::DeviceIndex() const {
    return FMixer->DeviceIndex();
}

void TDSPlayer::SetDeviceIndex(int index) {
    if (index >= 0 && index < DeviceCount())
        FMixer->SetDeviceIndex(index);
}

void TDSPlayer::ReleaseDevice() {
    if (FState == Playing)
        Stop();
    FMixer->Release();
}

bool TDSPlayer::RefreshDevices() {
    if (FState == Playing)
        return false;
    TOutputDeviceList devices;
    FBackend->Enumerate(devices);
    // Equal counts with the same ids in the same order count as unchanged.
    bool same = devices.Count() == FDevices.Count();
    for (int i = 0; same && i < devices.Count(); ++i)
        same = devices.Id(i) == FDevices.Id(i);
    if (same)
        return false;
    // Released before the list changes, so no stream stays on a sink picked by the old index.
    FMixer->Release();
    FDevices = devices;
    return true;
}

void TDSPlayer::OpenFile(const QString& fileName) {
    CloseFile();
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EPlaybackError(LangFormat(QStringLiteral("Error.FileNotExist"), {fileName}));
    if (info.size() == 0)
        throw EPlaybackError(LangFormat(QStringLiteral("Error.ZeroFileSize"), {fileName}));
    // Seconds to whole milliseconds, truncated: 2.5 s gives 2500, and anything under 1 ms gives 0
    // and is refused.
    const auto duration = static_cast<qint64>(std::trunc(FileDuration(fileName) * 1000));
    if (duration <= 0)
        throw EPlaybackError(LangFormat(QStringLiteral("Error.ZeroFileDuration"), {fileName}));
    FChannel->Open(fileName);
    FProp.FileDuration = duration;
    FProp.Length = duration;
    FProp.StopPosition = duration;
    FFileName = fileName;
}

void TDSPlayer::CloseFile() {
    FTick.stop();
    FChannel->Open(QString()); // stops and drops the decoder
    FFileName.clear();
    FProp.Clear();
    FState = Stopped;
    FLastPosition = 0;
}

void TDSPlayer::Play(qint64 startMs) {
    if (FFileName.isEmpty() || FState == Playing)
        return;
    FLastError.clear();
    ResetPositions();
    const qint64 start = std::clamp<qint64>(startMs, 0, FProp.Length);
    FState = Playing;
    try {
        ApplyVolume();
        FChannel->Seek(start);
        FChannel->Play();
    } catch (...) {
        FState = Stopped;
        FChannel->Stop();
        ResetPositions();
        throw;
    }
    FProp.Position = FLastPosition = start;
    if (FMixer->RealTime())
        FTick.start();
}

void TDSPlayer::Stop() {
    FTick.stop();
    FChannel->Stop();
    ResetPositions();
    FState = Stopped;
}

void TDSPlayer::Seek(qint64 ms) {
    if (FFileName.isEmpty())
        return;
    const qint64 position = std::clamp<qint64>(ms, 0, FProp.Length);
    try {
        // The channel's Seek stops it, so a playing player restarts it from the new position.
        FChannel->Seek(position);
        if (FState == Playing)
            FChannel->Play(); // does nothing at the end: the next tick stops the player
    } catch (...) {
        if (FState == Playing)
            Stop();
        throw;
    }
    FProp.Position = FLastPosition = position;
}

void TDSPlayer::ResetPositions() {
    FProp.Position = 0;
    FLastPosition = 0;
}

void TDSPlayer::ApplyVolume() {
    FChannel->SetVolume(VolumeOfLevel(FLevel));
}

qint64 TDSPlayer::ComputePosition() {
    qint64 position = FChannel->GetPosition();
    // State 0 is Stopped: a channel that heard its end, or stopped after its file vanished,
    // reports the stop position.
    if (FChannel->EndPlayed() || (FChannel->FileGone() && FChannel->State() == 0))
        position = FProp.StopPosition;
    // Never below 0 or below the last value: a position of 1200 after 1250 still reports 1250.
    FLastPosition = std::max({FLastPosition, position, qint64{0}});
    return FLastPosition;
}

void TDSPlayer::PlayerTick() {
    if (FState != Playing || FFileName.isEmpty()) {
        FTick.stop();
        return;
    }
    try {
        // The headers' length is an estimate (encoders pad MP3 and Opus); once decoding has
        // reached the end, the decoded length is the one to play to and to show.
        const qint64 decodedEnd = FChannel->DecodedEnd();
        if (decodedEnd >= 0)
            FProp.Length = FProp.StopPosition = decodedEnd;
        FProp.Position = ComputePosition();
        // A position past the stated length stretches it only while the decoded end is still
        // unknown.
        if (decodedEnd < 0 && FProp.Position > FProp.Length)
            FProp.Length = FProp.StopPosition = FProp.Position; // more sound than promised
        ApplyVolume();
        const bool channelStopped = FChannel->State() == 0;
        const bool endHeard = decodedEnd >= 0 && FProp.Position >= FProp.StopPosition;
        if (channelStopped || endHeard) {
            // A channel that stopped on its own without hearing its end failed a refill, so its
            // reason is kept.
            if (channelStopped && !FChannel->EndPlayed())
                FLastError = FChannel->LastError();
            Stop();
        }
    } catch (const std::exception&) {
        // A failed look at the position is retried on the next tick.
    }
}

} // namespace av
