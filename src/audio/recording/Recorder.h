#pragma once

#include "app/Prompt.h"
#include "audio/capture/DSCapture.h"
#include "audio/recording/CaptureDevices.h"
#include "audio/recording/CaptureFormat.h"
#include "audio/recording/RecordResume.h"
#include "audio/recording/ScheduledCut.h"
#include "recording/CurrentRecord.h"
#include "schedule/LogBlock.h"
#include "schedule/NextMoments.h"
#include "schedule/TimeList.h"

#include <QBuffer>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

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
    // The capture device list changed (the sound server came up or went away, a device came
    // or went): refill DevList from Capture().Devices() and select ChosenDeviceIndex(). Called
    // on the main thread; DevList's index changes made meanwhile do not count as the operator's
    // choice.
    std::function<void()> DevicesChanged;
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
    bool IsResuming() const { return FResume.Active(); }
    bool IsWaitingForRoom() const { return FResume.Is(TRecordResume::TCause::NoRoom); }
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

    // Lists the capture devices again; when the list changed, DevicesChanged runs. True when it
    // changed. Done by itself when the sound service tells of a change, and before a start
    // finds the list empty.
    bool RefreshDevices();
    // The device name kept with the settings beside DevList's index, read when they load: it
    // finds the chosen device again in a list that fills later or changes its order. The
    // operator's later choice in DevList replaces it.
    void SetStoredDeviceName(const QString& name);
    // The position in Capture().Devices() of the device the operator chose (see
    // ResolveDeviceChoice); records are made from it. It follows DevList's index, except for
    // the index changes a refill of DevList makes while DevicesChanged runs. -1 when none.
    int ChosenDeviceIndex() const;
    // With no device chosen and none stored, takes the sound server's default; true when it did.
    // report: says so in an Info event (a list that filled later says so itself; a first start
    // that finds the list filled takes its first device without a word, as it always has).
    bool ChooseDefaultDeviceIfNone(bool report);
    // A stored device is chosen and not listed: records wait for it.
    bool AwaitsStoredDevice() const;

    // Creates the folders a record needs; the failure's text (the message and the folder) when
    // one cannot be made. Folders on a disk that is gone are left alone (the space check
    // refuses the record, or the record waits in the recording folder for its storage).
    std::optional<QString> PrepareRecordFolders();
    // Replaces the steady clock that times records and ticks (tests); the capture's too.
    void SetMonotonicClock(std::function<qint64()> clock);

private:
    // The current record for now by the mode (continuous: up to the next grid point; blocks:
    // the block running now). For the operator's start in block mode with no block now, may
    // offer to make one: true when a block was made and the start should run again.
    bool MakeRecord(TDateTime now, bool automatic);
    // Why a start failed, and whether the operator has been shown it already.
    struct TStartFailure {
        QString Text;
        bool Shown = false;
    };
    // Opens the WAV file and the capture for the current record and writes "BlockStart"; the
    // cause when it failed.
    // startAt: for a capture opened here, frames captured before it are passed over.
    std::optional<TStartFailure> BeginCapture(std::optional<TDateTime> startAt = std::nullopt);
    // The start in order: device, folders, the record, room, capture. now becomes the record's
    // start; blockMade tells that the operator made a block and the start should run again.
    std::optional<TStartFailure> StartSteps(bool automatic, TDateTime& now, bool& blockMade);
    // An automatic start failed: one Error event per cause, and a new try every 10 s until a
    // start succeeds, the schedule would have ended the record, or the operator acts.
    void RetryFailedStart(TDateTime now, const QString& cause, TDateTime plannedStop);
    // The latest moment of a time list in (from, to], in continuous mode.
    std::optional<TDateTime> LatestListed(const TTimeList* list, TDateTime from,
                                          TDateTime to) const;
    // The end of the current record's sound on the wall clock: now, unless the clock was
    // stepped while it ran; then its start plus the time it ran.
    TDateTime RecordEnd(TDateTime now) const;
    qint64 RecordSteadyMs() const { return FMonotonic() - FRecordSteadyStart; }
    // The wall clock was stepped while the current record ran: its time since the start
    // differs from the steady clock's by more than a second.
    bool ClockStepped(TDateTime now) const;
    // Applies the options to the capture; a running capture whose settings changed or that
    // failed is closed first. Raises when the options give no format.
    void ConfigureCapture();
    // Configures the capture and creates the WAV file of the current record.
    bool OpenCapture();
    // keepCapture leaves the device running so that the next file begins with the next chunk;
    // keepBlock keeps an auto-delete block that has not been recorded to its end. stop: the end
    // of the sound when it is known to lie before now.
    // atCut: a scheduled cut, which ends the file at the capture's cut when it has placed one.
    void StopRecordingInternal(bool automatic, bool keepCapture, bool keepBlock = false,
                               std::optional<TDateTime> stop = std::nullopt, bool atCut = false);
    // Asks the capture for a cut at the running record's next scheduled end (the nearer of
    // NextStart and NextStop); a cut placed for another moment is dropped.
    void ArmCut();
    // A record started by the schedule on a fresh capture: its start becomes the capture moment
    // of its first frame once that has arrived.
    void SettleStart();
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
    void OnStall(qint64 stallMs, qint64 gapMs);
    // Runs fn on the main thread: at once when called there, else queued to its event loop.
    void InMainThread(std::function<void()> fn);
    // Runs fn here; an exception it raises goes to the error report.
    void RunReporting(const std::function<void()>& fn);
    // The writer could not append a chunk: takes its reason into FWriteError.
    bool WriteFailed();
    TRecordMode Mode() const;
    std::optional<TRunningRecord> Running() const;
    // A free WAV name for the start: "yyyymmdd-hhnnss", then "-1", "-2" ... when taken.
    QString WavFileFor(TDateTime start) const;
    void Report(const QString& message);
    void ReportDefaultDevice(const TDSDevice& device);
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
    std::unique_ptr<TCaptureDevices> FDevices; // the capture's list and the chosen device
    TCaptureSettings FOpenSettings;            // what the running capture was opened with
    QString FOpenDevice;                       // the identifier of the device it was opened on
    QString FOpenDeviceName;                   // and its name, for the report when it vanishes
    std::unique_ptr<TCurrentRecord> FCurrentRecord;
    QString FOpenError;  // why the WAV file of the last start could not be made
    QString FWriteError; // why the WAV file refused a chunk; the record stops at the next tick
    const TTimeList* FStartTimes = nullptr;
    const TTimeList* FStopTimes = nullptr;
    const TLogBlockList* FBlocks = nullptr;
    TNextMoment FNextStart;
    TNextMoment FNextStop;
    TRecordResume FResume;
    std::function<qint64()> FMonotonic; // steady milliseconds
    qint64 FRecordSteadyStart = 0;      // FMonotonic when the current record began
    qint64 FRecordPlannedMs = 0;        // its planned length when it began
    // The previous tick: its wall time and steady time, to see late ticks and clock steps.
    std::optional<std::pair<TDateTime, qint64>> FLastTick;

    TScheduledCut FCut;
    bool FSettleStart = false; // see SettleStart
};

} // namespace av
