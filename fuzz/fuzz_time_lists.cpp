// The start and stop lists: the list file loaded, the next start and stop worked out from it
// at a moment the input chooses, and the list saved and loaded again: the same entries.
#include "FuzzSupport.h"

#include "schedule/NextMoments.h"
#include "schedule/TimeList.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

using namespace av;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const avfuzz::TInput input = avfuzz::SplitLocale(data, size);
    SetArchiveLocale(input.Locale);
    const QString path = avfuzz::WriteFile(QStringLiteral("StartTimes.ini"), input.Bytes);

    TTimeList list;
    list.Load(path);
    for (qsizetype row = 0; row < list.Count(); ++row) {
        const TDateTime time = list.TimeAt(row);
        avfuzz::Check(time >= 0 && time < 1, "an entry is a time of day", list.Items()[row]);
        avfuzz::Check(TTimeList::EntryText(time) == list.Items()[row], "an entry reads as written",
                      list.Items()[row]);
    }

    // The next start and stop at a few moments of a day, as the recording timer asks.
    const TDateTime day = EncodeDateTime(2026, 12, 11, 0, 0, 0, 0);
    const TScopedTestClock clock(day);
    for (const TDateTime now : {day, day + 0.5, day + 86399.0 / 86400.0}) {
        for (const TRecordMode mode : {TRecordMode::Continuous, TRecordMode::Blocks}) {
            const TNextMoment start =
                ComputeNextStart(mode, list, TLogBlockList(), now, std::nullopt);
            const TNextMoment stop =
                ComputeNextStop(mode, list, now, TRunningRecord{now + 0.25, nullptr});
            if (mode == TRecordMode::Continuous && !list.IsEmpty()) {
                avfuzz::Check(start.Moment > now && start.Moment <= now + 1.0 + 1e-9,
                              "the next start lies within a day", start.Text);
                avfuzz::Check(stop.Moment >= now - 1.0 / 86400 && stop.Moment <= now + 1.0 + 1e-9,
                              "the next stop lies within a day", stop.Text);
            }
        }
    }

    // Saved and loaded again: the same list.
    const QString copyPath = avfuzz::Folder() + QStringLiteral("copy.ini");
    avfuzz::Check(list.Save(copyPath), "the list can be saved");
    TTimeList copy;
    copy.Load(copyPath);
    avfuzz::Check(copy.Items() == list.Items(), "the saved list reads back the same",
                  list.Items().join(u' ') + QStringLiteral(" / ") + copy.Items().join(u' '));
    SetArchiveLocale(std::nullopt);
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    const QString path = avfuzz::Folder() + QStringLiteral("seed.ini");
    TTimeList list;
    for (const int seconds : {0, 6 * 3600, 12 * 3600 + 30 * 60 + 15, 23 * 3600 + 59 * 60 + 59})
        list.Add(seconds / 86400.0);
    list.Save(path);
    avfuzz::WriteSeed(folder, QStringLiteral("written.ini"), 0, avfuzz::ReadFile(path));
    avfuzz::WriteSeed(folder, QStringLiteral("old_and_damaged.ini"), 1,
                      "06:00\r\n\r\n 7:05:09 \r\n25:00:00\r\nnot a time\r\n12.30.00\n");
}
