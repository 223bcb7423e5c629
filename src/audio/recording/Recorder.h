#pragma once

#include "app/Prompt.h"
#include "audio/capture/DSCapture.h"
#include "audio/recording/CaptureFormat.h"
#include "recording/CurrentRecord.h"
#include "schedule/LogBlock.h"
#include "schedule/NextMoments.h"
#include "schedule/TimeList.h"

#include <QBuffer>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace av {

class TEventLog;
class TOptions;
class TSettings;
class TWaveFileStream;
class TWaveWriter;

// What the recorder asks of the window and of the other parts of the program. Every hook may be
// left empty; it then does nothing (or, for the space check, allows the record).
struct TRecorderHooks {
    // Takes over a stopped record to finish it on a worker thread (job 1).
    std::function<void(std::unique_ptr<TCurrentRecord>)> Finish;
    // True when the recording drive has room; shows a dialog when asked (manual starts).
    std::function<bool(bool showDialog)> CheckRecordSpace;
    // True when both drives have room again, asked quietly while a record waits for room.
    std::function<bool()> HasRoomToRecord;
    // Whether the storage and the recording folder are where they were (not an empty mount
    // point): folders are made only in those that are.
    std::function<bool()> StorageReady;
    std::function<bool()> RecordFolderReady;
    // Block mode, manual start, no block now: opens the block form prefilled for now. True when
    // a block was added.
    std::function<bool()> CreateBlockForNow;
    // Removes a recorded block that is marked for auto-delete and saves the blocks.
    std::function<void(const TLogBlockPtr&)> RemoveBlock;
    // Each chunk once it was handed to the WAV file's writer, on the main thread: metering and
    // the silence detector.
    std::function<void(QBuffer& chunk)> Chunk;
    // The meter shows no level (a record stopped).
    std::function<void()> ResetLevels;
    // NextStart/NextStop or the recording state changed: refresh the displays.
    std::function<void()> StateChanged;
    // Shows an unexpected error in the error-report window.
    std::function<void(const QString& message)> ReportError;
};

// Starts and stops records by the operator and by the schedule: owns the capture device, the
// record being made and its WAV file. Main thread only; the stopped record goes to finishing.
// The capture delivers on its timer's thread straight to the WAV file's writer thread, so a busy
// main thread costs no sound; the levels, the detector's input and the capture's events come to
// the main thread by its event loop.
class TRecorder {
public:
    TRecorder(TSettings& settings, const TOptions& options, TEventLog& events, TPrompter& prompter,
              std::unique_ptr<TCaptureBackend> backend = nullptr);
    ~TRecorder();
    TRecorder(const TRecorder&) = delete;
    TRecorder& operator=(const TRecorder&) = delete;

    void SetHooks(TRecorderHooks hooks) { FHooks = std::move(hooks); }
    // The lists the schedule is computed from; they stay owned by their editors.
    void SetSchedule(const TTimeList* startTimes, const TTimeList* stopTimes,
                     const TLogBlockList* blocks);

    bool IsRecording() const { return FCurrentRecord && FCurrentRecord->Active; }
    // The sound of a record stopped arriving, or a drive ran out of room; the record was stored
    // and the recorder tries to start it again until the sound or the room returns, the
    // operator starts or stops a record, or the schedule would have ended it.
    bool IsResuming() const { return FResume.Active; }
    bool IsWaitingForRoom() const {
        return FResume.Active && FResume.Cause == TResumeCause::NoRoom;
    }
    const TCurrentRecord* CurrentRecord() const { return FCurrentRecord.get(); }
    TDSCapture& Capture() { return *FCapture; }
    // Returns once every chunk delivered so far is in the WAV file (or was refused by it).
    void WaitUntilWritten();

    // Starting while recording ends the current record first. Manual starts (automatic false)
    // ask questions and show dialogs.
    void StartRecording(bool automatic);
    // Does nothing when not recording, except that it ends resuming a lost record.
    void StopRecording(bool automatic);
    // The space check found a drive full: the record is stored as an automatic stop would
    // store it and starts again once both drives have room.
    void StopForNoRoom();
    // The recording timer's tick (every 100 ms): also notices a capture that lost its sound and
    // resumes the record when the sound returns.
    void RecTimerTick();

