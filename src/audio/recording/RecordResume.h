#pragma once

#include "time/DateTime.h"

#include <QString>
#include <QStringList>

namespace av {

// A record that stopped or could not start and waits to start again by itself: why, since when,
// until when the schedule would have ended it, when the next try is due, and which causes the
// event log has heard of already. The recorder makes the tries; this only keeps the account.
class TRecordResume {
public:
    enum class TCause {
        CaptureLost, // the sound stopped arriving: the capture is opened again every 10 s
        NoRoom,      // a drive is full or away: the drives are asked every 5 s
        StartFailed, // an automatic start failed otherwise: tried again every 10 s
    };

    bool Active() const { return FActive; }
    bool Is(TCause cause) const { return FActive && FCause == cause; }
    TCause Cause() const { return FCause; }
    TDateTime LostAt() const { return FLostAt; }

    // Begins waiting; until is the schedule's end of the record (NoDateTime: never); the first
    // try comes at firstTry.
    void Begin(TCause cause, TDateTime lostAt, TDateTime until, TDateTime firstTry);
    void End() { *this = TRecordResume(); }

    // The schedule would have ended the record by now: waiting is over.
    bool Expired(TDateTime now) const;
    // Whether a try is due now; if so the next one is planned one interval later. A clock set
    // back does not postpone the tries.
    bool TryDue(TDateTime now);
    // Plans the next try one interval from now, without a try now.
    void Postpone(TDateTime now);
    // Makes the next try due at once: something it waits for may have come back (a device).
    void TryAtNextTick() { FNextTry = FLastTry; }
    // True the first time a cause comes up while waiting: that is when it is written down.
    bool FirstReport(const QString& cause);

    static double IntervalSeconds(TCause cause);

private:
    bool FActive = false;
    TCause FCause = TCause::CaptureLost;
    TDateTime FLostAt = 0;         // when recording stopped (the last sound, for a lost capture)
    TDateTime FUntil = NoDateTime; // when the schedule would have ended the record
    TDateTime FLastTry = 0;
    TDateTime FNextTry = 0;
    QStringList FReported; // causes already in the event log
};

} // namespace av
