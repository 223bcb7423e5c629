#pragma once

#include "app/Prompt.h"

#include <functional>

namespace av {

enum class TEventKind;

// Answers for a recorder that nobody watches (a service, or a close by a signal): every message
// and question becomes an event instead of a dialog, and a question gets its safe answer, which
// leaves things as they are: No, Cancel or Ok, whichever the question offers first.
class TEventPrompter : public TPrompter {
public:
    // Writes one event; it must not raise.
    using TEventWriter = std::function<void(TEventKind kind, const QString& text)>;

    explicit TEventPrompter(TEventWriter write) : FWrite(std::move(write)) {}

    TMsgButton Show(const QString& text, TMsgKind kind, TMsgButtons buttons) override;

    // The answer given when nobody can be asked.
    static TMsgButton SafeAnswer(TMsgButtons buttons);

private:
    TEventWriter FWrite;
};

} // namespace av
