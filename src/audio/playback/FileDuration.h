#pragma once

#include "time/DateTime.h"

#include <QString>

#include <optional>

namespace av {

// The length of a stored sound file in seconds, read without decoding it:
// a WAV file's data size and byte rate (RF64 included); for compressed files (MP3, Opus, FLAC)
// the frames they decode to, counted from their packets without the encoder's delay and
// padding; for a WAV header that gives nothing, the length that FFmpeg's demuxer states. 0 for
// a missing or empty file and for a file that cannot be read.
double FileDuration(const QString& fileName);

// FileDuration as the journal asks for it: days, or none when it cannot tell.
std::optional<TDateTime> DecodedSoundLength(const QString& fileName);

} // namespace av
