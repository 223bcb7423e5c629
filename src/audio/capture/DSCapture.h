#pragma once

#include "audio/capture/CaptureBackend.h"
#include "audio/capture/DSResult.h"
#include "audio/capture/SampleClock.h"
#include "audio/capture/ThreadedTimer.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace av {

class TCaptureRing;

// Receives each chunk as a pointer to its bytes and their count.
using TFNCallBack = std::function<void(const char* buffer, int size)>;
// Receives each chunk as a stream holding exactly the chunk, positioned at 0. The handler may
// read and seek it but must not keep it: it is cleared once the handler returns.
using TFNCallBack2 = std::function<void(QBuffer& stream)>;
using TErrorMessage = std::function<void(const QString& errorMsg)>;
// Reports sound lost because the ring was overrun (the main thread fell behind by more than the
// ring holds): the bytes skipped and their length in milliseconds.
using TOverrunEvent = std::function<void(qint64 lostBytes, qint64 lostMs)>;
// Reports a stretch of time the source delivered no sound for (a suspended source, a stalled
// device), filled with silence so that the sound stays in step with the clock: its length.
using TGapEvent = std::function<void(qint64 gapMs)>;
// Reports that the capture itself did not run for stallMs (a stopped process, a paused machine)
// and how much of that time the sound server could not keep: gapMs of silence stand where the
// kept sound ends (0: nothing was lost).
using TStallEvent = std::function<void(qint64 stallMs, qint64 gapMs)>;
// Reports that the stream reached the cut asked for with SetCutAt(asked): every frame before
// `frame` has been delivered, none after it; `captured` is the wall-clock moment of that boundary.
using TCutEvent = std::function<void(qint64 frame, TDateTime captured, TDateTime asked)>;

// Records PCM sound from one capture device. The backend fills a ring of a few seconds; a
// threaded timer looks at it and hands every complete chunk to the owner: on the main thread
// while the timer is synchronized (as made), on the timer's own thread otherwise, so that a
// busy main thread cannot hold the sound up. Sound that did not arrive in time (a stall, an
// overrun of the ring) is replaced by silence of its length where it was missing, so that byte
// k of the delivered stream always lies k / byte rate after the first sound. Configure it while
// closed; Open applies the settings. Open, Close and the settings belong to the main thread;
// Poll and the getters may run on any thread. A handler may close the capture during its
// delivery.
class TDSCapture {
public:
    // How long an open capture may go without any sound arriving before it counts as failed.
    // The server hands sound over every few tens of milliseconds, so seconds of nothing mean a
    // stream that died without saying so (a hung server, a stalled USB device); 5 s stays well
    // clear of scheduling delays yet loses little of a record.
    static constexpr int StallLimitMs = 5000;
    // A shortfall of sound against the clock this large, arisen within TimelineWindowMs, is a
    // gap: well above the scheduling jitter of a delivery (tens of ms), well below anything
    // the ear would not miss.
    static constexpr int GapMinMs = 200;
    // The shortfall is measured against the sound and time of a moment this long ago, so the
    // slow drift of a sound card's clock against the system's (0.01 % is 0.5 ms here) never adds
    // up to a gap.
    static constexpr int TimelineWindowMs = 5000;
    // A shortfall is filled only after the sound has run again this long without making it up:
    // a source that was merely late delivers the sound it owes in the meantime.
    static constexpr int GapConfirmMs = 1000;
    // A look at the ring this much later than the one before means the capture itself did not
    // run: that time is no silence of the source, and sound lost in it is put down to the stall.
    // The timer looks every 50 ms; a loaded machine delays it by far less.
    static constexpr int OwnStallMs = 1000;
    // Milliseconds of a clock that does not jump with the wall clock.
    using TMonotonicClock = std::function<qint64()>;

    // Enumerates the devices of the backend (the system's PulseAudio when none is given).
    explicit TDSCapture(std::unique_ptr<TCaptureBackend> backend = nullptr);
    ~TDSCapture();
    TDSCapture(const TDSCapture&) = delete;
    TDSCapture& operator=(const TDSCapture&) = delete;

    // True between a successful Open and Close.
    bool Active() const;
    int DeviceIndex() const { return FDeviceIndex; }
    void SetDeviceIndex(int value) { FDeviceIndex = value; }
    // Length of the ring in milliseconds.
    int BufferMSec() const { return FBufferMSec; }
    void SetBufferMSec(int value) { FBufferMSec = value; }
    // Number of chunks the ring is divided into.
    int BuffersCount() const { return FBuffersCount; }
    void SetBuffersCount(int value) { FBuffersCount = value; }
    int SamplesPerSec() const { return FSamplesPerSec; }
    void SetSamplesPerSec(int value) { FSamplesPerSec = value; }
    int Channels() const { return FChannels; }
    void SetChannels(int value) { FChannels = value; }
    int BitsPerSample() const { return FBitsPerSample; }
    void SetBitsPerSample(int value) { FBitsPerSample = value; }
    // Ring size in bytes, as of the last UpdateFormat (Open runs it).
    int MainBufferSize() const { return FMainBufferSize; }
    // Chunk size in bytes, as of the last UpdateFormat.
    int BufferSize() const { return FBufferSize; }
    // Text of the last failed call of the sound service; empty after a successful one.
    QString LastError() const;
    const TCaptureFormat& Format() const { return FFormat; }
    // True once the open capture has failed: the backend says its stream or its connection
    // failed, or no sound arrived for StallLimitMs. LastError then says why and nothing more is
    // delivered; the owner closes the capture. Open and Close clear it.
    bool Failed() const;
    // Bytes captured since Open, as of the last look at the ring.
    quint64 Received() const;
    // Milliseconds since sound last arrived (since Open while none has); 0 while closed.
    qint64 SilentMs() const;
    // The clock the silence is measured with (a steady clock unless a test sets its own).
    void SetMonotonicClock(TMonotonicClock clock) { FMonotonic = std::move(clock); }

