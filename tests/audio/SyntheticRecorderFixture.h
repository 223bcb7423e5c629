#pragma once

// A recorder over the manual synthetic backend with the Russian locale, a test clock and a
// scripted prompter, driven tick by tick by the tests of records that stop and start again.
#include "audio/capture/SyntheticCaptureBackend.h"
#include "audio/recording/Recorder.h"
#include "eventlog/EventLog.h"
#include "options/Options.h"
#include "settings/CommonSettings.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "time/TimeFunctions.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace avtest {

using namespace av;

// A recorder over the manual synthetic backend, driven tick by tick: the test clock and the
// capture's watchdog clock advance together, 100 ms a tick.
class TSyntheticRecorderTest : public ::testing::Test {
protected:
    TSyntheticRecorderTest()
        : Locale(QLocale(QLocale::Russian, QLocale::Russia)),
          Clock(EncodeDateTime(2026, 3, 2, 10, 0, 30)), Settings(avtest::MakeSettings(Root)),
          Events(*Settings, [this](TEventList list, const TEventLine& line) {
              if (list != TEventList::Live || !line.ShowDialog)
                  return;
              std::lock_guard lock(DialogLock);
              Dialogs.append(line.Text);
          }) {}

    void SetUp() override { SetUpRecorder(); }

    // The hooks a test may change before SetUpRecorder hands them to the recorder.
    virtual void AddHooks(av::TRecorderHooks& /*hooks*/) {}
    // What a test may change of the backend and the options before the recorder is made (and
    // enumerates the devices).
    virtual void PrepareBackend(TSyntheticCaptureBackend& /*backend*/) {}

    void SetUpRecorder() {
        auto backend = std::make_unique<TSyntheticCaptureBackend>(
            TSyntheticCaptureBackend::TPace::Manual, InitialDevices);
        backend->SetSignal(TSyntheticCaptureBackend::TSignal::Counting);
        Backend = backend.get();
        Options.SetDevList_ItemIndex(0);
        PrepareBackend(*backend);
        Recorder =
            std::make_unique<TRecorder>(*Settings, Options, Events, Prompter, std::move(backend));
        Recorder->Capture().SetMonotonicClock([this] { return SteadyMs; });
        // The capture's own ticks wait for an event loop that never runs: Run polls by hand.
        Recorder->Capture().Timer().SetSynchronized(true);
        TRecorderHooks hooks;
        hooks.Finish = [this](std::unique_ptr<TCurrentRecord> record) {
            Finished.push_back(std::move(record));
        };
        hooks.ReportError = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        hooks.RemoveBlock = [this](const TLogBlockPtr& block) { Removed.append(block->Name); };
        AddHooks(hooks);
        Recorder->SetHooks(std::move(hooks));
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

    QList<TEventLine> DayEvents() { return ReadEventLog(Events.LogFileOf(Clock->Now())).Lines; }

    QStringList EventTexts(TEventKind kind) {
        return avtest::EventTexts(Events, Clock->Now(), kind);
    }

    static QByteArray WavData(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll().mid(46);
    }

    // The record holds the counting pattern of its stream from its first byte, count bytes.
    static void ExpectCounting(const QByteArray& data, qint64 count) {
        ASSERT_EQ(data.size(), count);
        for (qsizetype i = 0; i < data.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char>(data[i]), static_cast<unsigned char>(i)) << i;
    }

    // The texts of the events that were to be shown in a dialog.
    QStringList DialogTexts() {
        std::lock_guard lock(DialogLock);
        return Dialogs;
    }

    QStringList TempWavs() const {
        return QDir(Settings->RecordTempFolder()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    }

    avtest::TTempFolder Root;
    avtest::TLocaleGuard Locale;
    TScopedTestClock Clock;
    std::unique_ptr<TSettings> Settings;
    TOptions Options;
    std::mutex DialogLock;
    QStringList Dialogs; // texts of events shown with a dialog
    TEventLog Events;
    avtest::TScriptedPrompter Prompter;
    TTimeList StartTimes;
    TTimeList StopTimes;
    TLogBlockList Blocks;
    // The devices the backend lists when the recorder is made.
    QList<TDSDevice> InitialDevices = TSyntheticCaptureBackend::DefaultDevices();
    TSyntheticCaptureBackend* Backend = nullptr;
    std::unique_ptr<TRecorder> Recorder;
    std::vector<std::unique_ptr<TCurrentRecord>> Finished;
    QStringList Removed;
    qint64 SteadyMs = 0;
};

} // namespace avtest
