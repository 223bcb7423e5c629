#pragma once

#include "journal/JournalRecList.h"

namespace av {

// Rebuilds the journal from every description file under the storage folder; compressed files
// without a usable description are measured with FFmpeg. Returns what was damaged.
QList<TJournalLoadReport> LoadStoredJournal(TJournalRecList& journal, const QString& storageFolder);

} // namespace av
