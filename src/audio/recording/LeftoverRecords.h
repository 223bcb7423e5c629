#pragma once

#include "recording/CurrentRecord.h"

#include <memory>
#include <vector>

namespace av {

class TSettings;

// WAV files left in the recording folder by a crash or a power cut: each is repaired (its
// header gets the sizes of the data it holds) and returned as a stopped record, so that it is
// finished and stored like any other. The start comes from the file name ("yyyymmdd-hhnnss",
// else the file's time), the stop from the length of the sound. Files that are no WAV are left.
std::vector<std::unique_ptr<TCurrentRecord>> RecoverLeftoverRecords(const TSettings& settings);

} // namespace av
