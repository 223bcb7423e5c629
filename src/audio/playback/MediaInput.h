#pragma once

#include "audio/playback/AudioReader.h"

#include <QString>

struct AVFormatContext;
struct AVStream;

namespace av {

// An opened media file with its best audio stream (FFmpeg's demuxer). Shared by the decoder and
// by the length lookup, so both agree on what a file holds.
class TMediaInput {
public:
    TMediaInput() = default;
    ~TMediaInput();
    TMediaInput(const TMediaInput&) = delete;
    TMediaInput& operator=(const TMediaInput&) = delete;

    // Opens the file and finds its audio stream; raises EAudioReadError naming the file.
    void Open(const QString& fileName);
    void Close();

    AVFormatContext* Context() const { return FContext; }
    AVStream* Stream() const { return FStream; }
    // The stream's first time stamp in its time base (0 when it has none): media time 0.
    qint64 StartTimestamp() const;
    // The length the container states, counted from the first time stamp; 0 when unknown.
    // Encoders' padding can make it a few milliseconds longer than the decoded sound.
    TMediaTime StatedDuration() const;
    // The frames the stream decodes to, told from its packets without decoding them: their
    // durations less the encoder's delay and padding the demuxer marks on them (lame's tag,
    // Opus's pre-skip). Reads the input to its end. -1 when a packet states no duration.
    qint64 CountSoundFrames();
    // Whether the stream is uncompressed PCM: a fixed number of bytes per sample, so every
    // frame lies at a known byte offset.
    bool IsPcm() const;

private:
    AVFormatContext* FContext = nullptr;
    AVStream* FStream = nullptr;
};

// EAudioReadError for an FFmpeg error code: FFmpeg's own text of it, then the file.
[[noreturn]] void RaiseMediaError(int code, const QString& fileName);

} // namespace av
