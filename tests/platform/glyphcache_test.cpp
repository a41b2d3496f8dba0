// The glyph cache behind the text calls: one rendering per face, size and character,
// and no glyphs (but no crash) when a font file is missing.
#include <gtest/gtest.h>

#include <string>

#include "platform/GlyphCache.h"
#include "platform/ToolboxDrawing.h"

namespace {

int Occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// Text is UTF-8: a character of several bytes is measured (and drawn) as its one
// glyph, not as a glyph a byte; a byte that begins no character stands for itself.
TEST(GlyphCacheTest, Utf8TextIsMeasuredACharacterAGlyph) {
    GlyphCache& cache = GlyphCache::Instance();
    struct Case {
        std::string text;
        std::u32string characters;
    };
    const Case cases[] = {
        {"M\xC3\xB6\xC3\x9F" "b", U"M\u00F6\u00DFb"},
        {"\xE2\x82\xAC" "5", U"\u20AC5"},
        {"\xE6\x98\x9F", U"\u661F"},
        {"a\xE9z", U"a\u00E9z"},  // a lone Latin-1 byte
    };
    for (const Case& c : cases) {
        int expected = 0;
        for (char32_t ch : c.characters) expected += cache.Find(false, 12, ch)->advance;
        EXPECT_EQ(ToolboxTextWidth(c.text, 12), expected) << c.text;
    }
    EXPECT_NE(ToolboxTextWidth("\xC3\xB6", 12), cache.Find(false, 12, 0xC3)->advance + cache.Find(false, 12, 0xB6)->advance);
}

TEST(GlyphCacheTest, GlyphsAreKeptPerFaceSizeAndCharacter) {
    GlyphCache& cache = GlyphCache::Instance();
    const Glyph* a12 = cache.Find(false, 12, 'A');
    ASSERT_NE(a12, nullptr);
    EXPECT_EQ(cache.Find(false, 12, 'A'), a12);
    const Glyph* a13 = cache.Find(false, 13, 'A');
    const Glyph* boldA12 = cache.Find(true, 12, 'A');
    ASSERT_NE(a13, nullptr);
    ASSERT_NE(boldA12, nullptr);
    EXPECT_NE(a13, a12);
    EXPECT_NE(boldA12, a12);
    EXPECT_GT(a12->advance, 0);
    EXPECT_GT(a12->rows, 0);
    EXPECT_EQ(a12->coverage.size(), static_cast<size_t>(a12->width) * a12->rows);
    // A glyph looked up again after others were added is still the same one.
    EXPECT_EQ(cache.Find(false, 12, 'A'), a12);
}

TEST(GlyphCacheTest, MissingFontFilesGiveNoGlyphsAndAreReportedOnce) {
    testing::internal::CaptureStderr();
    {
        GlyphCache cache("/nonexistent/scopecam-regular.ttf", "/nonexistent/scopecam-bold.ttf");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cache.Find(false, 12, 'A'), nullptr);
            EXPECT_EQ(cache.Find(true, 9, 'x'), nullptr);
        }
        const FaceMetrics m = cache.Metrics(false, 12);
        EXPECT_EQ(m.ascent, 0);
        EXPECT_EQ(m.descent, 0);
        EXPECT_EQ(m.maxAdvance, 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(err, "scopecam-regular.ttf"), 1) << err;
    EXPECT_EQ(Occurrences(err, "scopecam-bold.ttf"), 1) << err;
}

}  // namespace
