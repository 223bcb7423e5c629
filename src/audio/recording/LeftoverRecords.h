#pragma once

#include "recording/CurrentRecord.h"

#include <QString>

#include <memory>
#include <vector>

namespace av {

class TSettings;

// A leftover file that could not be taken up: its name and why.
struct TDamagedLeftover {
    QString FileName;
    QString Reason;
};

struct TLeftovers {
    std::vector<std::unique_ptr<TCurrentRecord>> Records; // repaired, in name order
    std::vector<TDamagedLeftover> Damaged;                // left where they are
};

// WAV files left in the recording folder by a crash or a power cut: each is repaired (its
// header gets the sizes of the data it holds) and returned as a stopped record, so that it is
// finished and stored like any other. The start comes from the file name ("yyyymmdd-hhnnss",
// else the file's time), the stop from the length of the sound. Files that cannot be repaired
// (no WAV) stay where they are and are named in Damaged.
TLeftovers RecoverLeftoverRecords(const TSettings& settings);

} // namespace av
