// Drawing helpers of the toolbox's own widgets, on the current port.
#include "platform/ToolboxDrawing.h"

#include <algorithm>

#include "platform/GlyphCache.h"
#include "platform/Utf8.h"

// Adds up glyph advances one decoded character at a time; DecodeUtf8 moves i forward, so the loop
// always advances, and characters the cache has no glyph for add no width.
int ToolboxTextWidth(std::string_view text, int size, bool bold) {
    GlyphCache& cache = GlyphCache::Instance();
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        if (const Glyph* g = cache.Find(bold, size, DecodeUtf8(text, i))) width += g->advance;
    }
    return width;
}

// Both metrics come from the plain face whatever the caller draws with, so bold text is measured
// against plain ascent and descent.
int ToolboxTextAscent(int size) { return GlyphCache::Instance().Metrics(false, size).ascent; }
int ToolboxTextDescent(int size) { return GlyphCache::Instance().Metrics(false, size).descent; }

int CenteredBaseline(const Rect& r, int size) {
    const int ascent = ToolboxTextAscent(size);
    const int lineHeight = ascent + ToolboxTextDescent(size);
    // The spare height is split with the odd pixel going above the text. Example: height 20,
    // ascent 10, descent 3 gives line height 13, (20 - 13 + 1) / 2 = 4, baseline at top + 14.
    return r.top + (RectHeight(r) - lineHeight + 1) / 2 + ascent;
}

void FillRectWith(const Rect& r, const RGBColor& color) {
    RGBForeColor(&color);
    PenNormal();
    PaintRect(&r);
}

void FrameRectWith(const Rect& r, const RGBColor& color, int thickness) {
    RGBForeColor(&color);
    PenNormal();
    PenSize(thickness, thickness);
    FrameRect(&r);
    // Resets the pen so later drawing on this port is not left with the thick pen.
    PenNormal();
}

void FrameRoundedWith(const Rect& r, const RGBColor& color, int thickness) {
    // Too small to trim the corners, so it falls back to a square frame; with thickness 1 the
    // rectangle must be at least 4 by 4.
    if (RectWidth(r) < 2 * thickness + 2 || RectHeight(r) < 2 * thickness + 2) {
        FrameRectWith(r, color, thickness);
        return;
    }
    // Sides are painted rather than framed, so the four corner pixels stay unpainted; only one
    // pixel is cut however thick the frame is.
    RGBForeColor(&color);
    PenNormal();
    // The four sides, each one pixel short of the corner on both ends.
    const Rect top = MakeRect(r.left + 1, r.top, r.right - 1, r.top + thickness);
    const Rect bottom = MakeRect(r.left + 1, r.bottom - thickness, r.right - 1, r.bottom);
    const Rect left = MakeRect(r.left, r.top + 1, r.left + thickness, r.bottom - 1);
    const Rect right = MakeRect(r.right - thickness, r.top + 1, r.right, r.bottom - 1);
    PaintRect(&top);
    PaintRect(&bottom);
    PaintRect(&left);
    PaintRect(&right);
}

void LineWith(int h0, int v0, int h1, int v1, const RGBColor& color, int thickness) {
    RGBForeColor(&color);
    PenNormal();
    PenSize(thickness, thickness);
    MoveTo(h0, v0);
    LineTo(h1, v1);
    PenNormal();
}

void DrawTextWith(std::string_view text, int h, int v, const RGBColor& color, const Rect& clip, bool boldFace) {
    GrafPtr port = CurrentPort();
    if (port == nullptr) return;
    const Rect savedClip = port->clipRect;
    Rect cut;
    // An empty intersection draws nothing and leaves the port's clip untouched.
    if (!SectRect(&savedClip, &clip, &cut)) return;
    port->clipRect = cut;
    RGBForeColor(&color);
    // The size is always kToolboxTextSize, so ToolboxTextWidth matches this only when measured at
    // that size.
    TextSize(kToolboxTextSize);
    TextFace(boldFace ? bold : normal);
    MoveTo(h, v);
    DrawText(text);
    // Restores the caller's clip that was narrowed above.
    port->clipRect = savedClip;
}

void DrawCheckMarkIn(const Rect& box, const RGBColor& color) {
    // Short stroke down to the bottom point, long stroke up to the top right.
    const int left = box.left + 1;
    const int bottom = box.bottom - 3;
    // mid lies a third of the way across. Example: a 12-wide box at left 0 gives left 1 and mid 1
    // + 10 / 3 = 4, so the short stroke rises 3 pixels at 45 degrees.
    const int mid = left + (RectWidth(box) - 2) / 3;
    LineWith(left, bottom - (mid - left), mid, bottom, color, 2);
    LineWith(mid, bottom, box.right - 3, box.top + 1, color, 2);
}

void DrawDownTriangleIn(const Rect& box, const RGBColor& color) {
    RGBForeColor(&color);
    PenNormal();
    // Example: a box 12 wide gives 9; one 6 wide gives 6 | 1 = 7.
    const int width = std::min(9, RectWidth(box)) | 1;  // odd, so it has a middle column
    const int left = box.left + (RectWidth(box) - width) / 2;
    // Each row is one pixel narrower on each side than the one above, so width 9 gives 5 rows of
    // 9, 7, 5, 3 and 1 pixels.
    const int rows = (width + 1) / 2;
    const int top = box.top + (RectHeight(box) - rows) / 2;
    for (int i = 0; i < rows; ++i) {
        const Rect row = MakeRect(left + i, top + i, left + width - i, top + i + 1);
        PaintRect(&row);
    }
}
