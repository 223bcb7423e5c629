#pragma once

#include "journal/JournalRecList.h"

namespace av {

// The length of a compressed sound file as FFmpeg's ffprobe states it, run as a program so that
// a process that never plays or exports (the headless recorder) loads no FFmpeg library. Asked
// only for files without a usable description file. None when it cannot tell.
std::optional<TDateTime> ProbedSoundLength(const QString& path);

} // namespace av