    void SetOnBufferFilled(TFNCallBack handler) { FOnBufferFilled = std::move(handler); }
    void SetOnBufferFilled2(TFNCallBack2 handler) { FOnBufferFilled2 = std::move(handler); }
    // Kept for the owner's wiring; capture failures are reported through Failed and LastError
    // instead.
    void SetOnError(TErrorMessage handler) { FOnError = std::move(handler); }
    void SetOnOverrun(TOverrunEvent handler) { FOnOverrun = std::move(handler); }
    void SetOnGap(TGapEvent handler) { FOnGap = std::move(handler); }
    // Without a handler a gap of a stall is told to OnGap.
    void SetOnStall(TStallEvent handler) { FOnStall = std::move(handler); }
    // Called on the delivering thread between the last chunk before a cut and the first after.
    void SetOnCut(TCutEvent handler) { FOnCut = std::move(handler); }

    // Where the delivered frames lie on the wall clock (see TSampleClock). Frames count from
    // Open, silence put in for lost sound included. Starts again at Open, at a ring overrun and
    // at a gap filled with silence.
    const TSampleClock& SampleClock() const { return FSampleClock; }
    // Frames delivered (or passed over before a start moment) since Open.
    qint64 StreamFrames() const;
    // The first frame delivered since Open; none before the first delivery.
    std::optional<qint64> FirstFrame() const;
    // Asks for a cut at a wall-clock moment: the chunk that holds the frame boundary nearest to
    // it is split there and OnCut reports it between the two parts. Once only; none cancels.
    // Closing cancels it. Without a map (a backend that tells no capture moments) nothing is cut.
    void SetCutAt(std::optional<TDateTime> moment);
    // For the next Open: frames captured before this moment are not delivered (at most
    // MaxStartSkipMs of them, so a wrong map cannot swallow the sound). Closing cancels it.
    void SetStartAt(std::optional<TDateTime> moment);
    static constexpr int MaxStartSkipMs = 1000;
    // Receives exceptions raised by the chunk handlers (the chunk is then delivered again).
    void SetOnException(TThreadedTimer::TExceptionReport report);

    // Starts capturing with the current settings; false with LastError set on failure.
    bool Open();
    // Stops capturing; sound captured but not yet delivered is dropped. Waits for a delivery
    // under way on another thread; from a handler during its own delivery, the rest of that
    // delivery is dropped.
    void Close();
    // Fills the format record and derives the sizes and the timer's interval.
    void UpdateFormat();
    // One look at the ring (the timer's tick): delivers at most one whole chunk, preceded by
    // any silence due before it and any piece of sound due before that silence.
    void Poll();
    // Looks at the ring again and again, as a run of ticks would, until a cut asked for is
    // placed or no whole chunk is left: for an owner that must not wait for the ticks to work
    // a backlog off (a tick of its own came late).
    void CatchUp();

    // The device's Name, or empty when index is outside the list.
    QString GetDeviceName(int index) const;
    int DeviceCount() const;
    // A copy: the list may be replaced by RefreshDevices.
    QList<TDSDevice> Devices() const;
    // Enumerates the devices again (the list is otherwise the one found at construction); true
    // when the list changed. An open capture goes on with the device it opened. Waits for the
    // service, so it belongs to the owner's thread, not to the backend's.
    bool RefreshDevices();
    // The service's own text of why the last enumeration could not reach it; empty when it
    // could, even when it listed no device.
    QString EnumerationError() const;
    // Tells the backend whom to tell that the device list may have changed: called on a thread
    // of the backend, it must not block; the receiver then runs RefreshDevices on its thread.
    void SetOnDevicesChanged(std::function<void()> handler);

