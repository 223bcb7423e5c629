#pragma once

#include <array>
#include <optional>

namespace av {

// The sample rates of InFreqBox, in the order of its items.
inline constexpr std::array<int, 7> CaptureSampleRates = {16000, 22050, 32000, 44100,
                                                          48000, 64000, 96000};

// The rate of an InFreqBox index; none for an index outside the list (callers decide: the
// recorder refuses to start, the space figures assume 44100 Hz).
inline std::optional<int> CaptureSampleRateAt(int index) {
    if (index < 0 || index >= static_cast<int>(CaptureSampleRates.size()))
        return std::nullopt;
    return CaptureSampleRates[static_cast<std::size_t>(index)];
}

} // namespace av
