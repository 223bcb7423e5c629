#pragma once

#include "audio/wave/WaveFormat.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace av {

class TOutputDeviceList;

// One output stream: the channel's output buffer on a sink. It opens paused, takes PCM until
// the buffer is full, and reports how much of it has been heard; once its queue runs dry it
// waits for more rather than skipping. Its byte count starts at 0 with every stream, so a stop
// or a seek opens a new one. Failures raise EDirectXError with the service's own text.
class TPlaybackOutput {
public:
    virtual ~TPlaybackOutput() = default;

    // Opens a paused stream in the format on the sink (empty name: the service's default) with
    // room for bufferBytes. Volume in hundredths of a decibel, 0 = unchanged. Nothing stays
    // open after a failure.
    virtual void Open(const QByteArray& sinkName, const TWaveFormatRecord& format,
                      qint64 bufferBytes, int volume) = 0;
    // Starts playing what is queued (and what follows).
    virtual void Start() = 0;
    // Bytes the stream takes now without growing past its buffer; raises once the stream or the
    // service failed.
    virtual qint64 Writable() = 0;
    // Queues the bytes after those written before.
    virtual void Write(const char* data, qint64 size) = 0;
    // Bytes heard so far, never more than was written; 0 until the service has told it.
    virtual qint64 PlayedBytes() const = 0;
    virtual qint64 WrittenBytes() const = 0;
    // Hundredths of a decibel, 0 = full. A volume that does not take is no error.
    virtual void SetVolume(int volume) = 0;
};

// The sound service's output side as the mixer needs it: the list of sinks, a connection made
// when a channel first needs it, and streams on that connection. Main thread only; the streams
// it makes are used under their channel's lock.
class TPlaybackBackend {
public:
    virtual ~TPlaybackBackend() = default;

    // Fills the list with the service's sinks, its default first; an unreachable service gives
    // an empty list with the reason.
    virtual void Enumerate(TOutputDeviceList& list) = 0;
    // Whether a connection is made and still up.
    virtual bool Connected() const = 0;
    // Connects to the service and checks that the sink (empty: the default) exists; replaces a
    // connection that died. Raises EDirectXError; nothing stays connected then.
    virtual void Connect(const QByteArray& sinkName) = 0;
    // Lets go of the connection. Every stream made on it must be gone first.
    virtual void Disconnect() = 0;
    // A new, closed stream on the current connection; it must not outlive the connection.
    virtual std::unique_ptr<TPlaybackOutput> MakeOutput() = 0;
    // False for a service whose time stands still until a test moves it: the player and its
    // channel then start no timers of their own and the test runs their ticks.
    virtual bool RealTime() const { return true; }
};

using TPlaybackBackendFactory = std::function<std::unique_ptr<TPlaybackBackend>()>;

// The backend the player uses: PulseAudio (or PipeWire's pulse server) unless a test installed
// a factory of its own.
std::unique_ptr<TPlaybackBackend> MakePlaybackBackend();
// Installs the factory MakePlaybackBackend calls; an empty one restores PulseAudio. For tests,
// so that a window can play without a sound server.
void SetPlaybackBackendFactory(TPlaybackBackendFactory factory);

} // namespace av
