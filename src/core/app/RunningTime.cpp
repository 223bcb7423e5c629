/*
 * Formats how long the program ran as whole days plus an hh:nn:ss rest.
 */
#include "app/RunningTime.h"

#include "language/Lang.h"
#include "time/LocaleFormat.h"

#include <cmath>

namespace av {

QString ProgramStopText(TDateTime programStart, TDateTime now) {
    // A clock set back gives zero, not a negative time.
    const TDateTime running = std::max(0.0, now - programStart);
    const TDateTimeParts parts = SplitDateTime(running);
    return LangFormat(
        QStringLiteral("ProgramStop"),
        {QString::number(parts.Days), FormatDateTime(QStringLiteral("hh:nn:ss"), running)});
}

} // namespace av
