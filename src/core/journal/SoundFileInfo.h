#pragma once

#include "time/DateTime.h"

#include <QString>

#include <optional>

namespace av {

// The start that a record's sound file name carries: "yyyymmdd-hhnnss" at its beginning
// (whatever follows, e.g. "_2.mp3"). Nothing when the name does not begin with a valid moment.
std::optional<TDateTime> StartFromFileName(const QString& fileName);

// The length of a WAV (RIFF, RF64 or BW64) file from its byte rate and data size, as a span of
// days. A data size of 0 or beyond the file's end (a header never completed) counts the bytes
// that are there. Nothing for other files or a damaged header.
std::optional<TDateTime> WavFileLength(const QString& path);

} // namespace av
