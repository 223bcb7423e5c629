#pragma once

#include <QString>

namespace av {

// Kinds of events in the daily log. The codes are stored nowhere; the names are.
enum class TEventKind {
    None = 0,
    ProgStart = 1,
    ProgStop = 2,
    SignalOut = 3,
    SignalIn = 4,
    BlockStart = 5,
    BlockStop = 6,
    Error = 7,
    FileDelete = 8,
    Info = 9,
};

// The name the log file stores; empty for None and for codes out of range.
QString EventKindName(TEventKind kind);
// The kind whose name equals the text without regard to case; None when no kind does.
TEventKind EventKindFromName(const QString& name);
// Background of the kind's line in the event lists as 0xRRGGBB; 0 means the list's default.
unsigned EventKindColor(TEventKind kind);

} // namespace av
