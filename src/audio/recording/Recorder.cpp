#include "audio/recording/Recorder.h"

#include "audio/recording/WaveWriter.h"
#include "audio/wave/WaveFileStream.h"
#include "eventlog/EventLog.h"
#include "language/Lang.h"
#include "options/Options.h"
#include "schedule/BlockLength.h"
#include "schedule/BlockSearch.h"
#include "settings/CommonSettings.h"
#include "settings/PathUtils.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace av {

namespace {

const TTimeList EmptyTimes;
const TLogBlockList EmptyBlocks;

// The least length of the capture ring: what the delivery may fall behind (a loaded machine, a
// slow disk holding up the writer) before sound is lost. It also takes all the sound server
// holds for a recorder that did not run (about 20 s at 48 kHz stereo), handed over at once.
constexpr int MinRingMSec = 30000;

} // namespace

TRecorder::TRecorder(TSettings& settings, const TOptions& options, TEventLog& events,
                     TPrompter& prompter, std::unique_ptr<TCaptureBackend> backend)
    : FSettings(settings), FOptions(options), FEvents(events), FPrompter(prompter),
      FWriter(std::make_unique<TWaveWriter>()), FMainContext(std::make_unique<QObject>()),
      FCapture(std::make_unique<TDSCapture>(std::move(backend))),
      FDevices(std::make_unique<TCaptureDevices>(*FCapture, options)),
      FMonotonic([] { return Clock().SteadyMs(); }), FCut(*FCapture, *FWriter, FMonotonic) {
    if (QCoreApplication* app = QCoreApplication::instance())
        FMainContext->moveToThread(app->thread());
    // The chunks go to the writer from the timer's own thread, not through the main thread.
    FCapture->Timer().SetSynchronized(false);
    FCapture->SetOnBufferFilled2([this](QBuffer& chunk) { OnCaptureData(chunk); });
    FCapture->SetOnOverrun([this](qint64 bytes, qint64 ms) { OnOverrun(bytes, ms); });
    FCapture->SetOnGap([this](qint64 ms) { OnGap(ms); });
    FCapture->SetOnStall([this](qint64 stallMs, qint64 gapMs) { OnStall(stallMs, gapMs); });
    FCapture->SetOnCut([this](qint64 frame, TDateTime captured, TDateTime asked) {
        FCut.Placed(frame, captured, asked);
    });
    FCapture->SetOnException([this](const QString& message) { Report(message); });
    FDevices->SetOnNotice([this] { RunReporting([this] { FDevices->Refresh(); }); });
    FDevices->SetOnDefaultTaken([this](const TDSDevice& device) { ReportDefaultDevice(device); });
    FDevices->SetOnChanged([this] {
        if (FHooks.DevicesChanged)
            FHooks.DevicesChanged();
        // A start or a lost record that waits for a device tries again at the next tick rather
        // than up to 10 s later.
        using TCause = TRecordResume::TCause;
        if (FResume.Is(TCause::StartFailed) || FResume.Is(TCause::CaptureLost))
            FResume.TryAtNextTick();
    });
}

TRecorder::~TRecorder() {
    FDevices.reset(); // no notice of the service reaches a recorder that is going
    CloseCapture();
    // A record still open keeps what was written.
    FWriter->Detach(false).reset();
}

void TRecorder::WaitUntilWritten() {
    FWriter->WaitUntilWritten();
}

void TRecorder::InMainThread(std::function<void()> fn) {
    const auto guarded = [this, fn = std::move(fn)] { RunReporting(fn); };
    if (QThread::currentThread() == FMainContext->thread())
        guarded();
    else
        QMetaObject::invokeMethod(FMainContext.get(), guarded, Qt::QueuedConnection);
}

void TRecorder::RunReporting(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
}

bool TRecorder::RefreshDevices() {
    return FDevices->Refresh();
}

void TRecorder::SetStoredDeviceName(const QString& name) {
    FDevices->SetStoredName(name);
}

int TRecorder::ChosenDeviceIndex() const {
    return FDevices->ChosenIndex();
}

bool TRecorder::ChooseDefaultDeviceIfNone(bool report) {
    const std::optional<TDSDevice> taken = FDevices->TakeDefaultIfNoneChosen();
    if (taken && report)
        ReportDefaultDevice(*taken);
    return taken.has_value();
}

bool TRecorder::AwaitsStoredDevice() const {
    return FDevices->AwaitsStoredDevice();
}

