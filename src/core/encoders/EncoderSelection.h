#pragma once

#include "encoders/EncoderList.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace av {

// FormatBox never drops down more lines than this, however many presets an encoder has.
inline constexpr int MaxFormatDropDownCount = 20;

// What EncoderBox holds after loading: the descriptions in list order, the first selected
// (-1 when the list is empty).
struct TEncoderBoxFill {
    QStringList Items;
    int ItemIndex = -1;
};
TEncoderBoxFill EncoderBoxFill(const TEncoderList& list);

// What FormatBox is refilled with when the encoder selection changes (EncoderBoxChange): the
// selected encoder's preset names with the first selected, and the drop-down line count (at
// most 20). Without an encoder or presets the box is empty, ItemIndex is -1 and the drop-down
// count is left as it was (unset).
struct TFormatBoxFill {
    QStringList Items;
    int ItemIndex = -1;
    std::optional<int> DropDownCount;
};
TFormatBoxFill FormatBoxFill(const TEncoderList& list, int encoderIndex);

// The encoder at EncoderBox's index, or nullptr.
const TEncoder* SelectedEncoder(const TEncoderList& list, int encoderIndex);
// The preset at FormatBox's index of the selected encoder; nullptr without an encoder, without
// presets, or when the index is no valid position (a saved index the edited file lacks).
const TEncoderFormat* SelectedFormat(const TEncoderList& list, int encoderIndex, int formatIndex);

// The first encoder of the list with a preset ("Format") of that name, letter case and
// surrounding blanks ignored, and the preset; none when no encoder has it.
std::optional<std::pair<const TEncoder*, const TEncoderFormat*>>
FindEncoderPreset(const TEncoderList& encoders, const QString& name);

} // namespace av
