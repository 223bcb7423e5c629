#pragma once

#include "journal/JournalRecList.h"
#include "time/DateTime.h"

#include <QList>

namespace av {

class TSettings;

// The stored records of the day folders that can hold sound of the range: the range's days
// and the day before its first (a record is at most a day long, so one that reaches into the
// range started no earlier). Each day folder is loaded as the journal loads the storage
// folder (TJournalRecList::LoadFromFolder, under every spelling of its month), with the
// length of compressed files measured by the decoder. Returns them ascending by start.
QList<TJournalRecPtr> LoadRangeRecords(const TSettings& settings, TDateTime from, TDateTime to);

} // namespace av