    void ComputeNextStart();
    void ComputeNextStop();
    TDateTime NextStart() const { return FNextStart.Moment; }
    TDateTime NextStop() const { return FNextStop.Moment; }
    const QString& NextStartText() const { return FNextStart.Text; }
    const QString& NextStopText() const { return FNextStop.Text; }

    // Creates the folders a record needs; writes an error event with a dialog on failure.
    // Folders on a disk that is gone are left alone (the space check refuses the record, or
    // the record waits in the recording folder for its storage).
    bool PrepareRecordFolders();

private:
    enum class TResumeCause {
        CaptureLost, // tried every 10 s by opening the capture
        NoRoom,      // tried every minute by asking the drives
    };
    // A record whose sound stopped arriving (the sound server died, the device went away), or
    // that stopped or could not start for lack of room.
    struct TResume {
        bool Active = false;
        TResumeCause Cause = TResumeCause::CaptureLost;
        TDateTime LostAt = 0;         // when sound last arrived
        TDateTime Until = NoDateTime; // when the schedule would have ended the record; none: never
        TDateTime LastTry = 0;
        TDateTime NextTry = 0;
        QStringList Reported; // the causes already in the event log
    };

    // Applies the options to the capture; a running capture whose settings changed or that
    // failed is closed first. Raises when the options give no format.
    void ConfigureCapture();
    // Configures the capture and creates the WAV file of the current record.
    bool OpenCapture();
    // keepCapture leaves the device running so that the next file begins with the next chunk;
    // keepBlock keeps an auto-delete block that has not been recorded to its end. stop: the end
    // of the sound when it is known to lie before now.
    void StopRecordingInternal(bool automatic, bool keepCapture, bool keepBlock = false,
                               std::optional<TDateTime> stop = std::nullopt);
    // The running record's capture failed: reports it, stores the record and starts resuming.
    void StopForLostCapture(TDateTime now);
    // One step of resuming; true when the record was started again.
    bool TryResume(TDateTime now);
    bool TryResumeAfterNoRoom(TDateTime now);
    // Starts waiting for room, unless already waiting; the schedule's end of the record bounds it.
    void WaitForRoom(TDateTime now, TDateTime until);
    // When the schedule would end a record of this stop: the block's end in block mode, the
    // next listed stop time in continuous mode (none: never).
    TDateTime ScheduledEnd(TDateTime now, TDateTime recordStop) const;
    // The WAV file refused a chunk: stores what was written and waits for room.
    void StopForWriteFailure(TDateTime now);
    // Writes the loss with its cause to the event log, each cause once while the sound is away.
    void ReportCaptureLoss(TDateTime now, const QString& cause);
    void CloseCapture();
    void OnCaptureData(QBuffer& chunk);
    void OnOverrun(qint64 lostBytes, qint64 lostMs);
    void OnGap(qint64 gapMs);
    // Runs fn on the main thread: at once when called there, else queued to its event loop.
    void InMainThread(std::function<void()> fn);
    // The writer could not append a chunk: takes its reason into FWriteError.
    bool WriteFailed();
    TRecordMode Mode() const;
    std::optional<TRunningRecord> Running() const;
    // A free WAV name for the start: "yyyymmdd-hhnnss", then "-1", "-2" ... when taken.
    QString WavFileFor(TDateTime start) const;
    void Report(const QString& message);
    void Changed();

    TSettings& FSettings;
    const TOptions& FOptions;
    TEventLog& FEvents;
    TPrompter& FPrompter;
    TRecorderHooks FHooks;
    // Before the capture, so that it outlives the capture's deliveries.
    std::unique_ptr<TWaveWriter> FWriter;
    std::unique_ptr<QObject> FMainContext; // lives on the main thread; receives queued calls
    std::unique_ptr<TDSCapture> FCapture;
    TCaptureSettings FOpenSettings; // what the running capture was opened with
    std::unique_ptr<TCurrentRecord> FCurrentRecord;
    QString FWriteError; // why the WAV file refused a chunk; the record stops at the next tick
    const TTimeList* FStartTimes = nullptr;
    const TTimeList* FStopTimes = nullptr;
    const TLogBlockList* FBlocks = nullptr;
    TNextMoment FNextStart;
    TNextMoment FNextStop;
    TResume FResume;
};

} // namespace av
