#pragma once

// A recorder over the manual synthetic backend with the Russian locale, a test clock and a
// scripted prompter, driven tick by tick by the tests of records that stop and start again.
#include "RecorderParts.h"

#include "audio/capture/SyntheticCaptureBackend.h"
#include "time/TimeFunctions.h"

namespace avtest {

using namespace av;

// A recorder over the manual synthetic backend, driven tick by tick: the test clock and the
// capture's watchdog clock advance together, 100 ms a tick.
class TSyntheticRecorderTest : public ::testing::Test,
                               protected TRussianTestClock,
                               protected TRecorderParts {
protected:
    explicit TSyntheticRecorderTest(TDateTime start = EncodeDateTime(2026, 3, 2, 10, 0, 30))
        : TRussianTestClock(start) {}

    void SetUp() override { SetUpRecorder(); }

    // The hooks a test may change before SetUpRecorder hands them to the recorder.
    virtual void AddHooks(av::TRecorderHooks& /*hooks*/) {}
    // What a test may change of the backend and the options before the recorder is made (and
    // enumerates the devices).
    virtual void PrepareBackend(TSyntheticCaptureBackend& /*backend*/) {}

    // Makes the recorder (again) over a new backend that lists InitialDevices.
    void SetUpRecorder() {
        auto backend = std::make_unique<TSyntheticCaptureBackend>(
            TSyntheticCaptureBackend::TPace::Manual, InitialDevices);
        backend->SetSignal(TSyntheticCaptureBackend::TSignal::Counting);
        Backend = backend.get();
        Options.SetDevList_ItemIndex(0);
        PrepareBackend(*backend);
        MakeRecorder(std::move(backend), [this](TRecorderHooks& hooks) {
            hooks.RemoveBlock = [this](const TLogBlockPtr& block) { Removed.append(block->Name); };
            AddHooks(hooks);
        });
        if (TickedSteadyClock)
            Recorder->Capture().SetMonotonicClock([this] { return SteadyMs; });
        // The capture's own ticks wait for an event loop that never runs: Run polls by hand.
        Recorder->Capture().Timer().SetSynchronized(true);
        Recorder->SetSchedule(&StartTimes, &StopTimes, &Blocks);
        Recorder->ComputeNextStart();
        Recorder->ComputeNextStop();
    }

    // Ticks of 100 ms; sound arrives only when sound is true (and the stream runs).
    void Run(int ms, bool sound = true) {
        for (int t = 0; t < ms; t += 100) {
            Clock->AdvanceMs(100);
            SteadyMs += 100;
            if (sound)
                Backend->Produce(100);
            Recorder->Capture().Poll();
            // The writer keeps up with 100 ms of sound in 100 ms; a refused chunk is known by
            // the tick.
            Recorder->WaitUntilWritten();
            Recorder->RecTimerTick();
        }
    }

    // The record holds the counting pattern of its stream from its first byte, count bytes.
    static void ExpectCounting(const QByteArray& data, qint64 count) {
        ASSERT_EQ(data.size(), count);
        for (qsizetype i = 0; i < data.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char>(data[i]), static_cast<unsigned char>(i)) << i;
    }

    TTimeList StartTimes;
    TTimeList StopTimes;
    TLogBlockList Blocks;
    // The devices the backend lists when the recorder is made.
    QList<TDSDevice> InitialDevices = TSyntheticCaptureBackend::DefaultDevices();
    // Whether the capture's watchdog clock is SteadyMs, which only the ticks advance, or the
    // real one.
    bool TickedSteadyClock = true;
    TSyntheticCaptureBackend* Backend = nullptr;
    QStringList Removed;
    qint64 SteadyMs = 0;
};

} // namespace avtest
