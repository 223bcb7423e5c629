/*
 * Runs the core with nobody watching: prompts become events, and each event the core writes is
 * also printed as one line on the given stream. The constructor sets the prompter, the due-start
 * rule and the reload watch before Start loads the chosen language and launches the core. The
 * notifier reports ready only once the launch's callback runs, after the start has ended. Its
 * status text is refreshed on every Tick and StateChanged from the core, and it is told of
 * stopping when closing begins.
 */
#include "service/HeadlessService.h"

#include "app/SystemdNotifier.h"
#include "language/Lang.h"
#include "language/LanguageFiles.h"
#include "service/EventPrompter.h"
#include "time/LocaleFormat.h"

#include <QFileInfo>

namespace av {

THeadlessService::THeadlessService(TAuravoxCore& core, std::FILE* eventStream, QObject* parent)
    : QObject(parent), FCore(core), FStream(eventStream), FNotifier(new TSystemdNotifier(this)) {
    // Nobody is there to ask: what would be asked or shown becomes an event (and a line).
    FCore.Prompter().SetTarget(
        std::make_unique<TEventPrompter>([this](TEventKind kind, const QString& text) {
            // When the event log cannot take the event, both the failure and the event itself are
            // printed as lines, with time 0 shown as "-".
            try {
                FCore.WriteEvent(kind, text, false);
            } catch (const std::exception& e) {
                WriteLine(TEventLine{TEventKind::Error, 0, QString::fromUtf8(e.what()), false});
                WriteLine(TEventLine{kind, 0, text, false});
            }
        }));
    FCore.SetStartWhenDue(true);
    FCore.WatchReloadSignal();
    connect(&FCore, &TAuravoxCore::EventWritten, this, &THeadlessService::WriteLine);
    connect(&FCore, &TAuravoxCore::Tick, this, [this] { FNotifier->SetStatus(StatusText()); });
    connect(&FCore, &TAuravoxCore::StateChanged, this,
            [this] { FNotifier->SetStatus(StatusText()); });
    connect(&FCore, &TAuravoxCore::ClosingStarted, this, [this] { FNotifier->NotifyStopping(); });
}

THeadlessService::~THeadlessService() = default;

void THeadlessService::Start() {
    LoadChosenLanguageMessages(FCore.Settings());
    FCore.Launch([this] {
        FNotifier->SetStatus(StatusText());
        FNotifier->NotifyReady();
    });
}

QString THeadlessService::EventLineText(const TEventLine& line) {
    QString text = line.Text;
    // "\r\n" is replaced first, so one Windows line end becomes one space, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    const QString when = line.Time > 0
                             ? FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), line.Time)
                             : QStringLiteral("-");
    const QString kind = EventKindName(line.Kind);
    return when + u' ' + (kind.isEmpty() ? QStringLiteral("Event") : kind) + QStringLiteral(": ") +
           text;
}

void THeadlessService::WriteLine(const TEventLine& line) {
    const QByteArray bytes = (EventLineText(line) + u'\n').toUtf8();
    // Flushed after each line, so every event reaches the stream as soon as it is written.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), FStream);
    std::fflush(FStream);
}

QString THeadlessService::StatusText() const {
    TRecorder& recorder = FCore.Recorder();
    // While recording, the status names the current WAV file; otherwise it reads Wait, plus the
    // next start when one is known.
    if (FCore.IsRecording() && recorder.CurrentRecord())
        return LangText(QStringLiteral("Record")) + QStringLiteral(": ") +
               QFileInfo(recorder.CurrentRecord()->WavFile).fileName();
    const QString next = recorder.NextStartText();
    return LangText(QStringLiteral("Wait")) +
           (next.isEmpty() ? QString() : QStringLiteral(", ") + next);
}

} // namespace av
