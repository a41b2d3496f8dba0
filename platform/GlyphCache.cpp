// FreeType behind the text calls. Glyphs are hinted so that their advances are whole
// pixels: a string is exactly as wide as the sum of its advances.
#include "platform/GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Beyond this many glyphs the cache starts again; the program draws a few sizes of
// a few dozen characters, far below it.
constexpr size_t kMaxCachedGlyphs = 4096;

// 26.6 fixed point is in 64ths of a pixel. WholePixelsUp rounds up: 640 gives 10, 641 gives 11.
// WholePixelsRounded rounds to nearest: 671 gives 10, 672 gives 11.
int WholePixelsUp(long fixed26_6) { return static_cast<int>((fixed26_6 + 63) >> 6); }
int WholePixelsRounded(long fixed26_6) { return static_cast<int>((fixed26_6 + 32) >> 6); }

// Bold sits in bit 48, the size's low 16 bits in bits 32..47, and the character in the low 32
// bits.
uint64_t GlyphKey(bool bold, int size, char32_t c) {
    return (uint64_t(bold) << 48) | (uint64_t(size & 0xFFFF) << 32) | uint64_t(c);
}

}  // namespace

GlyphCache& GlyphCache::Instance() {
    // A function-local static: built on the first call, destroyed at program exit.
    static GlyphCache cache(SCOPECAM_FONT_REGULAR, SCOPECAM_FONT_BOLD);
    return cache;
}

GlyphCache::GlyphCache(const char* regularPath, const char* boldPath) {
    // With no library, both faces stay null, so Find returns null and Metrics returns zeros.
    if (FT_Init_FreeType(&library_) != 0) {
        std::fprintf(stderr, "scopecam: FreeType could not start; text is not drawn\n");
        library_ = nullptr;
        return;
    }
    const char* const paths[2] = {regularPath, boldPath};
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(library_, paths[i], 0, &faces_[i]) != 0) {
            std::fprintf(stderr, "scopecam: cannot open the font %s; its text is not drawn\n", paths[i]);
            faces_[i] = nullptr;
        }
    }
}

GlyphCache::~GlyphCache() {
    for (FT_Face face : faces_) {
        if (face != nullptr) FT_Done_Face(face);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

FT_Face GlyphCache::FaceAtSize(bool bold, int size) {
    FT_Face face = faces_[bold ? 1 : 0];
    if (face == nullptr) return nullptr;
    // The face is resized only when the size changes; faceSizes_ starts at 0, so the first use
    // always sets it. A failed resize leaves the recorded size as it was.
    int& current = faceSizes_[bold ? 1 : 0];
    if (current != size) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return nullptr;
        current = size;
    }
    return face;
}

Glyph GlyphCache::Render(FT_Face face, char32_t c) {
    Glyph glyph;
    // Anti-aliased rendering with the font's hinting; a character the font lacks
    // becomes its missing-glyph box.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return glyph;
    const FT_GlyphSlot slot = face->glyph;
    glyph.advance = WholePixelsRounded(slot->advance.x);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A bitmap that is not 8-bit grey keeps its advance and offsets but gets no coverage, so it
    // draws nothing.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
    // Copied row by row because a FreeType row is pitch bytes apart, which need not equal width;
    // coverage is packed at width bytes per row.
    for (int y = 0; y < glyph.rows; ++y) {
        std::memcpy(glyph.coverage.data() + static_cast<size_t>(y) * glyph.width,
                    bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, static_cast<size_t>(glyph.width));
    }
    return glyph;
}

const Glyph* GlyphCache::Find(bool bold, int size, char32_t c) {
    const uint64_t key = GlyphKey(bold, size, c);
    // A hit returns without touching the face, so the face's set size may differ from size.
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    FT_Face face = FaceAtSize(bold, size);
    if (face == nullptr) return nullptr;
    // The whole cache is dropped when full, so a pointer from an earlier Find stays valid only
    // until a Find that finds the cache full.
    if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
    return &glyphs_.emplace(key, Render(face, c)).first->second;
}

FaceMetrics GlyphCache::Metrics(bool bold, int size) {
    FaceMetrics m;
    FT_Face face = FaceAtSize(bold, size);
    if (face == nullptr) return m;
    const FT_Size_Metrics& sm = face->size->metrics;
    m.ascent = WholePixelsUp(sm.ascender);
    m.descent = WholePixelsUp(-sm.descender);
    m.maxAdvance = WholePixelsUp(sm.max_advance);
    // Leading is the line height left over after ascent and descent, never below 0.
    m.leading = std::max(0, WholePixelsUp(sm.height) - m.ascent - m.descent);
    return m;
}
