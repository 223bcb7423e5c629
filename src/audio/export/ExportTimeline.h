#pragma once

#include "Errors.h"
#include "journal/JournalRecList.h"
#include "time/DateTime.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace av {

// An export could not be made: a bad range, no sound in it, an output that cannot be written.
// The text says why, in the operator's language.
class EExportError : public EAuravoxError {
public:
    using EAuravoxError::EAuravoxError;
};

// An export asked for rightly that this machine could not make (no encoder, the encoder
// failed, no usable recording format): the fault is not the asker's.
class EExportFailed : public EExportError {
public:
    using EExportError::EExportError;
};

// The longest range one export takes.
inline constexpr TDateTime LongestExportRange = 1.0;

// Raises EExportError unless to is after from and at most LongestExportRange later.
void CheckExportRange(TDateTime from, TDateTime to);

// The frame (sample) grid of an export: frame j of the output lies at From + j / Rate. A
// record's own frame k lies at its Start + k / Rate, so it begins at frame FrameOf(Start).
struct TExportTimeline {
    TDateTime From = 0;
    TDateTime To = 0;
    quint32 Rate = 0;

    // The frame nearest to the moment (negative before From).
    qint64 FrameOf(TDateTime moment) const;
    // The moment of a frame.
    TDateTime MomentOf(qint64 frame) const;
    // Frames of the whole range: FrameOf(To).
    qint64 Frames() const { return FrameOf(To); }
};

// The records that may hold sound of the range, ascending by start (equal starts keep their
// order). A record counts when it starts before the range ends and its stop, give or take a
// minute (the sound may run a little past the stop its description states), lies after the
// range begins; a record whose stop is not after its start is kept when it starts less than a
// day before the range, since only its sound can tell its length.
QList<TJournalRecPtr> RecordsOfRange(const QList<TJournalRecPtr>& records, TDateTime from,
                                     TDateTime to);

// "yyyy-mm-dd hh:nn:ss", with ".zzz" when the moment has milliseconds.
QString ExportMomentText(TDateTime moment);
// "<from> - <to>" of two moments.
QString ExportRangeText(TDateTime from, TDateTime to);

} // namespace av
