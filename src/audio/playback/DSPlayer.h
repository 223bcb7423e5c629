#pragma once

#include "Errors.h"
#include "audio/playback/OutputDeviceList.h"

#include <QString>
#include <QTimer>

#include <memory>

namespace av {

class TDSMixer;
class TDSMixerChannel;
class TPlaybackBackend;

// A stored file that cannot be played: missing, empty, or of no length. Carries the message
// text of the language messages.
class EPlaybackError : public EAuravoxError {
public:
    using EAuravoxError::EAuravoxError;
};

// The playback record: lengths and positions of the open file in milliseconds.
struct TDSFileProp {
    qint64 FileDuration = 0;  // from the file's headers when it was opened
    qint64 Length = 0;        // the playable length; the decoded length once decoding ends
    qint64 StartPosition = 0; // always 0: the whole file
    qint64 StopPosition = 0;  // playing stops here; equals Length
    qint64 Position = 0;      // what is heard now, kept current by the tick

    void Clear() { *this = TDSFileProp(); }
};

// The journal page's player: plays one stored record file on a chosen output (a sink of the
// backend's sound service, PulseAudio unless a test gives another), reports the position heard and
// the playable length in milliseconds, seeks, and stops by itself at the end of the file. A 30 ms
// tick on the main thread keeps the position current. Create, use and destroy it on the main thread
// (it needs a running event loop for the tick); its channel refills the output on a thread of its
// own.
class TDSPlayer {
public:
    enum TState { Stopped = 0, Playing = 1 };
    static constexpr int TickMs = 30;
    static constexpr int FullLevel = 100000;

    // Lists the output devices once (the server's default sink first); an unreachable server
    // gives an empty list, and playing then uses the default sink when the server is back.
    TDSPlayer();
    explicit TDSPlayer(std::unique_ptr<TPlaybackBackend> backend);
    ~TDSPlayer();
    TDSPlayer(const TDSPlayer&) = delete;
    TDSPlayer& operator=(const TDSPlayer&) = delete;

    int DeviceCount() const;
    QString GetDeviceName(int index) const;
    int DeviceIndex() const;
    // Takes an index in 0 .. DeviceCount − 1 (otherwise nothing changes); it counts from the
    // next time the device is opened.
    void SetDeviceIndex(int index);
    // Stops and lets go of the output; the next Play opens the device again.
    void ReleaseDevice();
    // Lists the output devices again (a server that came up after the player was made); not
    // while playing. True when the list changed; the device is then chosen anew by index.
    bool RefreshDevices();

    // Closes any file, then opens this one. Raises EPlaybackError with the text of
    // "Error.FileNotExist", "Error.ZeroFileSize" or "Error.ZeroFileDuration" (filled with the
    // path), or EAudioReadError when the file cannot be decoded. Leaves the player stopped; after
    // a failure no file is open.
    void OpenFile(const QString& fileName);
    void CloseFile();
    // Plays the open file from a position (ms). Nothing happens without a file or while
    // playing. Raises EDirectXError when the output cannot be opened (no server, sink gone) or
    // EAudioReadError; the player then stays stopped.
    void Play(qint64 startMs);
    void Stop();
    // Moves to a position (ms, clamped to the length); playing goes on from there. Raises as
    // Play does; the player then stops.
    void Seek(qint64 ms);

    qint64 Position() const { return FProp.Position; }
    qint64 Length() const { return FProp.Length; }
    int State() const { return FState; }
    const QString& FileName() const { return FFileName; }
    // Why playing last ended before the end of the file (a failed refill: the server went
    // away, the file became unreadable); empty when it did not.
    const QString& LastError() const { return FLastError; }

    // One tick of the 30 ms timer. On a backend whose time a test moves the timer never runs
    // and the test calls this, and the channel's ChannelTick, as time passes.
    void PlayerTick();
    TDSMixerChannel& Channel() { return *FChannel; }

private:
    // The channel's current position, the end of the file once it has been heard.
    qint64 ComputePosition();
    void ApplyVolume();
    void ResetPositions();

    std::unique_ptr<TPlaybackBackend> FBackend;
    TOutputDeviceList FDevices; // listed at creation and by RefreshDevices
    std::unique_ptr<TDSMixer> FMixer;
    std::unique_ptr<TDSMixerChannel> FChannel;
    TDSFileProp FProp;
    int FState = Stopped;
    qint64 FLastPosition = 0; // the position never runs backwards between seeks
    QTimer FTick;
    QString FFileName; // empty: no file open
    QString FLastError;
    int FLevel = FullLevel;
};

// The output volume of a level (100000 = full) in hundredths of a decibel: 0 at full level,
// −10000 for silence.
int VolumeOfLevel(int level);

} // namespace av
