#pragma once

#include "schedule/LogBlock.h"
#include "schedule/ScheduleFiles.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace av {

// Reads the block file, sorted. A missing file or one without "[LogBlocks]" gives no blocks;
// values that cannot be read take their defaults. Lines that are not used (no key line, an
// unknown key or one before the first "Name", a value that cannot be read, anything before the
// heading, binary damage) are named in read, with the file's bytes.
TLogBlockList LoadBlocksFile(const QString& path, TScheduleFileRead& read);
TLogBlockList LoadBlocksFile(const QString& path);

// The lines of the block file: the heading, then per block Name, Active, AutoDelete, StartTime,
// StartDate, StartDay and Duration, blocks parted by one empty line. Times in the locale's long
// time format, dates in its short date format ("0" for none).
QStringList BlocksFileLines(const TLogBlockList& blocks);

// Writes the block file (folder created when missing). When it cannot be written the old file
// stays and EInOutError names the file and the system's reason.
void WriteBlocksFile(const QString& path, const TLogBlockList& blocks);
// The same; false instead of the error.
bool SaveBlocksFile(const QString& path, const TLogBlockList& blocks);

// A time of day as the block file writes it (the locale's long time format; also its short
// format and "h:mm:ss"). Nothing when unreadable.
std::optional<TDateTime> ReadBlockTime(const QString& text);
// A date as the block file writes it (the locale's short date format; also "dd.mm.yyyy" and
// "yyyy-mm-dd"). A two-digit year is taken within 50 years of now. Nothing when unreadable.
std::optional<TDateTime> ReadBlockDate(const QString& text);

} // namespace av
