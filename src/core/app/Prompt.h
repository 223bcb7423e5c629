#pragma once

#include <QFlags>
#include <QString>

#include <memory>

namespace av {

// Kinds of the program's message dialog; the name of a kind, looked up as a message key, is
// the dialog's caption.
enum class TMsgKind {
    None = 0,
    Default = 1,
    Warning = 2,
    Error = 3,
    Information = 4,
    CriticalError = 5,
    Question = 6,
};

enum class TMsgButton {
    NoButton = 0,
    Ok = 0x1,
    Yes = 0x2,
    No = 0x4,
    Cancel = 0x8,
};
Q_DECLARE_FLAGS(TMsgButtons, TMsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgButtons)

// The message key of a kind: "None", "Default", ... "Question".
QString MsgKindKey(TMsgKind kind);
// The message key of a button: "Ok", "Yes", "No", "Cancel".
QString MsgButtonKey(TMsgButton button);

// Puts a message or a question in front of the operator and returns the button pressed.
// The core asks through this; the window supplies the dialog.
class TPrompter {
public:
    virtual ~TPrompter() = default;
    virtual TMsgButton Show(const QString& text, TMsgKind kind, TMsgButtons buttons) = 0;

    // A question with Yes and No; true only on Yes.
    bool Ask(const QString& text) {
        return Show(text, TMsgKind::Question, TMsgButton::Yes | TMsgButton::No) == TMsgButton::Yes;
    }
};

// A prompter that others may keep a reference to while its answering part is replaced (the
// window's dialogs, or a test's scripted answers).
class TPrompterProxy : public TPrompter {
public:
    void SetTarget(std::unique_ptr<TPrompter> target) { FTarget = std::move(target); }
    // Answers in the target's place from now on, while the target is kept (closing by a signal
    // asks nobody, whoever would otherwise answer).
    void SetOverride(std::unique_ptr<TPrompter> answering) { FOverride = std::move(answering); }
    TMsgButton Show(const QString& text, TMsgKind kind, TMsgButtons buttons) override {
        if (FOverride)
            return FOverride->Show(text, kind, buttons);
        return FTarget ? FTarget->Show(text, kind, buttons) : TMsgButton::NoButton;
    }

private:
    std::unique_ptr<TPrompter> FTarget;
    std::unique_ptr<TPrompter> FOverride;
};

} // namespace av
