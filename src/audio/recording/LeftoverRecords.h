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

// A WAV file that another process holds open: its name and that process.
struct TLeftoverInUse {
    QString FileName;
    QString Holder;
};

struct TLeftovers {
    std::vector<std::unique_ptr<TCurrentRecord>> Records; // repaired, in name order
    std::vector<TDamagedLeftover> Damaged;                // left where they are
    std::vector<TLeftoverInUse> InUse;                    // being written or read: not touched
};

// WAV files left in the recording folder by a crash or a power cut: each is repaired (its
// header gets the sizes of the data it holds) and returned as a stopped record, so that it is
// finished and stored like any other. The start comes from the file name ("yyyymmdd-hhnnss",
// else the file's time), the stop from the length of the sound. Files that cannot be repaired
// (no WAV) stay where they are and are named in Damaged; files another process holds open (a
// recorder sharing the folder, its encoder) are not touched and are named in InUse.
TLeftovers RecoverLeftoverRecords(const TSettings& settings);

} // namespace av
