/*
 * Gathers the stored records that may hold sound of a range. It walks the day folders from the day
 * before the range's first day up to its last, loads each one found under its month folders, and
 * merges all the records into one list sorted by start.
 */
#include "audio/export/RangeRecords.h"

#include "audio/playback/FileDuration.h"
#include "settings/CommonSettings.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QFileInfo>

#include <cmath>

namespace av {

QList<TJournalRecPtr> LoadRangeRecords(const TSettings& settings, TDateTime from, TDateTime to) {
    // Lengths come from the decoder's duration in seconds, converted to days; a file whose
    // duration is not positive gets no length.
    const TSoundLengthReader length = [](const QString& path) -> std::optional<TDateTime> {
        const double seconds = FileDuration(path);
        if (seconds > 0)
            return SecondsToDays(seconds);
        return std::nullopt;
    };
    TJournalRecList all;
    const QString records = settings.StorageFolder() + QStringLiteral("Record/");
    // Starting a day early finds a record that began the day before and runs into the range: for
    // from = 1.5 and to = 2.2, days 0, 1 and 2 are scanned.
    for (TDateTime day = std::floor(from) - 1; day <= std::floor(to); day += 1) {
        const QString year = records + FormatDateTime(QStringLiteral("yyyy"), day) + u'/';
        const QString dd = FormatDateTime(QStringLiteral("dd"), day) + u'/';
        for (const QString& month : MonthFoldersIn(year, ToQDate(day).month())) {
            // Month folders without this day's folder are skipped.
            if (!QFileInfo(month + dd).isDir())
                continue;
            TJournalRecList list;
            list.LoadFromFolder(month + dd, length);
            for (const TJournalRecPtr& record : list.Snapshot())
                all.Add(record);
        }
    }
    // Records arrive folder by folder, so the list is sorted once all are merged.
    all.Sort();
    return all.Snapshot();
}

} // namespace av
