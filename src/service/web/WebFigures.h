#pragma once

#include "time/DateTime.h"

#include <QDate>
#include <QString>

#include <optional>

namespace av {

class TAuravoxCore;

// One drive's room as the pages and the metrics show it.
struct TDriveFigures {
    qint64 FreeBytes = 0;
    qint64 BytesPerSec = 0; // of what is written there: PCM, or the chosen compressed format
    double FreeSeconds() const {
        return BytesPerSec > 0 ? static_cast<double>(FreeBytes) / static_cast<double>(BytesPerSec)
                               : 0;
    }
};
TDriveFigures RecordDriveFigures(TAuravoxCore& core);
TDriveFigures StorageDriveFigures(TAuravoxCore& core);

// The chosen file length in seconds; 0 when the option names no length.
int ChosenBlockSeconds(TAuravoxCore& core);

// "yyyy-mm-dd hh:mm:ss" whatever the locale: the pages' scripts read it; empty for 0.
QString WebMomentText(TDateTime moment);
// A record's exact start in the same form, to the microsecond: "yyyy-mm-ddThh:nn:ss.zzzzzz+hh:mm".
QString WebExactMomentText(TDateTime moment);
// "yyyy-mm-dd" of a day and back; nothing when the text is no such date.
QString WebDateText(TDateTime day);
std::optional<TDateTime> WebDateOf(const QString& text);
// "hhmmss" of a record's start, the key of its address.
QString WebTimeKey(TDateTime moment);

} // namespace av
