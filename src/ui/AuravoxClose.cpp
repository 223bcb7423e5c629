// The closing order of the main window.
#include "ui/Auravox.h"

#include "app/RunMarker.h"
#include "app/RunningTime.h"
#include "language/Lang.h"
#include "time/Clock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace av {

void TAuravox::closeEvent(QCloseEvent* event) {
    if (FClosing) {
        event->accept();
        return;
    }
    if (FAskOnClose && Options().Check_AskOnExit_Checked() && IsRecording() &&
        !FPrompter->Ask(LangText(QStringLiteral("AskOnExit")))) {
        event->ignore();
        return;
    }
    RunClosingOrder();
    event->accept();
}

void TAuravox::CloseWithoutQuestion() {
    FAskOnClose = false;
    close();
    // A window hidden in the tray gets no close event from close(); run the order anyway.
    if (!FClosing)
        RunClosingOrder();
}

void TAuravox::RestartProgram() {
    FRestartRequested = true;
    close();
}

void TAuravox::RunClosingOrder() {
    FClosing = true;
    FEventViewsActive = false;
    FRecorder->StopRecording(true);
    // The last record has been handed over: encoders get a bounded time from here on.
    QElapsedTimer sinceHandOver;
    sinceHandOver.start();
    SetTimersEnabled(false);
    FPlayTimer->stop();
    SaveSettings();
    if (FFinishingCount.load() > 0) {
        hide();
        while (FFinishingCount.load() > 0) {
            // An encoder that hangs would hold the program for ever; its WAV is kept in the
            // recording folder and finished as a leftover at the next start.
            if (!FStopEncoders.load() && sinceHandOver.elapsed() >= FCloseEncoderWait.count())
                FStopEncoders.store(true);
            QApplication::processEvents(QEventLoop::AllEvents, 100);
            QThread::msleep(100);
        }
    }
    try {
        // The running time on the steady clock: a clock set back (the end of summer time) must
        // not shorten it.
        const double ran = static_cast<double>(Clock().SteadyMs() - FProgramStartSteady) / MsPerDay;
        WriteEvent(TEventKind::ProgStop,
                   ProgramStopText(FProgramStartTime, FProgramStartTime + ran), false);
        RunMarker().End();
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
    Q_EMIT Closed();
}

} // namespace av
