/*
 * Show writes the text through the writer it was given and returns SafeAnswer's pick at once,
 * without waiting on anyone.
 */
#include "service/EventPrompter.h"

#include "eventlog/EventLog.h"
#include "language/Lang.h"

namespace av {

TMsgButton TEventPrompter::SafeAnswer(TMsgButtons buttons) {
    for (const TMsgButton button : {TMsgButton::No, TMsgButton::Cancel, TMsgButton::Ok}) {
        if (buttons.testFlag(button))
            return button;
    }
    // Buttons offering none of No, Cancel or Ok, such as Yes alone, get NoButton.
    return TMsgButton::NoButton;
}

TMsgButton TEventPrompter::Show(const QString& text, TMsgKind kind, TMsgButtons buttons) {
    const TMsgButton answer = SafeAnswer(buttons);
    QString line = text;
    // Only a question or a Yes notes the answer given; Information becomes an Info event, every
    // other kind an Error event.
    if (kind == TMsgKind::Question || buttons.testFlag(TMsgButton::Yes))
        line += u' ' + LangFormat(QStringLiteral("AnsweredWithoutOperator"),
                                  {LangText(MsgButtonKey(answer))});
    FWrite(kind == TMsgKind::Information ? TEventKind::Info : TEventKind::Error, line);
    return answer;
}

} // namespace av
