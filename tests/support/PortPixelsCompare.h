// Reading the pixels of a port (a window's or an offscreen buffer's) in tests, and
// comparing a rectangle of two ports.
#pragma once

#include <cstdint>

#include "platform/QuickDraw.h"

// The pixel at local (h, v) as 0x00RRGGBB.
inline uint32_t PortPixelAt(const GrafPort& port, int h, int v) {
    const PixMap& pm = port.pixMap;
    const uint8_t* p = pm.baseAddr + (v - pm.bounds.top) * pm.RowBytes() + (h - pm.bounds.left) * 4;
    return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Whether a and b hold the same pixels in box (local coordinates of both).
inline bool SamePortPixels(const GrafPort& a, const GrafPort& b, const Rect& box) {
    for (int v = box.top; v < box.bottom; ++v)
        for (int h = box.left; h < box.right; ++h)
            if (PortPixelAt(a, h, v) != PortPixelAt(b, h, v)) return false;
    return true;
}

// How many pixels of box differ from colour (0x00RRGGBB).
inline int CountPixelsOtherThan(const GrafPort& port, const Rect& box, uint32_t colour) {
    int count = 0;
    for (int v = box.top; v < box.bottom; ++v)
        for (int h = box.left; h < box.right; ++h) count += PortPixelAt(port, h, v) != colour;
    return count;
}
