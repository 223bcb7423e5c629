#pragma once

#include "time/DateTime.h"

#include <QString>

#include <optional>

namespace av {

// The length of a stored sound file in seconds, read from its headers without decoding it:
// a WAV file's data size and byte rate (RF64 included); for other files (MP3 by its Xing, VBRI
// or frame headers, Opus, FLAC) and for a WAV header that gives nothing, the length that
// FFmpeg's demuxer states. 0 for a missing or empty file and for a file that cannot be read.
double FileDuration(const QString& fileName);

// FileDuration as the journal asks for it: days, or none when it cannot tell.
std::optional<TDateTime> DecodedSoundLength(const QString& fileName);

} // namespace av
