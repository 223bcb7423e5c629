#pragma once

#include "audio/playback/AudioReader.h"
#include "audio/playback/PositionTimes.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace av {

class TAudioFileReader;
class TDSMixer;
class TPlaybackOutput;
class TThreadedTimer;

// Streams one decoded file into an output stream of the mixer's sink: a first fill of the
// whole buffer (4 s) when playing starts, then a refill every 400 ms from a timer thread of its
// own (on a backend whose time a test moves, the test calls ChannelTick instead), and the played
// position mapped back to media time through the ring of writes. It notices when the end of the
// decoded sound has been heard and then stops by itself.
//
// Two threads use it: the main thread (the player's calls) and the refill timer's thread.
// Every operation except GetDuration takes the channel's lock; the decoder and the output
// stream are used under it only.
class TDSMixerChannel {
public:
    enum TState { Stopped = 0, Playing = 1, Paused = 2 /* never entered */ };

    explicit TDSMixerChannel(TDSMixer& mixer);
    ~TDSMixerChannel();
    TDSMixerChannel(const TDSMixerChannel&) = delete;
    TDSMixerChannel& operator=(const TDSMixerChannel&) = delete;

    // Stops, drops the decoder and resets volume, pan and the flags; then, given a file name,
    // opens a decoder on it. Raises EAudioReadError ("Audio file is empty." for a sound of no
    // length); the channel then has no decoder.
    void Open(const QString& fileName);
    // Starts playing from the decoder's position: connects the output stream, fills it and
    // starts the refill timer. Nothing happens without a decoder, at the end of the sound, or
    // while playing. Raises EDirectXError or EAudioReadError; the channel then stays stopped.
    void Play();
    // Silences the output at once, drops the stream and rewinds the decoder to 0.
    void Stop();
    // Stops and moves the decoder to the position (clamped to the sound). Raises
    // EAudioReadError.
    void Seek(qint64 ms);
    // The media time heard now (ms); while no stream plays, the decoder's position.
    qint64 GetPosition() const;
    // The length the decoder expects (ms, 0 without a decoder).
    qint64 GetDuration() const { return FDuration.load(); }
    // Where the decoded sound ended (ms), once decoding got there; -1 before.
    qint64 DecodedEnd() const;
    // The end of the sound has been heard (the channel stopped because of it).
    bool EndPlayed() const;
    // The file had disappeared when decoding reached its end.
    bool FileGone() const;
    // Why the channel stopped by itself, if a refill failed; empty otherwise.
    QString LastError() const;
    TState State() const;

    // Hundredths of a decibel, 0 = full; applied to the stream now and to later ones.
    void SetVolume(int volume);
    // Stored only: PulseAudio streams are placed by the sink's channel map (always centre).
    void SetPan(int pan);
    int Volume() const;

    // One refill: the timer's tick. Ends playing once the end of the sound has been heard.
    void ChannelTick();
    // Milliseconds between refills for the mixer's buffer length.
    int RefillIntervalMs() const;

    // Stops and frees the output stream and the block (the mixer's Release).
    void ReleaseBuffer();
    // Stops and forgets the output stream without moving the decoder: the mixer's connection
    // died, and the stream with it.
    void DropStream();

private:
    void StopLocked(bool rewind);
    void EnsureBuffer();
    void Refill();
    // Writes length bytes at the stream's end: decoded sound while there is any, then silence.
    void WriteBlock(qint64 length);

    mutable std::recursive_mutex FLock;
    TDSMixer& FMixer;
    std::unique_ptr<TAudioFileReader> FDecoder; // null without a file
    QString FFileName;                          // empty without a file
    std::atomic<qint64> FDuration{0};           // the decoder's, in ms; read without the lock
    int FBufferMs = 0;                          // output buffer length, from the mixer
    qint64 FBufferSize = 0;                     // bytes; whole multiples of block align × 1024
    qint64 FWritePos = 0;                       // bytes written into the current stream
    qint64 FEndPos = -1;      // byte of the current stream where the decoded sound ends
    TMediaTime FEndTime = -1; // media time where the sound ends; -1 until decoding got there
    bool FStarted = false;    // the stream has had its first full fill
    TState FState = Stopped;
    bool FFileGone = false;
    bool FEndPlayed = false;
    QString FLastError;
    int FVolume = 0;
    int FPan = 0;
    std::vector<char> FBlock;                 // receives decoded bytes before they go to the stream
    std::unique_ptr<TPlaybackOutput> FStream; // null while stopped
    TPositionTimes17 FTimes;
    std::unique_ptr<TThreadedTimer> FTimer; // refill ticks, on its own thread
};

} // namespace av
