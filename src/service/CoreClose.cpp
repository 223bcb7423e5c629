// The closing order of the recorder.
#include "service/AuravoxCore.h"

#include "app/RunMarker.h"
#include "app/RunningTime.h"
#include "language/Lang.h"
#include "service/EventPrompter.h"
#include "service/web/WebAccess.h"
#include "time/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace av {

void TAuravoxCore::RequestClose(TCloseCause cause) {
    if (cause == TCloseCause::Restart)
        FRestartRequested = true;
    if (FClosing) {
        // The first request is being carried out; a signal gets an answer where it came from.
        if (cause == TCloseCause::Signal)
            std::fprintf(stderr, "auravox: %s\n",
                         qUtf8Printable(LangText(QStringLiteral("CloseAlreadyRunning"))));
        return;
    }
    if (!FStarted) {
        // The options are not loaded yet: closing now would save defaults over them. The
        // request is carried out as soon as the start has ended.
        if (!FHeldClose || cause == TCloseCause::Signal)
            FHeldClose = cause;
        return;
    }
    RunClosingOrder(cause);
}

void TAuravoxCore::RunClosingOrder(TCloseCause cause) {
    if (FClosing)
        return;
    FClosing = true;
    FEventViewsActive = false;
    if (cause != TCloseCause::Operator) {
        // Nobody is asked while closing by a signal: a dialog could wait for ever on an
        // unattended machine. What would have been asked or shown becomes an event.
        FPrompter->SetOverride(
            std::make_unique<TEventPrompter>([this](TEventKind kind, const QString& text) {
                std::fprintf(stderr, "auravox: %s\n", qUtf8Printable(text));
                try {
                    WriteEvent(kind, text, false);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "auravox: %s\n", e.what());
                }
            }));
    }
    Q_EMIT ClosingStarted();
    SetTimersEnabled(false);
    FRecorder->StopRecording(true);
    // The last record has been handed over: encoders get a bounded time from here on.
    QElapsedTimer sinceHandOver;
    sinceHandOver.start();
    // Options that were never loaded hold defaults; writing them would wipe the operator's.
    if (FOptionsLoaded)
        SaveSettings();
    while (FFinishingCount.load() > 0) {
        // An encoder that hangs would hold the program for ever; its WAV is kept in the
        // recording folder and finished as a leftover at the next start.
        if (!FStopEncoders.load() && sinceHandOver.elapsed() >= FCloseEncoderWait.count())
            FStopEncoders.store(true);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(100);
    }
    try {
        // The running time on the steady clock: a clock set back (the end of summer time) must
        // not shorten it.
        const double ran = static_cast<double>(Clock().SteadyMs() - FProgramStartSteady) / MsPerDay;
        WriteEvent(TEventKind::ProgStop,
                   ProgramStopText(FProgramStartTime, FProgramStartTime + ran), false);
        RunMarker().End(FStopEncoders.load());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "auravox: %s\n", e.what());
    }
    FWeb->Stop();
    Q_EMIT Closed();
}

} // namespace av
