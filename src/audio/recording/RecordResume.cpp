#include "audio/recording/RecordResume.h"

#include "time/TimeFunctions.h"

namespace av {

void TRecordResume::Begin(TCause cause, TDateTime lostAt, TDateTime until, TDateTime firstTry) {
    End();
    FActive = true;
    FCause = cause;
    FLostAt = lostAt;
    FUntil = until;
    FLastTry = lostAt;
    FNextTry = firstTry;
}

bool TRecordResume::Expired(TDateTime now) const {
    return FActive && FUntil != NoDateTime && now >= FUntil;
}

bool TRecordResume::TryDue(TDateTime now) {
    if (now < FNextTry && now >= FLastTry)
        return false;
    Postpone(now);
    return true;
}

void TRecordResume::Postpone(TDateTime now) {
    FLastTry = now;
    FNextTry = now + IntervalSeconds(FCause) / SecondsPerDay;
}

bool TRecordResume::FirstReport(const QString& cause) {
    if (FReported.contains(cause))
        return false;
    FReported.append(cause);
    return true;
}

double TRecordResume::IntervalSeconds(TCause cause) {
    // Often enough that little of a restarted server's sound is missed, seldom enough that a
    // dead one costs nothing. Room often comes back at once (retention, a deleted file) and
    // asking the drives is one statvfs each.
    return cause == TCause::NoRoom ? 5 : 10;
}

} // namespace av