    // Byte offsets in the ring of the next chunk to deliver and of the one after it.
    int ReadOffset() const;
    int NextOffset() const;
    TThreadedTimer& Timer() { return *FTimer; }
    TCaptureBackend& Backend() { return *FBackend; }

private:
    // Sets LastError from a result code; true for success. detail (the service's own text of
    // the failure) is added in parentheses.
    bool ResultText(TDSResult code, const QString& detail = QString());
    // ResultText of a backend call, with the backend's own text of a failure.
    bool BackendResult(TDSResult code);
    // With nothing complete left to deliver: asks the backend whether the stream still runs and
    // watches for silence; sets Failed when either says the sound is gone.
    void CheckHealth();
    // Skips whole chunks the writer has overwritten or is about to; reports the loss.
    void RecoverFromOverrun(quint64 written);
    void ReleaseBuffer();
    // Compares the sound received with the time passed, at a look that found new sound.
    void WatchTimeline(quint64 written, qint64 now);
    // Notes a look that came OwnStallMs or more after the one before.
    void NoteOwnStall(qint64 now);
    // Decides a shortfall once it has stood for GapConfirmMs: silence where it arose, reported.
    void ConfirmGap(qint64 now);
    // Tells a stall once its sound is in: with the gap it left, or none.
    void ReportStall(qint64 gapMs);
    // Hands one block to the handlers; false when a handler closed or reopened the capture.
    bool Deliver(const QByteArray& block);
    // Moves the delivery position to the stream byte position.
    void DeliveredTo(quint64 position);
    // Adds the ring's newest capture stamp to the map, when it is new and the stream and the
    // ring are in step (no silence waits to be put in).
    void NoteStamp();
    // The bytes of one frame of the open format (at least 1).
    quint64 FrameBytes() const { return static_cast<quint64>(std::max(FFormat.BlockAlign, 1)); }
    // The stream position of a moment by the map, in bytes; none without a map.
    std::optional<quint64> BytePositionAt(TDateTime moment) const;
    // Fires a cut that falls at or before the delivered position; shortens end so that a
    // block stops at a cut inside it. False when the handler closed the capture.
    bool ApplyCut(quint64& end);

    // A moment at which new sound was seen: the time and the bytes written by then.
    struct TArrival {
        qint64 Ms = 0;
        quint64 Written = 0;
    };
    // Silence of Bytes to deliver just before stream byte At.
    struct TFill {
        quint64 At = 0;
        quint64 Bytes = 0;
    };
    // A shortfall seen but not yet confirmed; sound from At on waits until it is.
    struct TPendingGap {
        quint64 At = 0;
        qint64 SeenMs = 0;
        qint64 Bytes = 0;     // the least shortfall seen since
        TArrival Base;        // what the shortfall is measured against
        bool Stalled = false; // arose at the capture's own stall
    };
    // The capture's own stall: how long it did not look, and when it looked again.
    struct TStall {
        qint64 Ms = 0;
        qint64 ResumeMs = 0;
    };

    // Serializes Poll with Open, Close and the getters; recursive, so a handler may close the
    // capture from within its delivery.
    mutable std::recursive_mutex FLock;
    std::unique_ptr<TCaptureBackend> FBackend;
    QList<TDSDevice> FDevices; // as last enumerated (construction or RefreshDevices)
    QString FEnumerationError; // the service's text when that enumeration failed, else empty
    bool FDeviceOpen = false;  // the capture object exists (kept from Open to the next Open)
    std::shared_ptr<TCaptureRing> FRing; // the capture buffer; null while closed

    bool FActive = false;
    int FDeviceIndex = 0;
    int FBufferMSec = 1000;
    int FBuffersCount = 10;
    int FSamplesPerSec = 44100;
    int FChannels = 2;
    int FBitsPerSample = 16;
    int FMainBufferSize = 0;
    int FBufferSize = 0;
    QString FLastError;
    TCaptureFormat FFormat;

    int FReadOffset = 0;
    int FNextOffset = 0;
    quint64 FDelivered = 0; // stream bytes delivered or skipped; ReadOffset = this mod ring size
    TMonotonicClock FMonotonic;
    bool FFailed = false;
    quint64 FLastWritten = 0;       // the ring's Written at the last look
    qint64 FLastSoundMs = 0;        // FMonotonic when Written last grew (or the capture opened)
    quint64 FGeneration = 0;        // counts Open and Close: a delivery notices either of them
    bool FDelivering = false;       // a handler runs
    std::deque<TArrival> FArrivals; // the oldest is at least TimelineWindowMs old when possible
    std::optional<TPendingGap> FPendingGap;
    std::optional<qint64> FLastPollMs; // FMonotonic at the last look since Open
    std::optional<TStall> FStall;      // not yet reported
    std::deque<TFill> FFills;
    quint64 FOutput = 0;    // bytes of the delivered stream (silence put in counts) since Open
    quint64 FStampSeen = 0; // Written of the last stamp looked at
    TSampleClock FSampleClock;
    std::optional<qint64> FFirstFrame;
    std::optional<TDateTime> FCutAt;
    std::optional<TDateTime> FStartAt;

    TFNCallBack FOnBufferFilled;
    TFNCallBack2 FOnBufferFilled2;
    TErrorMessage FOnError;
    TOverrunEvent FOnOverrun;
    TGapEvent FOnGap;
    TStallEvent FOnStall;
    TCutEvent FOnCut;

    QByteArray FStreamData; // backs FStream; reused for every delivery
    QBuffer FStream;
    QByteArray FBlock; // the chunk copied out of the ring; reused for every delivery
    QByteArray FSilence;
    std::unique_ptr<TThreadedTimer> FTimer;
};

} // namespace av
