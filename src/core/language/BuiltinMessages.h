#pragma once

#include <span>

namespace av {

// One built-in message: its key and its Russian text (UTF-8). "%s" marks a placeholder.
struct TBuiltinMessage {
    const char* Key;
    const char* Text;
};

// The program's built-in message texts, used when no language file overrides them.
std::span<const TBuiltinMessage> BuiltinMessages();

} // namespace av
