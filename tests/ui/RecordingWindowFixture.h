#pragma once

#include "audio/capture/SyntheticCaptureBackend.h"
#include "support/ProgramFolders.h"
#include "support/TestSupport.h"
#include "time/Clock.h"
#include "ui/Auravox.h"

#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A launched main window with the shipped encoder list, a synthetic sine source driven by the
// test, a test clock at 13.12.2026 09:30:00, the Russian locale and a scripted prompter.
class TRecordingWindowTest : public ::testing::Test,
                             protected avtest::TProgramFolders,
                             protected avtest::TRussianTestClock {
protected:
    TRecordingWindowTest() : TRussianTestClock(av::EncodeDateTime(2026, 12, 13, 9, 30, 0)) {}

    void SetUp() override {
        ASSERT_TRUE(AddShippedEncoders());
        auto backend = std::make_unique<av::TSyntheticCaptureBackend>();
        backend->SetSine(440, 0.5);
        Backend = backend.get();
        Window = std::make_unique<av::TAuravox>(Sources(), std::move(backend));
        // The tests poll the capture by hand on the main thread; the timer's own deliveries go
        // there too, so every chunk arrives in one order.
        Window->Recorder().Capture().Timer().SetSynchronized(true);
        Window->SetPrompter(std::make_unique<avtest::TScriptedPrompter>());
        BeforeLaunch();
        Window->Launch();
        ASSERT_TRUE(WaitFor([this] { return Window->EventViewsActive(); }));
    }

    virtual void BeforeLaunch() {}

    bool WaitFor(const std::function<bool()>& condition, int ms = 30000) {
        return avtest::PumpUntil(condition, ms);
    }

    // Sound arrives in 100 ms chunks while the clock runs.
    void Record(int ms) {
        for (int t = 0; t < ms; t += 100) {
            Clock->AdvanceMs(100);
            Backend->Produce(100);
            Window->Recorder().Capture().Poll();
        }
    }

    av::TSyntheticCaptureBackend* Backend = nullptr;
    std::unique_ptr<av::TAuravox> Window;
};
