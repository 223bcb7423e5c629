#pragma once

#include "Errors.h"
#include "audio/wave/WaveFormat.h"

#include <QString>
#include <QtGlobal>

namespace av {

// Media times count units of 100 ns, as the decoder and the channel keep them.
using TMediaTime = qint64;
inline constexpr TMediaTime kMediaUnitsPerMs = 10000;
inline constexpr TMediaTime kMediaUnitsPerSecond = 10000000;

// A failure of the decoder: the media framework's text and its result code.
class EAudioReadError : public EAuravoxError {
public:
    EAudioReadError(const QString& text, int code) : EAuravoxError(text), FCode(code) {}
    int Code() const noexcept { return FCode; }

private:
    int FCode;
};

// Decodes a sound into PCM blocks that know the media time they cover. Used under its
// channel's lock only, so it needs no lock of its own.
class TAudioReader {
public:
    virtual ~TAudioReader() = default;

    // Moves to a media time, clamped to [start offset, duration] (and to start offset + limit
    // when a limit is set).
    virtual void Seek(TMediaTime time) = 0;
    // Plays at most this much of the sound after the start offset; 0 is the whole sound.
    virtual void SetLengthLimit(TMediaTime limit) = 0;
    virtual void SetStartOffset(TMediaTime offset) = 0;
    // Fills the buffer with whole sample frames; fewer bytes than asked only at the end of
    // the sound (0 once it is over). Raises EAudioReadError.
    virtual qint64 Read(char* buffer, qint64 size) = 0;

    const TWaveFormatRecord& Format() const { return FFormat; }
    // The length the sound promises before it is decoded; the decoded end may differ a little.
    TMediaTime Duration() const { return FDuration; }
    // The end of the last block read, or the last seek target.
    TMediaTime Position() const { return FPosition; }
    // The media times of the first and just past the last frame of the last block read.
    TMediaTime SampleStart() const { return FSampleStart; }
    TMediaTime SampleEnd() const { return FSampleEnd; }

protected:
    TWaveFormatRecord FFormat; // of the PCM that Read delivers
    TMediaTime FDuration = 0;  // 0 when the sound did not say
    TMediaTime FPosition = 0;
    TMediaTime FStartOffset = 0; // the engine leaves it at 0: the whole file
    TMediaTime FLengthLimit = 0; // the engine leaves it at 0: no limit
    TMediaTime FSampleStart = 0;
    TMediaTime FSampleEnd = 0;
};

} // namespace av
