#include "service/JournalLoad.h"

#include "audio/playback/FileDuration.h"
#include "time/TimeFunctions.h"

namespace av {

QList<TJournalLoadReport> LoadStoredJournal(TJournalRecList& journal,
                                            const QString& storageFolder) {
    // The core cannot read compressed files; FFmpeg's measuring tells their length.
    const TSoundLengthReader length = [](const QString& path) -> std::optional<TDateTime> {
        const double seconds = FileDuration(path);
        if (seconds > 0)
            return SecondsToDays(seconds);
        return std::nullopt;
    };
    return journal.LoadFromFolder(storageFolder, length);
}

} // namespace av