void TRecorder::ReportDefaultDevice(const TDSDevice& device) {
    try {
        FEvents.WriteEvent(TEventKind::Info,
                           LangFormat(QStringLiteral("DefaultDeviceTaken"), {device.Name}), false);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
}

bool TRecorder::WriteFailed() {
    if (!FWriter->Failed())
        return false;
    FWriteError = FWriter->Error();
    return true;
}

void TRecorder::SetMonotonicClock(std::function<qint64()> clock) {
    FMonotonic = clock;
    FCut.SetSteadyClock(clock);
    FCapture->SetMonotonicClock(std::move(clock));
}

void TRecorder::SetSchedule(const TTimeList* startTimes, const TTimeList* stopTimes,
                            const TLogBlockList* blocks) {
    FStartTimes = startTimes;
    FStopTimes = stopTimes;
    FBlocks = blocks;
}

TRecordMode TRecorder::Mode() const {
    return RecordModeOf(FOptions.Group_RecordMode_ItemIndex());
}

std::optional<TRunningRecord> TRecorder::Running() const {
    if (!IsRecording())
        return std::nullopt;
    return TRunningRecord{FCurrentRecord->Stop, FCurrentRecord->Block.get()};
}

void TRecorder::ComputeNextStart() {
    FNextStart = av::ComputeNextStart(Mode(), FStartTimes ? *FStartTimes : EmptyTimes,
                                      FBlocks ? *FBlocks : EmptyBlocks, Clock().Now(), Running());
    ArmCut();
    Changed();
}

void TRecorder::ComputeNextStop() {
    FNextStop = av::ComputeNextStop(Mode(), FStopTimes ? *FStopTimes : EmptyTimes, Clock().Now(),
                                    Running());
    ArmCut();
    Changed();
}

void TRecorder::ArmCut() {
    std::optional<TDateTime> moment;
    if (IsRecording()) {
        for (const TDateTime m : {FNextStart.Moment, FNextStop.Moment}) {
            if (m != NoDateTime && m > FCurrentRecord->Start + 1.0 / MsPerDay &&
                (!moment || m < *moment))
                moment = m;
        }
    }
    FCut.Arm(moment);
}

void TRecorder::SettleStart() {
    if (!FSettleStart || !FCurrentRecord)
        return;
    const std::optional<qint64> first = FCapture->FirstFrame();
    if (!first)
        return;
    FSettleStart = false;
    const std::optional<TDateTime> captured = FCapture->SampleClock().TimeAt(*first);
    // Sound that came more than a moment after the start tells of a slow device rather than of
    // the record's start.
    if (!captured ||
        std::abs(*captured - FCurrentRecord->Start) * MsPerDay > TDSCapture::MaxStartSkipMs)
        return;
    const TDateTime named = StartSecond(FCurrentRecord->Start);
    FCurrentRecord->Start = *captured;
    FCurrentRecord->StartExact = true;
    // The name tells the second of the first sound: the file, still being written, takes the
    // second it really began in (a start at 41.998 whose sound came at 42.003).
    if (!SameMoment(StartSecond(*captured), named)) {
        const QString renamed = WavFileFor(*captured);
        if (QFile::rename(FCurrentRecord->WavFile, renamed))
            FCurrentRecord->WavFile = renamed;
    }
}

void TRecorder::Changed() {
    if (FHooks.StateChanged)
        FHooks.StateChanged();
}

void TRecorder::Report(const QString& message) {
    if (FHooks.ReportError)
        FHooks.ReportError(message);
    else
        qWarning("%s", qUtf8Printable(message));
}

std::optional<QString> TRecorder::PrepareRecordFolders() {
    const TDateTime now = Clock().Now();
    const bool storage = !FHooks.StorageReady || FHooks.StorageReady();
    const bool temp = !FHooks.RecordFolderReady || FHooks.RecordFolderReady();
    const std::tuple<const char*, QString, bool> folders[] = {
        {"UnableCreateTmpFolder", FSettings.RecordTempFolder(), temp},
        {"UnableCreateLogFolder", FSettings.TxtLogFolder(now), storage},
        {"UnableCreateRecFolder", FSettings.RecordFolder(now), storage},
    };
    for (const auto& [key, folder, available] : folders) {
        if (available && !EnsureFolderOf(folder))
            return LangText(QString::fromLatin1(key)) + QStringLiteral("\r\n") + folder;
    }
    return std::nullopt;
}

bool TRecorder::MakeRecord(TDateTime now, bool automatic) {
    // After a cut the record begins with the frame after it, at that frame's capture moment.
    const TDateTime start = FCut.FollowingStart().value_or(now);
    const bool exact = FCut.FollowingStart().has_value();
    if (Mode() == TRecordMode::Continuous) {
        FCurrentRecord = std::make_unique<TCurrentRecord>();
        FCurrentRecord->Start = start;
        FCurrentRecord->StartExact = exact;
        FCurrentRecord->Stop = ComputeBlockEnd(BlockLengthSeconds(FOptions.LengthBox_ItemIndex()),
                                               start, FOptions.Check_RoundTime_Checked());
        return false;
    }
    if (const TLogBlockPtr block = FindBlockAt(FBlocks ? *FBlocks : EmptyBlocks, now)) {
        FCurrentRecord = std::make_unique<TCurrentRecord>();
        FCurrentRecord->Start = start;
        FCurrentRecord->StartExact = exact;
        FCurrentRecord->Stop = BlockRecordStop(*block, now);
        FCurrentRecord->Description = block->Name;
        FCurrentRecord->Block = block;
        return false;
    }
    if (automatic)
        return false;
    const QString notFound = LangText(QStringLiteral("BlockNotFound"));
    if (!FOptions.Check_AllowCreateBlocks_Checked()) {
        FPrompter.Show(notFound, TMsgKind::Warning, TMsgButton::Ok);
        return false;
    }
    return FPrompter.Ask(notFound + QStringLiteral("\r\n") +
                         LangText(QStringLiteral("CreateNewBlock"))) &&
           FHooks.CreateBlockForNow && FHooks.CreateBlockForNow();
}

std::optional<TRecorder::TStartFailure> TRecorder::BeginCapture(std::optional<TDateTime> startAt) {
    // OpenCapture has shown its failure in the error report already.
    if (!OpenCapture())
        return TStartFailure{FOpenError, true};
    const bool fresh = !FCapture->Active();
    if (fresh)
        FCapture->SetStartAt(startAt);
    if (fresh && !FCapture->Open()) {
        FCapture->SetStartAt(std::nullopt);
        const QString error = FCapture->LastError();
        FWriter->Detach(false).reset();
        QFile::remove(FCurrentRecord->WavFile);
        return TStartFailure{error};
    }
    FEvents.WriteEvent(TEventKind::BlockStart,
                       LangText(QStringLiteral("BlockStart")) + u' ' + FCurrentRecord->RangeText(),
                       false);
    FCurrentRecord->Active = true;
    // Also a start by hand: the record begins with the first frame delivered, at its moment.
    FSettleStart = fresh;
    // A record that follows a cut began before this tick.
    FRecordSteadyStart =
        FMonotonic() -
        std::max<qint64>(0, std::llround((Clock().Now() - FCurrentRecord->Start) * MsPerDay));
    FRecordPlannedMs = std::llround((FCurrentRecord->Stop - FCurrentRecord->Start) * MsPerDay);
    FResume.End(); // the sound or the room is back, if it was lost
    return std::nullopt;
}

std::optional<TRecorder::TStartFailure> TRecorder::StartSteps(bool automatic, TDateTime& now,
                                                              bool& blockMade) {
    // The server may have come up since the list was made, before its notice arrived.
    if (FCapture->DeviceCount() == 0)
        RefreshDevices();
    if (FCapture->DeviceCount() == 0 || ChosenDeviceIndex() < 0)
        return TStartFailure{FDevices->UnavailableText()};
    if (IsRecording())
        // An automatic cut in continuous mode keeps the device running into the next file.
        StopRecordingInternal(automatic, automatic && Mode() == TRecordMode::Continuous, false,
                              std::nullopt, automatic);
    if (const auto folders = PrepareRecordFolders())
        return TStartFailure{*folders};
    now = Clock().Now();
    blockMade = MakeRecord(now, automatic);
    if (!FCurrentRecord)
        return std::nullopt;
    if (FHooks.CheckRecordSpace && !FHooks.CheckRecordSpace(!automatic)) {
        WaitForRoom(now, ScheduledEnd(now, FCurrentRecord->Stop));
        return std::nullopt;
    }
    // The schedule's start: a capture opened for it passes over what came before its moment.
    std::optional<TDateTime> startAt;
    if (automatic)
        startAt =
            FNextStart.Moment != NoDateTime && FNextStart.Moment <= now ? FNextStart.Moment : now;
    return BeginCapture(startAt);
}

void TRecorder::StartRecording(bool automatic) {
    // The operator's own start replaces resuming: its failure is shown to the operator.
    if (!automatic)
        FResume.End();
    std::optional<TStartFailure> failure;
    TDateTime now = Clock().Now();
    bool blockMade = false;
    try {
        failure = StartSteps(automatic, now, blockMade);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    FCut.SetFollowingStart(std::nullopt);
    if (blockMade) {
        StartRecording(false); // the operator made a block for now
        return;
    }
    const TDateTime plannedStop = FCurrentRecord ? FCurrentRecord->Stop : NoDateTime;
    if (FCurrentRecord && !FCurrentRecord->Active) {
        if (FWriter->Detach(false)) // closed at once
            QFile::remove(FCurrentRecord->WavFile);
        FCurrentRecord.reset();
    }
    if (failure) {
        if (automatic)
            RetryFailedStart(now, failure->Text, plannedStop);
        else if (!failure->Shown)
            FEvents.WriteEvent(TEventKind::Error, failure->Text, true);
    }
    // A device kept running across a cut that found no next record stops here.
    if (!IsRecording())
        CloseCapture();
    ComputeNextStart();
    ComputeNextStop();
}

void TRecorder::RetryFailedStart(TDateTime now, const QString& cause, TDateTime plannedStop) {
    using TCause = TRecordResume::TCause;
    if (FResume.Is(TCause::StartFailed)) {
        FResume.Postpone(now);
    } else {
        // Nothing to retry when the schedule has no record for now (block mode between blocks).
        TDateTime until = NoDateTime;
        if (Mode() == TRecordMode::Blocks) {
            const TLogBlockPtr block = FindBlockAt(FBlocks ? *FBlocks : EmptyBlocks, now);
            if (!block && plannedStop == NoDateTime)
                return;
            until = plannedStop != NoDateTime ? plannedStop : BlockRecordStop(*block, now);
        } else {
            until = ScheduledEnd(now, plannedStop);
        }
        FResume.Begin(TCause::StartFailed, now, until,
                      now + TRecordResume::IntervalSeconds(TCause::StartFailed) / SecondsPerDay);
    }
    // Tried every 10 s: each cause is written once until a start succeeds.
    if (!FResume.FirstReport(cause))
        return;
    try {
        FEvents.WriteEvent(TEventKind::Error, cause, false);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
}

QString TRecorder::WavFileFor(TDateTime start) const {
    const QString base = FSettings.RecordTempFolder() +
                         FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), StartSecond(start));
    QString name = base + QStringLiteral(".wav");
    // A record started in the same second as one still waiting for finishing gets a suffix
    // rather than replacing that file.
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1.wav").arg(n);
    return name;
}

void TRecorder::ConfigureCapture() {
    TCaptureSettings settings = CaptureSettingsOf(FOptions);
    settings.DeviceIndex = ChosenDeviceIndex();
    const QList<TDSDevice> devices = FCapture->Devices();
    const QString device = settings.DeviceIndex >= 0 && settings.DeviceIndex < devices.size()
                               ? devices[settings.DeviceIndex].Guid
                               : QString();
    // The same device at another position (the list changed) is still the running capture's.
    TCaptureSettings running = FOpenSettings;
    running.DeviceIndex = settings.DeviceIndex;
    const bool same = running == settings && device == FOpenDevice;
    if (FCapture->Active() && (FCapture->Failed() || !same))
        CloseCapture();
    if (!FCapture->Active()) {
        FCapture->SetDeviceIndex(settings.DeviceIndex);
        // A longer ring with chunks of the length the settings give.
        const int chunkMSec = std::max(settings.BufferMSec / std::max(settings.BuffersCount, 1), 1);
        const int ringMSec = std::max(settings.BufferMSec, MinRingMSec);
        FCapture->SetBufferMSec(ringMSec);
        FCapture->SetBuffersCount(ringMSec / chunkMSec);
        FCapture->SetSamplesPerSec(settings.SamplesPerSec);
        FCapture->SetBitsPerSample(settings.BitsPerSample);
        FCapture->SetChannels(settings.Channels);
        FOpenSettings = settings;
        FOpenDevice = device;
        FOpenDeviceName = settings.DeviceIndex >= 0 && settings.DeviceIndex < devices.size()
                              ? devices[settings.DeviceIndex].Name
                              : QString();
    }
}

bool TRecorder::OpenCapture() {
    try {
        ConfigureCapture();
        const TCaptureSettings& settings = FOpenSettings;
        FCurrentRecord->WavFile = WavFileFor(FCurrentRecord->Start);
        FCurrentRecord->DestFolder = FSettings.RecordFolder(Clock().Now());
        EnsureFolderOf(FCurrentRecord->WavFile);
        auto stream =
            std::make_unique<TWaveFileStream>(FCurrentRecord->WavFile, TWaveFileMode::Create);
        const qint64 byteRate = static_cast<qint64>(settings.SamplesPerSec) * settings.Channels *
                                (settings.BitsPerSample / 8);
        stream->SetPlannedDataSize(std::llround(FCurrentRecord->Duration() * SecondsPerDay *
                                                static_cast<double>(byteRate)));
        stream->SetPCMFormat(static_cast<quint32>(settings.SamplesPerSec),
                             static_cast<quint16>(settings.BitsPerSample),
                             static_cast<quint16>(settings.Channels));
        stream->SetOpened(true);
        // In a cut the chunks delivered since the last file go first.
        FWriter->Attach(std::move(stream));
        return true;
    } catch (const std::exception& e) {
        FOpenError = QString::fromUtf8(e.what());
        Report(FOpenError);
        return false;
    }
}

void TRecorder::CloseCapture() {
    if (FCapture->Active())
        FCapture->Close();
    FWriter->DropKept();
}

void TRecorder::StopRecording(bool automatic) {
    if (FResume.Active()) {
        FResume.End();
        if (!IsRecording())
            CloseCapture(); // a capture opened to see whether the sound is back
    }
    StopRecordingInternal(automatic, false);
    ComputeNextStart();
    ComputeNextStop();
}

void TRecorder::StopForNoRoom() {
    if (!IsRecording())
        return;
    const TDateTime now = Clock().Now();
    const TDateTime until = ScheduledEnd(now, FCurrentRecord->Stop);
    // Stored as an automatic stop would store it; the block stays for the resumed record.
    StopRecordingInternal(true, false, true);
    WaitForRoom(now, until);
    ComputeNextStart();
    ComputeNextStop();
}

void TRecorder::StopForWriteFailure(TDateTime now) {
    const TDateTime until = ScheduledEnd(now, FCurrentRecord->Stop);
    const QString file = FCurrentRecord->WavFile;
    // The record ends where its sound ends, not when the failure was noticed.
    std::optional<TDateTime> soundEnd;
    CloseCapture();
    if (std::unique_ptr<TWaveFileStream> stream = FWriter->Detach(false)) {
        const qint64 byteRate = stream->Format().AvgBytesPerSec;
        if (byteRate > 0)
            soundEnd = FCurrentRecord->Start + static_cast<double>(stream->GetDataSize()) /
                                                   static_cast<double>(byteRate) / SecondsPerDay;
    } // closed here: the header gets the sizes
    try {
        FEvents.WriteEvent(TEventKind::Error,
                           LangFormat(QStringLiteral("RecordWriteError"), {file, FWriteError}),
                           false);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    StopRecordingInternal(true, false, true, soundEnd);
    WaitForRoom(now, until);
    ComputeNextStart();
    ComputeNextStop();
}

TDateTime TRecorder::ScheduledEnd(TDateTime now, TDateTime recordStop) const {
    if (Mode() == TRecordMode::Blocks)
        return recordStop;
    return av::ComputeNextStop(TRecordMode::Continuous, FStopTimes ? *FStopTimes : EmptyTimes, now,
                               std::nullopt)
        .Moment;
}

void TRecorder::WaitForRoom(TDateTime now, TDateTime until) {
    using TCause = TRecordResume::TCause;
    if (FResume.Is(TCause::NoRoom))
        return;
    FResume.Begin(TCause::NoRoom, now, until,
                  now + TRecordResume::IntervalSeconds(TCause::NoRoom) / SecondsPerDay);
}

bool TRecorder::TryResumeAfterNoRoom(TDateTime now) {
    if (!FResume.TryDue(now))
        return false;
    if (FHooks.HasRoomToRecord && !FHooks.HasRoomToRecord())
        return false;
    const TDateTime since = FResume.LostAt();
    StartRecording(true);
    if (!IsRecording())
        return false;
    try {
        FEvents.WriteEvent(
            TEventKind::Info,
            LangFormat(QStringLiteral("RoomResumed"),
                       {QString::number(std::llround((now - since) * SecondsPerDay))}),
            false);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    return true;
}

void TRecorder::StopRecordingInternal(bool automatic, bool keepCapture, bool keepBlock,
                                      std::optional<TDateTime> stop, bool atCut) {
    if (!IsRecording())
        return;
    // No cut is placed from here on; one placed already ends the file when this is the cut.
    std::optional<TScheduledCut::TCut> cut = FCut.Take();
    FSettleStart = false;
    if (!atCut)
        cut.reset();
    const TDateTime now = Clock().Now();
    // Across a step of the wall clock the map was made on two clocks: the cut stays where it
    // is, its moment is not trusted.
    const bool timed = cut && !ClockStepped(now);
    const TDateTime end = stop.value_or(timed ? cut->Captured : RecordEnd(now));
    if (timed && keepCapture)
        FCut.SetFollowingStart(cut->Captured);
    std::unique_ptr<TCurrentRecord> record = std::move(FCurrentRecord);
    try {
        if (!keepCapture)
            CloseCapture();
        // Waits until every chunk delivered so far (up to the cut, when there is one) is
        // written, then patches the header sizes and closes the file. In a cut the chunks
        // delivered after it wait for the next file.
        TDateTime stopAt = end;
        if (std::unique_ptr<TWaveFileStream> stream =
                FWriter->Detach(keepCapture, cut.has_value())) {
            // The record ends where its sound ends: the start plus the frames written (filled
            // gaps included), not a tick's wall time, and not the cut's moment either: the
            // sound card's clock runs a little off the system's. Only sound far shorter or longer
            // than the time the record ran (sound lost without its gap filled) keeps the end
            // the clock gives.
            const qint64 byteRate = stream->Format().AvgBytesPerSec;
            const qint64 written = stream->GetDataSize();
            if (byteRate > 0 && written > 0) {
                const TDateTime bySound = record->Start + static_cast<double>(written) /
                                                              static_cast<double>(byteRate) /
                                                              SecondsPerDay;
                const double ran = DaysToSeconds(end - record->Start);
                if (std::abs(DaysToSeconds(bySound - end)) <= std::max(1.0, ran * 0.005))
                    stopAt = bySound;
            }
        }
        if (FHooks.ResetLevels)
            FHooks.ResetLevels();
        // An automatic stop before the block's end (closing, another block) leaves the rest
        // of the block to record: it is done with only once it has ended. A cut at the end
        // lands within a second of it.
        const bool blockEnded = end >= record->Stop - 1.0 / SecondsPerDay;
        record->Stop = stopAt;
        // The real end, not the planned one.
        FEvents.WriteEvent(TEventKind::BlockStop,
                           LangText(QStringLiteral("BlockStop")) + u' ' + record->RangeText(),
                           false);
        const TLogBlockPtr block = record->Block;
        if (block && block->AutoDelete && !keepBlock && (blockEnded || !automatic) && FBlocks &&
            FBlocks->Contains(block.get()) && FHooks.RemoveBlock) {
            const bool ask = !automatic && FOptions.Check_AutoDeleteConfirm_Checked();
            if (!ask || FPrompter.Ask(LangText(QStringLiteral("RemoveLogBlock"))))
                FHooks.RemoveBlock(block);
        }
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    if (FHooks.Finish)
        FHooks.Finish(std::move(record));
}

void TRecorder::StopForLostCapture(TDateTime now) {
    QString cause = FCapture->LastError();
    // A source unplugged or unloaded ends the stream (it is never moved to another source):
    // when the server still lists devices but not this one, the event says which device went.
    // The list is asked for now: the server's notice of the removal may still be on its way.
    RefreshDevices();
    const QList<TDSDevice> devices = FCapture->Devices();
    if (!FOpenDeviceName.isEmpty() && !devices.isEmpty() &&
        std::none_of(devices.begin(), devices.end(),
                     [this](const TDSDevice& d) { return d.Name == FOpenDeviceName; }))
        cause = LangFormat(QStringLiteral("CaptureDeviceGone"), {FOpenDeviceName}) + u' ' + cause;
    // Resuming ends where the schedule would have ended recording anyway: a block at its end, a
    // continuous record at the next listed stop time. The first try comes at the next tick: a
    // restarted server is often back at once.
    FResume.Begin(TRecordResume::TCause::CaptureLost,
                  now - static_cast<double>(FCapture->SilentMs()) / MsPerDay,
                  ScheduledEnd(now, FCurrentRecord->Stop), now);
    ReportCaptureLoss(now, cause);
    // Stored as an automatic stop would store it; the block stays for the resumed record.
    StopRecordingInternal(true, false, true);
    ComputeNextStart();
    ComputeNextStop();
}

void TRecorder::ReportCaptureLoss(TDateTime now, const QString& cause) {
    // A try every 10 s must not flood the log: each cause once until the sound returns.
    if (!FResume.FirstReport(cause))
        return;
    const auto seconds = std::llround((now - FResume.LostAt()) * SecondsPerDay);
    try {
        FEvents.WriteEvent(
            TEventKind::Error,
            LangFormat(QStringLiteral("CaptureLost"), {QString::number(seconds), cause}), false);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
}

bool TRecorder::TryResume(TDateTime now) {
    using TCause = TRecordResume::TCause;
    if (FResume.Expired(now)) {
        FResume.End();
        CloseCapture();
        return false;
    }
    if (FResume.Cause() == TCause::NoRoom)
        return TryResumeAfterNoRoom(now);
    if (FResume.Cause() == TCause::StartFailed) {
        if (!FResume.TryDue(now))
            return false;
        StartRecording(true); // a failure plans the next try
        return IsRecording();
    }
    if (FCapture->Active()) {
        // A capture opened by an earlier try: the record starts again once sound has arrived,
        // so a device that opens but stays silent makes no empty records.
        if (FCapture->Failed()) {
            const QString cause = FCapture->LastError();
            CloseCapture();
            ReportCaptureLoss(now, cause);
        } else if (FCapture->Received() > 0) {
            StartRecording(true);
            // No record now (the schedule says no): the usual rules take over. A full disk or
            // another failure has turned this into a wait of its own.
            if (!IsRecording() && FResume.Is(TCause::CaptureLost))
                FResume.End();
            return true;
        }
        return false;
    }
    if (!FResume.TryDue(now))
        return false;
    // A server that restarted lists its devices anew.
    if (FCapture->DeviceCount() == 0)
        RefreshDevices();
    // The lost device is not back (the loss named it): another one is not opened in its place,
    // and its return in the list tries at once.
    if (FCapture->DeviceCount() > 0 && ChosenDeviceIndex() < 0)
        return false;
    try {
        ConfigureCapture();
        if (!FCapture->Open())
            ReportCaptureLoss(now, FCapture->LastError());
    } catch (const std::exception& e) {
        ReportCaptureLoss(now, QString::fromUtf8(e.what()));
    }
    return false;
}

std::optional<TDateTime> TRecorder::LatestListed(const TTimeList* list, TDateTime from,
                                                 TDateTime to) const {
    if (!list || Mode() != TRecordMode::Continuous || !(to > from))
        return std::nullopt;
    std::optional<TDateTime> latest;
    // A step of days (a clock set far ahead) looks at two days at most.
    for (TDateTime day = std::max(DateOf(from), DateOf(to) - 1); day <= DateOf(to); day += 1) {
        for (qsizetype i = 0; i < list->Count(); ++i) {
            const TDateTime moment = day + list->TimeAt(i);
            if (moment > from && (moment < to || SameMoment(moment, to)) &&
                (!latest || moment > *latest))
                latest = moment;
        }
    }
    return latest;
}

bool TRecorder::ClockStepped(TDateTime now) const {
    if (!FCurrentRecord)
        return false;
    const double ran = static_cast<double>(RecordSteadyMs()) / MsPerDay;
    return std::abs((now - FCurrentRecord->Start) - ran) * SecondsPerDay > 1.0;
}

TDateTime TRecorder::RecordEnd(TDateTime now) const {
    // A clock stepped while the record ran (daylight saving, NTP): the wall clock no longer
    // tells how long it ran, the steady clock does.
    if (ClockStepped(now))
        return FCurrentRecord->Start + static_cast<double>(RecordSteadyMs()) / MsPerDay;
    return now;
}

void TRecorder::RecTimerTick() {
    const TDateTime now = Clock().Now();
    const qint64 steady = FMonotonic();
    // Where the wall clock would be had it not been stepped since the previous tick: moments
    // passed on the old clock still count (a stop inside a skipped hour fires at the change).
    TDateTime previous = now;
    TDateTime reached = now;
    if (FLastTick) {
        previous = FLastTick->first;
        reached =
            std::max(now, previous + static_cast<double>(steady - FLastTick->second) / MsPerDay);
    }
    const auto lastTick = std::exchange(FLastTick, std::make_pair(now, steady));

    if (IsRecording() && WriteFailed()) {
        StopForWriteFailure(now);
        return;
    }
    if (IsRecording() && FCapture->Failed()) {
        StopForLostCapture(now);
        return;
    }
    if (FResume.Active() && !IsRecording() && TryResume(now))
        return;
    if (IsRecording()) {
        SettleStart();
        if (FCut.Awaiting(now, reached, ClockStepped(now))) {
            // The moments passed since the last tick that acted still count when it acts.
            FLastTick = lastTick;
            return;
        }
    }
    if (IsRecording()) {
        const std::optional<TDateTime> stopPassed = LatestListed(FStopTimes, previous, reached);
        const bool listedStop =
            stopPassed || (FNextStop.Moment != NoDateTime && FNextStop.Moment <= now &&
                           !SameMoment(FNextStop.Moment, FCurrentRecord->Stop));
        // A start listed after that stop, passed in the same step, starts recording again.
        const std::optional<TDateTime> startPassed =
            stopPassed ? LatestListed(FStartTimes, *stopPassed, reached) : std::nullopt;
        // However late the tick or stepped the clock: a passed stop, or a record that has run its
        // planned length on the steady clock (a clock set back would stretch it).
        const bool due = listedStop ||
                         (FNextStop.Moment != NoDateTime && reached >= FNextStop.Moment) ||
                         RecordSteadyMs() > FRecordPlannedMs + 1000;
        if (due) {
            const bool continuous = Mode() == TRecordMode::Continuous;
            // Back-to-back blocks run on one capture, as the cuts of continuous mode do.
            const bool nextBlockNow = !continuous && FNextStart.Moment != NoDateTime &&
                                      FNextStart.Moment <= FCurrentRecord->Stop + 1.0 / MsPerDay;
            const bool startNext = (continuous && (!listedStop || startPassed)) || nextBlockNow;
            StopRecordingInternal(true, startNext, false, std::nullopt, true);
            ComputeNextStart();
            ComputeNextStop();
            if (startNext) {
                StartRecording(true);
            } else {
                FCut.SetFollowingStart(std::nullopt);
                CloseCapture();
            }
            return;
        }
    }
    if (FNextStart.Moment != NoDateTime && now >= FNextStart.Moment) {
        if (!IsRecording() || !SameMoment(FCurrentRecord->Start, now))
            StartRecording(true);
    }
}

void TRecorder::OnCaptureData(QBuffer& chunk) {
    // Runs where the capture delivers (its timer's thread): hands the chunk to the writer and
    // only the levels to the main thread. After a failed write nothing more is appended, so the
    // file ends on the last whole frame; the next tick stops the record.
    const QByteArray data = chunk.data();
    if (!FWriter->Push(data) || !FHooks.Chunk)
        return;
    InMainThread([this, data] {
        // Levels queued before a stop do not show after it.
        if (!FCurrentRecord || !FHooks.Chunk)
            return;
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        FHooks.Chunk(buffer);
    });
}

void TRecorder::OnOverrun(qint64 lostBytes, qint64 lostMs) {
    InMainThread([this, lostBytes, lostMs] {
        FEvents.WriteEvent(TEventKind::Error,
                           LangFormat(QStringLiteral("CaptureOverrun"),
                                      {QString::number(lostMs), QString::number(lostBytes)}),
                           false);
    });
}

void TRecorder::OnGap(qint64 gapMs) {
    InMainThread([this, gapMs] {
        FEvents.WriteEvent(TEventKind::Error,
                           LangFormat(QStringLiteral("CaptureGap"), {QString::number(gapMs)}),
                           false);
    });
}

void TRecorder::OnStall(qint64 stallMs, qint64 gapMs) {
    InMainThread([this, stallMs, gapMs] {
        const QString stall = QString::number(static_cast<double>(stallMs) / 1000.0, 'f', 1);
        if (gapMs <= 0) {
            FEvents.WriteEvent(TEventKind::Info,
                               LangFormat(QStringLiteral("CaptureStall"), {stall}), false);
            return;
        }
        FEvents.WriteEvent(
            TEventKind::Error,
            LangFormat(QStringLiteral("CaptureStallGap"), {stall, QString::number(gapMs)}), false);
    });
}

} // namespace av
