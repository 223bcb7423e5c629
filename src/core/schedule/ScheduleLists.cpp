/*
 * Keeps the start and stop time lists and the block list in memory, each tied to its own file and
 * to the record of how that file was last read or written. Loading replaces a list from its file,
 * reports each unusable line through LineUnreadable and announces only Loaded. Saving writes
 * through WriteScheduleLines and then always announces a change, even when the write failed and
 * SaveFailed carries the reason. Index maps each side to slot 0 or 1 of the parallel arrays
 * FTimes, FTimesFiles and FTimesRead.
 */
#include "schedule/ScheduleLists.h"

#include "files/TextFiles.h"
#include "schedule/BlockFile.h"
#include "schedule/ScheduleFiles.h"

namespace av {

TScheduleLists::TScheduleLists(QString startTimesFile, QString stopTimesFile, QString blocksFile,
                               QObject* parent)
    : QObject(parent), FTimesFiles{std::move(startTimesFile), std::move(stopTimesFile)},
      FBlocksFile(std::move(blocksFile)) {}

// Looks the raw pointer up in the current list, so a block removed since the pointer was taken
// gives nullptr rather than a dangling share.
TLogBlockPtr TScheduleLists::SharedBlock(const TLogBlock* block) const {
    const qsizetype i = FBlocks.IndexOf(block);
    return i >= 0 ? FBlocks.At(i) : nullptr;
}

void TScheduleLists::ReportUnreadable(const TScheduleFileRead& read) {
    // Reports() sends at most 20 lines one by one and sums up the rest, so a binary file cannot
    // flood the log with signals.
    for (const QString& text : read.Reports())
        Q_EMIT LineUnreadable(text);
}

void TScheduleLists::LoadTimes(TSide side) {
    const int i = Index(side);
    FTimes[i].Load(FTimesFiles[i], FTimesRead[i]);
    ReportUnreadable(FTimesRead[i]);
    Q_EMIT TimesLoaded(side);
}

void TScheduleLists::LoadBlocks() {
    FBlocks = LoadBlocksFile(FBlocksFile, FBlocksRead);
    ReportUnreadable(FBlocksRead);
    Q_EMIT BlocksLoaded();
}

// Each list emits its own Loaded signal here, in the order stop times, start times, blocks.
void TScheduleLists::LoadAll() {
    LoadTimes(TSide::Stop);
    LoadTimes(TSide::Start);
    LoadBlocks();
}

// A change signal is emitted on both paths, so listeners recompute from the in-memory list whether
// or not the file took it.
bool TScheduleLists::SaveTimes(TSide side) {
    bool saved = true;
    try {
        WriteScheduleLines(FTimesFiles[Index(side)], FTimes[Index(side)].Items(),
                           &FTimesRead[Index(side)]);
    } catch (const EInOutError& e) {
        saved = false;
        Q_EMIT SaveFailed(e.Message());
    }
    // The list holds the change even when the file could not take it.
    if (side == TSide::Start)
        Q_EMIT StartListChanged();
    else
        Q_EMIT StopListChanged();
    return saved;
}

bool TScheduleLists::SaveBlocks() {
    bool saved = true;
    try {
        WriteScheduleLines(FBlocksFile, BlocksFileLines(FBlocks), &FBlocksRead);
    } catch (const EInOutError& e) {
        saved = false;
        Q_EMIT SaveFailed(e.Message());
    }
    Q_EMIT BlocksChanged();
    return saved;
}

// Returns true once the block is gone from memory, even if SaveBlocks then failed; that failure
// reaches listeners only through SaveFailed.
bool TScheduleLists::RemoveBlock(const TLogBlock* block) {
    if (!FBlocks.Remove(block))
        return false;
    SaveBlocks();
    return true;
}

} // namespace av
