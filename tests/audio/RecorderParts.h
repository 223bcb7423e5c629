#pragma once

// What the audio tests make a recorder over: settings in a temporary folder, options, an event
// log that keeps the texts meant for a dialog, a scripted prompter, and the records it finishes.
#include "audio/capture/CaptureBackend.h"
#include "audio/recording/Recorder.h"
#include "eventlog/EventLog.h"
#include "options/Options.h"
#include "settings/CommonSettings.h"
#include "support/TestSupport.h"
#include "support/TestTone.h"
#include "time/Clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace avtest {

class TRecorderParts {
public:
    explicit TRecorderParts(av::TMsgButton answer = av::TMsgButton::Yes)
        : Settings(MakeSettings(Root)),
          Events(*Settings,
                 [this](av::TEventList list, const av::TEventLine& line) {
                     if (list != av::TEventList::Live || !line.ShowDialog)
                         return;
                     std::lock_guard lock(DialogLock);
                     Dialogs.append(line.Text);
                 }),
          Prompter(answer) {}

    // Makes the recorder again, over the backend (the system's sound server when none is
    // given), with hooks that keep every finished record and fail the test on a reported
    // error; more may add hooks or change these.
    void MakeRecorder(std::unique_ptr<av::TCaptureBackend> backend = nullptr,
                      const std::function<void(av::TRecorderHooks&)>& more = {}) {
        Recorder.reset();
        Recorder = std::make_unique<av::TRecorder>(*Settings, Options, Events, Prompter,
                                                   std::move(backend));
        av::TRecorderHooks hooks;
        hooks.Finish = [this](std::unique_ptr<av::TCurrentRecord> record) {
            Finished.push_back(std::move(record));
        };
        hooks.ReportError = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        if (more)
            more(hooks);
        Recorder->SetHooks(std::move(hooks));
    }

    // Chooses the source of the test server (scripts/test.sh starts it); false when the
    // recorder does not list it.
    [[nodiscard]] bool SelectTestSource() {
        for (int i = 0; i < Recorder->Capture().DeviceCount(); ++i)
            if (Recorder->Capture().GetDeviceName(i) == QLatin1String(TestSourceName)) {
                Options.SetDevList_ItemIndex(i);
                return true;
            }
        return false;
    }

    QList<av::TEventLine> DayEvents() const {
        return av::ReadEventLog(Events.LogFileOf(av::Clock().Now())).Lines;
    }

    QStringList EventTexts(av::TEventKind kind) const {
        return avtest::EventTexts(Events, av::Clock().Now(), kind);
    }

    // The texts of the events that were to be shown in a dialog.
    QStringList DialogTexts() {
        std::lock_guard lock(DialogLock);
        return Dialogs;
    }

    QStringList TempWavs() const {
        return QDir(Settings->RecordTempFolder()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    }

    // The sound of a WAV the recorder wrote, after its 46-byte header.
    static QByteArray WavData(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll().mid(46);
    }

    TTempFolder Root;
    std::unique_ptr<av::TSettings> Settings;
    av::TOptions Options;
    std::mutex DialogLock;
    QStringList Dialogs; // texts of events shown with a dialog
    av::TEventLog Events;
    TScriptedPrompter Prompter;
    std::vector<std::unique_ptr<av::TCurrentRecord>> Finished;
    std::unique_ptr<av::TRecorder> Recorder;
};

// A recorder run by the event loop as the program runs it: the capture's timer delivers the
// sound, and the recording timer ticks every 100 ms.
class TRecorderTicker {
public:
    explicit TRecorderTicker(av::TRecorder& recorder) : FRecorder(recorder) { FSinceTick.start(); }

    // Runs until done holds or the time is up; done's last answer.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
        return PumpUntil(
            [&] {
                if (FSinceTick.elapsed() >= 100) {
                    FSinceTick.restart();
                    FRecorder.RecTimerTick();
                }
                return done();
            },
            timeoutMs);
    }

private:
    av::TRecorder& FRecorder;
    QElapsedTimer FSinceTick;
};

} // namespace avtest
