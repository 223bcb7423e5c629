#pragma once

#include "audio/playback/PlaybackOutput.h"

#include <QByteArray>
#include <QString>

#include <pulse/sample.h>

struct pa_stream;

namespace av {

class TPulseConnection;

// One playback stream on a PulseAudio sink: the channel's output buffer. It opens corked, takes
// PCM until BufferBytes are queued, and reports how much of it has been heard. Its byte count
// starts at 0 with every stream, so a stop or a seek opens a new one. Every call takes the
// connection's loop lock; callers that hold a lock of their own take it first.
class TPulseOutputStream final : public TPlaybackOutput {
public:
    explicit TPulseOutputStream(TPulseConnection& connection);
    ~TPulseOutputStream() override;
    TPulseOutputStream(const TPulseOutputStream&) = delete;
    TPulseOutputStream& operator=(const TPulseOutputStream&) = delete;

    // Connects a corked stream in the format to the sink (empty name: the server's default) with
    // room for bufferBytes. Volume in hundredths of a decibel, 0 = unchanged. Raises
    // EDirectXError with PulseAudio's text; nothing stays open then.
    void Open(const QByteArray& sinkName, const TWaveFormatRecord& format, qint64 bufferBytes,
              int volume) override;
    // Starts playing what is queued (and what follows). Raises EDirectXError.
    void Start() override;
    // Bytes the stream takes now without growing past its buffer. Raises EDirectXError when
    // the stream or the server failed.
    qint64 Writable() override;
    // Queues the bytes after those written before. Raises EDirectXError.
    void Write(const char* data, qint64 size) override;
    // Bytes heard on the sink so far: PulseAudio's playing time of the stream (the sink's
    // latency taken off), never more than was written. 0 until the server has told it.
    qint64 PlayedBytes() const override;
    qint64 WrittenBytes() const override { return FWritten; }
    // Hundredths of a decibel, 0 = full.
    void SetVolume(int volume) override;

private:
    [[noreturn]] void Raise(int error, const QString& detail = QString()) const;
    void Close();

    TPulseConnection& FConnection;
    pa_stream* FStream = nullptr;
    pa_sample_spec FSpec{};
    qint64 FWritten = 0; // bytes queued since the stream opened
};

} // namespace av
