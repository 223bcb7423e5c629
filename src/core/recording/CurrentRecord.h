#pragma once

#include "time/DateTime.h"

#include <QString>

#include <memory>

namespace av {

class TLogBlock;

// The record being made: owned by the main window while it runs, then by the finishing job.
struct TCurrentRecord {
    QString WavFile;     // RecordTempFolder + start as "yyyymmdd-hhnnss" + ".wav"
    QString DestFolder;  // storage day folder of the moment the capture was opened
    QString Description; // the block's name in block mode; empty in continuous mode
    TDateTime Start = 0; // when the record was started
    // Start is the capture moment of the record's first frame (the capture's time map), not a
    // tick's wall time; kept with the stored record to the microsecond.
    bool StartExact = false;
    TDateTime Stop = 0;  // the planned end while recording; the actual end once stopped
    bool Active = false; // true once the capture and the WAV file run
    // The block that started the record; none in continuous mode. Shared so that the record
    // can still name it after the block list dropped it.
    std::shared_ptr<TLogBlock> Block;
    // Finishing could not store it (a full or failing storage disk) and said so: it waits in
    // the recording folder, and its store is announced once it succeeds.
    bool StoreFailed = false;

    // Stop - Start, or 0 when Stop is not later.
    TDateTime Duration() const { return Stop > Start ? Stop - Start : 0; }
    QString RangeText() const;
};

// "date start - stop" on one day, else "date time - date time" (time left out at midnight),
// then " [description]" when there is one.
QString RecordRangeText(TDateTime start, TDateTime stop, const QString& description);

} // namespace av
