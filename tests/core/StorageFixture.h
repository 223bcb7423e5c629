#pragma once

// What the storage space works over: settings in a temporary folder, options, a journal and an
// event log, with the clock at 13 December 2026, 10:00.
#include "eventlog/EventLog.h"
#include "journal/JournalRecList.h"
#include "options/Options.h"
#include "settings/CommonSettings.h"
#include "storage/StorageSpace.h"
#include "support/TestSupport.h"
#include "time/Clock.h"

#include <memory>

namespace avtest {

class TStorageParts {
public:
    // drive answers the space questions about a folder.
    explicit TStorageParts(av::TDriveQuery drive)
        : Clock(av::EncodeDateTime(2026, 12, 13, 10, 0, 0)), Settings(MakeSettings(Root)),
          Events(*Settings, {}), Space(*Settings, Options, Journal, Events, std::move(drive)) {}

    TTempFolder Root;
    av::TScopedTestClock Clock;
    std::unique_ptr<av::TSettings> Settings;
    av::TOptions Options;
    av::TJournalRecList Journal;
    av::TEventLog Events;
    av::TStorageSpace Space;
};

} // namespace avtest
