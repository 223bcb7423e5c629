#pragma once

// The recorder's core object over a synthetic sine source, with the shipped encoder list, a
// test clock at 13.12.2026 09:30:00, the Russian locale and a scripted prompter. No widget.
#include "audio/capture/SyntheticCaptureBackend.h"
#include "eventlog/EventLog.h"
#include "service/AuravoxCore.h"
#include "support/ProgramFolders.h"
#include "support/TestSupport.h"
#include "time/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TCoreTest : public ::testing::Test,
                  protected avtest::TProgramFolders,
                  protected avtest::TRussianTestClock {
protected:
    TCoreTest() : TRussianTestClock(av::EncodeDateTime(2026, 12, 13, 9, 30, 0)) {}

    void SetUp() override {
        ASSERT_TRUE(AddShippedEncoders());
        MakeCore();
    }

    void MakeCore() {
        auto backend = std::make_unique<av::TSyntheticCaptureBackend>();
        backend->SetSine(440, 0.5);
        Backend = backend.get();
        Core.reset();
        Core = std::make_unique<av::TAuravoxCore>(Sources(), std::move(backend));
        // The tests poll the capture by hand on the main thread.
        Core->Recorder().Capture().Timer().SetSynchronized(true);
        auto prompter = std::make_unique<avtest::TScriptedPrompter>(av::TMsgButton::Yes);
        Prompter = prompter.get();
        Core->Prompter().SetTarget(std::move(prompter));
        Core->SetExitHandler([](int code) { FAIL() << "the program would end with " << code; });
        QObject::connect(Core.get(), &av::TAuravoxCore::Closed, [this] { ++ClosedCount; });
    }

    // A file of the settings folder, written as the operator left it.
    void WriteIni(const QString& name, const QByteArray& data) {
        ASSERT_TRUE(TProgramFolders::WriteIni(Core->Settings(), name, data));
    }
    QByteArray ReadIni(const QString& name) {
        QFile file(Core->Settings().IniFolder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lets the event loop run for a while of real time.
    static void Spin(int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
    }
    static bool WaitFor(const std::function<bool()>& condition, int ms = 30000) {
        return avtest::PumpUntil(condition, ms);
    }

    void Launch(std::function<void()> started = {}) {
        Core->Launch(std::move(started));
        ASSERT_TRUE(WaitFor([this] { return Core->Started(); }));
    }

    // Seconds of sound while the clock runs; the core's 100 ms timer sees every second.
    void Record(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            Clock->AdvanceMs(1000);
            Backend->Produce(1000);
            Core->Recorder().Capture().Poll();
            Spin(150);
        }
    }

    QList<av::TEventLine> DayEvents() {
        return av::ReadEventLog(Core->EventLog().LogFileOf(Clock->Now())).Lines;
    }
    QList<av::TEventKind> DayKinds() {
        QList<av::TEventKind> kinds;
        for (const av::TEventLine& line : DayEvents())
            kinds.append(line.Kind);
        return kinds;
    }

    av::TSyntheticCaptureBackend* Backend = nullptr;
    avtest::TScriptedPrompter* Prompter = nullptr;
    std::unique_ptr<av::TAuravoxCore> Core;
    int ClosedCount = 0;
};
