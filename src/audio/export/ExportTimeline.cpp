#include "audio/export/ExportTimeline.h"

#include "language/Lang.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <algorithm>
#include <cmath>

namespace av {

namespace {

// How far past its stated stop a record's sound is still looked for.
constexpr TDateTime StopSlack = 60.0 / SecondsPerDay;

} // namespace

void CheckExportRange(TDateTime from, TDateTime to) {
    const QString range = ExportRangeText(from, to);
    // Compared to the millisecond, as every moment of the archive is.
    const qint64 ms = std::llround((to - from) * MsPerDay);
    if (!std::isfinite(from) || !std::isfinite(to) || ms <= 0)
        throw EExportError(LangFormat(QStringLiteral("ExportRangeEmpty"), {range}));
    if (ms > std::llround(LongestExportRange * MsPerDay))
        throw EExportError(LangFormat(QStringLiteral("ExportRangeTooLong"), {range}));
}

qint64 TExportTimeline::FrameOf(TDateTime moment) const {
    // Whole milliseconds first: a start read back from a description file is exact to the
    // millisecond, and so stays on the same frame whatever rounding the double carries.
    const qint64 ms = std::llround((moment - From) * MsPerDay);
    const long double frames = static_cast<long double>(ms) * Rate / 1000.0L;
    return static_cast<qint64>(std::llround(frames));
}

TDateTime TExportTimeline::MomentOf(qint64 frame) const {
    return From + static_cast<double>(frame) / Rate / SecondsPerDay;
}

QList<TJournalRecPtr> RecordsOfRange(const QList<TJournalRecPtr>& records, TDateTime from,
                                     TDateTime to) {
    QList<TJournalRecPtr> found;
    for (const TJournalRecPtr& record : records) {
        if (!record || record->Start >= to)
            continue;
        const bool stopKnown = record->Stop > record->Start;
        if (stopKnown ? record->Stop + StopSlack > from : record->Start + 1.0 > from)
            found.append(record);
    }
    std::stable_sort(
        found.begin(), found.end(),
        [](const TJournalRecPtr& a, const TJournalRecPtr& b) { return a->Start < b->Start; });
    return found;
}

QString ExportMomentText(TDateTime moment) {
    const TDateTime rounded = RoundToMs(moment);
    const bool wholeSecond = SplitDateTime(rounded).Ms == 0;
    return FormatDateTime(wholeSecond ? QStringLiteral("yyyy-mm-dd hh:nn:ss")
                                      : QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"),
                          rounded);
}

QString ExportRangeText(TDateTime from, TDateTime to) {
    return ExportMomentText(from) + QStringLiteral(" - ") + ExportMomentText(to);
}

} // namespace av
