#include "service/web/RunCounters.h"

#include "language/Lang.h"

namespace av {

namespace {

// Whether the text was made from the message: the message's words up to its first
// placeholder begin it (in the language the message is shown in now).
bool MadeFrom(const QString& text, const char* key) {
    const QString head = LangText(QString::fromLatin1(key)).section(QStringLiteral("%s"), 0, 0);
    return !head.isEmpty() && text.startsWith(head);
}

} // namespace

void TRunCounters::CountEvent(const TEventLine& line) {
    if (line.Kind == TEventKind::SignalOut) {
        ++FSignalLosses;
        return;
    }
    if (line.Kind != TEventKind::Error && line.Kind != TEventKind::Info)
        return;
    if (MadeFrom(line.Text, "EncoderFailed") || MadeFrom(line.Text, "EncoderNotFound"))
        ++FEncoderFailures;
    else if (MadeFrom(line.Text, "CaptureOverrun"))
        ++FCaptureOverruns;
    else if (MadeFrom(line.Text, "CaptureLost"))
        ++FCaptureLosses;
}

void TRunCounters::CountStoredRecord(double seconds, TDateTime stop) {
    ++FRecordsStored;
    FRecordedSeconds += seconds > 0 ? seconds : 0;
    FLastStored = stop;
}

void TRecentEvents::Add(const TEventLine& line) {
    if (FLines.size() >= Capacity)
        FLines.removeFirst();
    FLines.append(line);
}

} // namespace av
