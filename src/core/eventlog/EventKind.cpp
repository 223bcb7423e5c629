/*
 * Maps event kinds to their stored names and list colours through one table indexed by the enum's
 * code. The table's order must therefore follow the enum's values.
 */
#include "eventlog/EventKind.h"

#include <array>

namespace av {

namespace {

struct TKindInfo {
    const char* Name;
    unsigned Color;
};

constexpr std::array<TKindInfo, 10> Kinds = {{
    {"", 0},
    {"ProgStart", 0xEEEEFF},
    {"ProgStop", 0xEEEEFF},
    {"SignalOut", 0xFFFF55},
    {"SignalIn", 0xFFFF55},
    {"BlockStart", 0xFFEEEE},
    {"BlockStop", 0xEEEEEE},
    {"Error", 0xFF8888},
    {"FileDelete", 0xFFE1C8},
    {"Info", 0xFFFFFF},
}};

} // namespace

QString EventKindName(TEventKind kind) {
    const auto code = static_cast<std::size_t>(kind);
    // Codes outside the table, such as a cast from 12, give an empty name instead of reading past
    // the array.
    return code < Kinds.size() ? QString::fromLatin1(Kinds[code].Name) : QString();
}

TEventKind EventKindFromName(const QString& name) {
    for (std::size_t code = 0; code < Kinds.size(); ++code) {
        if (name.compare(QLatin1String(Kinds[code].Name), Qt::CaseInsensitive) == 0)
            return static_cast<TEventKind>(code);
    }
    return TEventKind::None;
}

unsigned EventKindColor(TEventKind kind) {
    const auto code = static_cast<std::size_t>(kind);
    return code < Kinds.size() ? Kinds[code].Color : 0;
}

} // namespace av
