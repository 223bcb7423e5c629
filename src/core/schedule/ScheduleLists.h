#pragma once

#include "schedule/LogBlock.h"
#include "schedule/TimeList.h"

#include <QObject>
#include <QString>

namespace av {

// The schedule of the recorder: the start and stop times of continuous mode and the blocks of
// block mode, each with its file. Every save writes the file at once and announces the change,
// so that the next start or stop is recomputed; views show the lists and follow the announcements.
class TScheduleLists : public QObject {
    Q_OBJECT

public:
    enum class TSide { Start, Stop };

    TScheduleLists(QString startTimesFile, QString stopTimesFile, QString blocksFile,
                   QObject* parent = nullptr);

    const TTimeList& StartTimes() const { return FTimes[0]; }
    const TTimeList& StopTimes() const { return FTimes[1]; }
    const TTimeList& Times(TSide side) const { return FTimes[Index(side)]; }
    // For editing; SaveTimes writes and announces the change.
    TTimeList& Times(TSide side) { return FTimes[Index(side)]; }
    // Every block, in stored order; the schedule searches this list.
    const TLogBlockList& Blocks() const { return FBlocks; }
    TLogBlockList& Blocks() { return FBlocks; }
    // The shared block behind a pointer (a running record keeps its block alive with it);
    // none when it is no longer listed.
    TLogBlockPtr SharedBlock(const TLogBlock* block) const;

    // Replaces a list with its file's entries; announces Loaded, not a change (the caller
    // recomputes the next start and stop once everything is loaded). Each line that could not
    // be used is announced (LineUnreadable) at every load; a damaged file is kept as it was
    // (DamagedCopyName) before a save replaces it.
    void LoadTimes(TSide side);
    void LoadBlocks();
    // All three lists.
    void LoadAll();

    // Writes the list to its file, then announces the change. False when the file could not be
    // written: the old file stays, SaveFailed tells why, and the change lives in memory for
    // this run only.
    bool SaveTimes(TSide side);
    bool SaveBlocks();
    // Removes a block after it was recorded (auto-delete) and saves. False when the block is
    // no longer listed.
    bool RemoveBlock(const TLogBlock* block);

Q_SIGNALS:
    // A list was read from its file; views show it again.
    void TimesLoaded(TSide side);
    void BlocksLoaded();
    // A list was saved (or failed to save and lives in memory); the next start or stop is due
    // for recomputing.
    void StartListChanged();
    void StopListChanged();
    void BlocksChanged();
    // A list file could not be written: the text names it and the system's reason.
    void SaveFailed(const QString& message);
    // A line of a list file could not be used: the text names the file, the line and its text.
    void LineUnreadable(const QString& message);

private:
    static int Index(TSide side) { return side == TSide::Start ? 0 : 1; }

    void ReportUnreadable(const TScheduleFileRead& read);

    TTimeList FTimes[2];
    QString FTimesFiles[2];
    TScheduleFileRead FTimesRead[2]; // as last read or written
    TLogBlockList FBlocks;
    QString FBlocksFile;
    TScheduleFileRead FBlocksRead;
};

} // namespace av
