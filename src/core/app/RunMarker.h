#pragma once

#include "time/DateTime.h"

#include <QString>

#include <optional>

namespace av {

// A file that exists while the program runs and holds when the run began. Left behind, it tells
// the next start that the previous run did not end in order (a crash, a kill, a power cut).
class TRunMarker {
public:
    explicit TRunMarker(QString path) : FPath(std::move(path)) {}

    // Whether a run left its marker behind, and the start it holds ("" when unreadable).
    std::optional<QString> Unfinished() const;
    // The last run ended in order but could not wait for the finishing of every record (a slow
    // encoder was stopped): WAV files it left are no sign of a crash.
    bool EndedWithFinishingCutOff() const;
    // Writes the marker for a run that began at the moment; failures are passed over (the
    // marker only helps to tell what happened).
    void Begin(TDateTime start) const;
    // The run ends in order; finishingCutOff: records were left in the recording folder.
    void End(bool finishingCutOff = false) const;

private:
    QString FPath;
};

} // namespace av
