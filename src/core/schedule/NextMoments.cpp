#include "schedule/NextMoments.h"

#include "schedule/BlockSearch.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

namespace av {

namespace {

// The first listed time after now (or at now when orEqual), today or else tomorrow.
TDateTime NextListedTime(const TTimeList& list, TDateTime now, bool orEqual) {
    if (list.IsEmpty())
        return NoDateTime;
    // Day and text from one split, so a now just before midnight cannot pair today's date with
    // the text "00:00:00".
    const auto today = static_cast<double>(SplitDateTime(now).Days);
    const QString nowText = TTimeList::EntryText(now);
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const QString& entry = list.Items()[i];
        if (entry > nowText || (orEqual && entry == nowText))
            return today + list.TimeAt(i);
    }
    return today + 1 + list.TimeAt(0);
}

// While recording the planned end of the record also ends the wait.
TDateTime NotAfterRecordEnd(TDateTime moment, const std::optional<TRunningRecord>& running) {
    if (running && (moment == NoDateTime || WholeMs(moment) > WholeMs(running->Stop)))
        return running->Stop;
    return moment;
}

TNextMoment MomentOf(TDateTime moment) {
    TNextMoment next;
    if (moment != NoDateTime) {
        next.Moment = moment;
        next.Text = NextMomentText(moment);
    }
    return next;
}

} // namespace

QString NextMomentText(TDateTime moment) {
    return FormatDateTime(QStringLiteral("dd.mm.yyyy (dddd) hh:nn:ss"), moment);
}

TNextMoment ComputeNextStart(TRecordMode mode, const TTimeList& startTimes,
                             const TLogBlockList& blocks, TDateTime now,
                             const std::optional<TRunningRecord>& running) {
    if (mode == TRecordMode::Continuous)
        return MomentOf(NotAfterRecordEnd(NextListedTime(startTimes, now, false), running));

    TNextBlock next = FindNextBlock(blocks, now);
    // The running block's own start is the one that began this record.
    if (next && running && next.Block.get() == running->Block)
        next = FindNextBlock(blocks, now + SecondsToDays(1));
    if (!next)
        return {};
    TNextMoment result = MomentOf(next.Start);
    if (!next.Block->Name.isEmpty())
        result.Text += QStringLiteral(" [") + next.Block->Name + u']';
    return result;
}

TNextMoment ComputeNextStop(TRecordMode mode, const TTimeList& stopTimes, TDateTime now,
                            const std::optional<TRunningRecord>& running) {
    if (mode == TRecordMode::Continuous)
        return MomentOf(NotAfterRecordEnd(NextListedTime(stopTimes, now, true), running));
    return MomentOf(running ? running->Stop : NoDateTime);
}

} // namespace av
