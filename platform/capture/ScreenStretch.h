// How deep camera samples (up to 16 bits) are shown on the 8-bit screen: a range of
// samples, black at its low end and white at its high end, set by the observer's
// choice of stretch.
//
// Linear shows the camera's whole range (0 to the largest value of its bit depth), as
// a webcam's frames are shown. Auto shows the frame's median as black and its 99.9th
// percentile as white, the way deep-sky capture programs show faint frames: the sky
// glow of a short exposure fills the screen's range instead of its bottom few levels.
// A frame with no spread above its median (flat, all zero, or a few bright pixels on
// an even ground) has nothing for Auto to spread, and is shown linearly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class ScreenStretchMode { kLinear, kAuto };

struct StretchRange {
    uint32_t black = 0;  // shown as 0
    uint32_t white = 255;  // shown as 255; always above black
    friend bool operator==(const StretchRange&, const StretchRange&) = default;
};

// The range for count samples of a camera of bitDepth bits (1..16).
StretchRange StretchRangeOf(const uint16_t* samples, size_t count, int bitDepth, ScreenStretchMode mode);

// The screen level of every sample value in the range, for StretchRowToPixels.
using StretchTable = std::array<uint8_t, 65536>;
void MakeStretchTable(StretchRange range, StretchTable& table);

// One row of samples into 32-bit pixels (unused, red, green, blue), the level in all
// three colour bytes, as a grey or raw-mosaic camera's frames carry it.
void StretchRowToPixels(const uint16_t* samples, int width, const StretchTable& table, uint8_t* pixels);
