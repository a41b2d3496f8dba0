/*
 * Works out the sample range to show, from the bit depth or a full 16-bit histogram of the frame,
 * then turns it into a table with a screen level for every sample value. That table then fills
 * 32-bit grey pixels one row at a time. StretchRangeOf, MakeStretchTable and StretchRowToPixels
 * are called in that order, and one table serves every row.
 */
#include "platform/capture/ScreenStretch.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double kMedianFraction = 0.5;
constexpr double kWhiteFraction = 0.999;

// The smallest value at or below which more than fraction of the samples lie, from a
// histogram of count samples.
uint32_t ValueAtFraction(const std::vector<uint32_t>& histogram, size_t count, double fraction) {
    // wanted is truncated; e.g. 10 samples at 0.5 give 5, so the value returned is the one at
    // which the sixth sample is counted.
    const size_t wanted = static_cast<size_t>(fraction * static_cast<double>(count));
    size_t below = 0;
    for (uint32_t value = 0; value < histogram.size(); ++value) {
        below += histogram[value];
        if (below > wanted) return value;
    }
    return static_cast<uint32_t>(histogram.size() - 1);
}

StretchRange LinearRange(int bitDepth) {
    const int bits = std::clamp(bitDepth, 1, 16);
    return {0, (1u << bits) - 1};
}

}  // namespace

StretchRange StretchRangeOf(const uint16_t* samples, size_t count, int bitDepth, ScreenStretchMode mode) {
    if (mode == ScreenStretchMode::kLinear || samples == nullptr || count == 0) return LinearRange(bitDepth);
    // One bin for every possible uint16_t value, so no sample can index past the end.
    std::vector<uint32_t> histogram(65536, 0);
    for (size_t i = 0; i < count; ++i) ++histogram[samples[i]];
    const uint32_t median = ValueAtFraction(histogram, count, kMedianFraction);
    const uint32_t white = ValueAtFraction(histogram, count, kWhiteFraction);
    // Also covers a frame whose top 0.1% sits at its median.
    if (white <= median) return LinearRange(bitDepth);
    return {median, white};
}

void MakeStretchTable(StretchRange range, StretchTable& table) {
    // At least 1, so the division below never divides by zero, even when black is not below white.
    const uint32_t span = std::max<uint32_t>(range.white - std::min(range.black, range.white), 1);
    for (uint32_t value = 0; value < table.size(); ++value) {
        if (value <= range.black) {
            table[value] = 0;
        } else if (value >= range.white) {
            table[value] = 255;
        } else {
            // Rounded to the nearest level.
            table[value] = static_cast<uint8_t>(((value - range.black) * 255u + span / 2) / span);
        }
    }
}

void StretchRowToPixels(const uint16_t* samples, int width, const StretchTable& table, uint8_t* pixels) {
    for (int x = 0; x < width; ++x) {
        const uint8_t level = table[samples[x]];
        pixels[4 * x + 0] = 0;
        pixels[4 * x + 1] = level;
        pixels[4 * x + 2] = level;
        pixels[4 * x + 3] = level;
    }
}
