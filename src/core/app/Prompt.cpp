/*
 * Maps dialog kinds and buttons to their message keys, which are the enumerator names spelled out.
 */
#include "app/Prompt.h"

namespace av {

QString MsgKindKey(TMsgKind kind) {
    switch (kind) {
    case TMsgKind::None:
        return QStringLiteral("None");
    case TMsgKind::Default:
        return QStringLiteral("Default");
    case TMsgKind::Warning:
        return QStringLiteral("Warning");
    case TMsgKind::Error:
        return QStringLiteral("Error");
    case TMsgKind::Information:
        return QStringLiteral("Information");
    case TMsgKind::CriticalError:
        return QStringLiteral("CriticalError");
    case TMsgKind::Question:
        return QStringLiteral("Question");
    }
    // Reached only for a value outside the enumerators, such as a cast integer, which falls back
    // to the Default key.
    return QStringLiteral("Default");
}

QString MsgButtonKey(TMsgButton button) {
    switch (button) {
    case TMsgButton::Ok:
        return QStringLiteral("Ok");
    case TMsgButton::Yes:
        return QStringLiteral("Yes");
    case TMsgButton::No:
        return QStringLiteral("No");
    case TMsgButton::Cancel:
        return QStringLiteral("Cancel");
    // NoButton, a combined flag value or any other value has no key and gives an empty string.
    case TMsgButton::NoButton:
        break;
    }
    return {};
}

} // namespace av
