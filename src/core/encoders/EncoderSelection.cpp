/*
 * Turns the encoder list into what EncoderBox and FormatBox show, and maps their indices back to
 * encoders and presets. Every lookup goes through TEncoderList::Items, so an index out of range
 * gives nullptr instead of an element.
 */
#include "encoders/EncoderSelection.h"

#include <algorithm>

namespace av {

TEncoderBoxFill EncoderBoxFill(const TEncoderList& list) {
    TEncoderBoxFill fill;
    for (const TEncoder& encoder : list)
        fill.Items.append(encoder.Description);
    fill.ItemIndex = fill.Items.isEmpty() ? -1 : 0;
    return fill;
}

TFormatBoxFill FormatBoxFill(const TEncoderList& list, int encoderIndex) {
    TFormatBoxFill fill;
    const TEncoder* encoder = list.Items(encoderIndex);
    if (encoder == nullptr || encoder->Formats.empty())
        return fill;
    for (const TEncoderFormat& format : encoder->Formats)
        fill.Items.append(format.Format);
    fill.ItemIndex = 0;
    // With 25 presets the box drops down 20 lines and scrolls; with 3 presets it drops down 3.
    fill.DropDownCount = std::min(static_cast<int>(fill.Items.size()), MaxFormatDropDownCount);
    return fill;
}

const TEncoder* SelectedEncoder(const TEncoderList& list, int encoderIndex) {
    return list.Items(encoderIndex);
}

const TEncoderFormat* SelectedFormat(const TEncoderList& list, int encoderIndex, int formatIndex) {
    const TEncoder* encoder = SelectedEncoder(list, encoderIndex);
    if (encoder == nullptr || formatIndex < 0 ||
        static_cast<std::size_t>(formatIndex) >= encoder->Formats.size())
        return nullptr;
    return &encoder->Formats[static_cast<std::size_t>(formatIndex)];
}

std::optional<std::pair<const TEncoder*, const TEncoderFormat*>>
FindEncoderPreset(const TEncoderList& encoders, const QString& name) {
    // The first match in list order wins, so a preset name used by two encoders always resolves to
    // the earlier encoder.
    for (const TEncoder& encoder : encoders) {
        for (const TEncoderFormat& format : encoder.Formats) {
            if (format.Format.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return std::make_pair(&encoder, &format);
        }
    }
    return std::nullopt;
}

} // namespace av
