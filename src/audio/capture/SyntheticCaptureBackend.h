#pragma once

#include "audio/capture/CaptureBackend.h"

#include <QHash>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace av {

// A capture service without sound hardware, for tests: it "captures" a known signal. With
// Manual pace nothing arrives until the test calls Produce, so a test decides exactly how much
// sound exists at every moment (a simulated day runs in seconds); with RealTime pace a thread of
// its own delivers the signal as fast as a sound card would.
class TSyntheticCaptureBackend final : public TCaptureBackend {
public:
    enum class TPace { Manual, RealTime };
    enum class TSignal {
        Sine,     // the same sine on every channel
        Silence,  // the format's silence
        Counting, // byte n of the stream has the value n mod 256
    };
    // The calls whose next use can be made to fail.
    enum class TStep { Enumerate, OpenDevice, OpenStream, Start };

    explicit TSyntheticCaptureBackend(TPace pace = TPace::Manual,
                                      QList<TDSDevice> devices = DefaultDevices());
    ~TSyntheticCaptureBackend() override;

    // Two devices, the default first.
    static QList<TDSDevice> DefaultDevices();

    // The signal of the next sound produced. amplitude is a share of full scale (0..1).
    void SetSine(double frequencyHz, double amplitude);
    void SetSignal(TSignal signal);
    // Makes the next call of step fail once with code; text is the service's own words.
    void FailNext(TStep step, TDSResult code, const QString& text);
    // Makes every call of step fail with code until ClearFailures: a device that stays gone.
    void FailAlways(TStep step, TDSResult code, const QString& text);
    void ClearFailures();
    // Replaces the device list, as a server that comes up, goes away or gains a device would;
    // with announce the change is told to the handler of SetOnDevicesChanged (on the calling
    // thread), as the real service's watch would tell it.
    void SetDevices(QList<TDSDevice> devices, bool announce = true);

    // Makes the running stream fail as a dying server would: nothing more is appended, and
    // CheckStream reports code and text until the stream is closed.
    void FailStream(TDSResult code, const QString& text);

    // Manual pace: appends exactly ms of sound (whole frames) or exactly count bytes to the
    // ring. Nothing is appended while no stream runs. Returns the bytes appended.
    qint64 Produce(int ms);
    qint64 ProduceBytes(qint64 count);
    // Manual pace: ms of sound are made but never reach the ring, as a server whose buffer is
    // full drops them; the signal goes on after them. Returns the bytes dropped.
    qint64 Drop(int ms);

    // The latency the service reports with each piece of sound: the newest byte appended is
    // stamped as captured this long before Clock().Now(). 0 at creation: sound is appended the
    // moment it is made.
    void SetReportedLatencyUs(qint64 us);

    // What the capture device asked for, for assertions.
    QString OpenedDevice() const;
    TCaptureFormat StreamFormat() const;
    bool Running() const;
    // Bytes produced since the stream started.
    qint64 Produced() const;

    QList<TDSDevice> EnumerateDevices() override;
    TDSResult OpenDevice(const QString& id) override;
    TDSResult OpenStream(const TCaptureFormat& format,
                         const std::shared_ptr<TCaptureRing>& ring) override;
    TDSResult Start() override;
    void CloseStream() override;
    void CloseDevice() override;
    TDSResult CheckStream() override;
    QString ErrorText() const override;
    void SetOnDevicesChanged(std::function<void()> handler) override;

private:
    struct TFailure {
        TDSResult Code = DSResult::OK;
        QString Text;
        bool Always = false; // kept after use
    };

    // A failure injected by FailNext or FailAlways, if any, for this step: records its text.
    bool InjectedFailure(TStep step, TDSResult* code);
    qint64 ProduceLocked(qint64 count);
    void RunRealTime();
    void StopThread();

    const TPace FPace;

    mutable std::mutex FLock; // guards everything below; the real-time thread takes it too
    QList<TDSDevice> FDevices;
    std::function<void()> FOnDevicesChanged; // called without the lock held
    std::condition_variable FWake;
    TSignal FSignal = TSignal::Sine;
    double FFrequency = 1000;
    double FAmplitude = 0.5;
    QHash<int, TFailure> FFailures; // by step
    TFailure FStreamFailure;        // Code OK while the stream is well
    bool FDeviceOpen = false;
    QString FDeviceId;
    std::shared_ptr<TCaptureRing> FRing; // the stream's ring; null when no stream
    TCaptureFormat FFormat;
    bool FRunning = false;
    qint64 FProduced = 0; // bytes since the stream started; sets sine phase and counting value
    qint64 FLatencyUs = 0;
    bool FStopThread = false;
    std::thread FThread;
    QString FErrorText;
};

} // namespace av
