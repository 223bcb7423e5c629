#pragma once

#include "ui/widgets/LedMeterScale.h"

class QFont;
class QImage;

namespace av {

// Draws the level meter over the whole image (the image's size is the meter's): black ground,
// one or two bars of segments, peak-hold segments, ticks and dB labels in the given font.
void PaintLedMeter(QImage& image, const TLedLook& look, const QFont& font);

} // namespace av
