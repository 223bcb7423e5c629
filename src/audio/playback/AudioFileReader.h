#pragma once

#include "audio/playback/AudioReader.h"
#include "audio/playback/MediaInput.h"

#include <QString>

#include <deque>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace av {

// Decodes a stored record (WAV, MP3, Opus, FLAC, whatever FFmpeg reads) into 16-bit PCM at the
// file's own rate, mono or stereo (more channels are mixed down to two). Media times come
// from the count of decoded frames, so they match what is played; after a seek, the frames
// before the target are dropped, so a seek is exact to the frame.
class TAudioFileReader final : public TAudioReader {
public:
    TAudioFileReader();
    ~TAudioFileReader() override;
    TAudioFileReader(const TAudioFileReader&) = delete;
    TAudioFileReader& operator=(const TAudioFileReader&) = delete;

    // Opens the file at position 0. Raises EAudioReadError; on failure nothing stays open.
    void Open(const QString& fileName);
    // The same, but the PCM that Read delivers has the given rate, bits (8 or 16) and channels
    // (1 or 2) whatever the file holds; libswresample converts.
    void Open(const QString& fileName, const TWaveFormatRecord& output);
    // Whether a seek lands exactly on the frame that decoding from the start would give there:
    // uncompressed sound seeks by byte offsets, compressed sound by reading its packets from
    // the start (their time stamps are then exact) and decoding a pre-roll before the target.
    // True for every opened file.
    bool SeeksExactly() const;
    const QString& FileName() const { return FFileName; }

    void Seek(TMediaTime time) override;
    void SetLengthLimit(TMediaTime limit) override { FLengthLimit = limit; }
    void SetStartOffset(TMediaTime offset) override { FStartOffset = offset; }
    qint64 Read(char* buffer, qint64 size) override;

private:
    void OpenWith(const QString& fileName, const TWaveFormatRecord* output);
    void OpenDecoder(const QString& fileName);
    void Close();
    void FreeQueued();
    // Opens the file and its decoder afresh, for a seek into compressed sound.
    void Restart();
    // Queues the packets from the one holding the time stamp back through its pre-roll.
    void QueueUpTo(qint64 timestamp);
    // The next packet of the file into FPacket, queued ones first; an FFmpeg result.
    int NextPacket();
    // Decodes until converted PCM is waiting; false at the end of the sound.
    bool DecodeMore();
    // Converts one decoded frame (or, given none, what the resampler still holds).
    void Convert(const AVFrame* frame);
    void ConfigureResampler(const AVFrame& frame);
    TMediaTime TimeOfFrame(qint64 frame) const;
    qint64 FrameOfTime(TMediaTime time) const;

    QString FFileName;
    TMediaInput FInput;
    AVCodecContext* FCodec = nullptr;
    SwrContext* FResampler = nullptr;
    AVPacket* FPacket = nullptr;
    AVFrame* FFrame = nullptr;
    int FResamplerRate = 0;    // input rate the resampler is set up for
    int FResamplerFormat = -1; // input sample format the resampler is set up for
    int FResamplerChannels = 0;
    int FOutputSampleFormat = 0;   // AVSampleFormat of what Read delivers
    std::deque<AVPacket*> FQueued; // read by a seek, sent to the decoder before reading on
    std::vector<char> FPending;    // converted PCM not yet handed out
    std::size_t FPendingRead = 0;  // bytes of FPending already handed out
    qint64 FNextFrame = 0;         // frame number of the first pending frame
    qint64 FDropUntil = -1;        // after a seek: frames before this one are dropped; -1 none
    bool FDraining = false;        // the demuxer is exhausted; the decoder gives out the rest
    bool FEnded = false;           // nothing more to decode
};

} // namespace av
