// The contrast ratio of two colours as the web's accessibility guidelines define it:
// (L1 + 0.05) / (L2 + 0.05) of their sRGB relative luminances, the lighter first; 1 for
// equal colours, 21 for white on black.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/MacTypes.h"

inline double LinearComponent(uint8_t level) {
    const double c = level / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double RelativeLuminance(uint8_t r, uint8_t g, uint8_t b) {
    return 0.2126 * LinearComponent(r) + 0.7152 * LinearComponent(g) + 0.0722 * LinearComponent(b);
}

inline double RelativeLuminance(const RGBColor& c) {
    return RelativeLuminance(uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8));
}

inline double ContrastRatio(double luminanceA, double luminanceB) {
    return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

inline double ContrastRatio(const RGBColor& a, const RGBColor& b) {
    return ContrastRatio(RelativeLuminance(a), RelativeLuminance(b));
}

// Of two pure reds given by their 8-bit levels.
inline double RedContrastRatio(uint8_t a, uint8_t b) {
    return ContrastRatio(RelativeLuminance(a, 0, 0), RelativeLuminance(b, 0, 0));
}
