// Scaled copies between pixel maps: exact same-size copies, shrinking and stretching
// into sub-rectangles (nearest pixel to each destination pixel's centre), colouring by
// the current port's colours, clipping, overlapping copies and masked copies.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/QuickDraw.h"
#include "tests/support/TestPort.h"
#include "tests/support/ToolboxFixture.h"

namespace {

// A colour of its own for every pixel of a small source, never black or white.
Rgb Unique(int h, int v) {
    // Each component is cast to uint8_t, so it is kept modulo 256. For example, Unique(2, 1) is
    // {46, 47, 18}: 20 + 26, 30 + 17 and 14 + 3 + 1.
    return Rgb{static_cast<uint8_t>(20 + 13 * h), static_cast<uint8_t>(30 + 17 * v), static_cast<uint8_t>(7 * h + 3 * v + 1)};
}

// Gives each pixel of the top-left width x height area its Unique colour, so a copied pixel shows
// which source position it came from.
void FillUnique(TestPort& port, int width, int height) {
    for (int v = 0; v < height; ++v) {
        for (int h = 0; h < width; ++h) port.Set(h, v, Unique(h, v));
    }
}

// The expected colour wherever no copy reached, because the tests expect untouched pixels of a
// freshly made TestPort to read as white.
const Rgb kWhite{255, 255, 255};

// Checks every pixel of a width x height port: expected(h, v) gives the colour.
void ExpectPixels(const TestPort& port, int width, int height, const std::function<Rgb(int, int)>& expected) {
    for (int v = 0; v < height; ++v) {
        for (int h = 0; h < width; ++h) {
            const Rgb want = expected(h, v);
            const Rgb got = port.At(h, v);
            // Components are streamed as int because a uint8_t would print as a character.
            EXPECT_EQ(got, want) << "pixel " << h << "," << v << " is " << int(got.r) << "," << int(got.g) << ","
                                 << int(got.b) << " not " << int(want.r) << "," << int(want.g) << "," << int(want.b);
        }
    }
    // Every call also checks the port's row padding, so each test that uses this also fails on a
    // write past the right edge of a row.
    EXPECT_TRUE(port.PaddingIntact());
}

// Half-open like the rectangles: left and top are inside, right and bottom are not. For example,
// with MakeRect(1, 1, 8, 6) the pixel (8, 3) is outside.
bool Inside(int h, int v, const Rect& r) { return h >= r.left && h < r.right && v >= r.top && v < r.bottom; }

// Adds nothing to ToolboxTest; it only groups the CopyBits tests.
class CopyBitsTest : public ToolboxTest {};

TEST_F(CopyBitsTest, SameSizeCopyIsExactIntoPaddedRowsOfOddWidth) {
    TestPort src(7, 5);
    FillUnique(src, 7, 5);
    TestPort dst(9, 7);
    dst.MakeCurrent();
    const Rect from = MakeRect(0, 0, 7, 5);
    // The destination is shifted by one pixel each way, so pixel (h, v) should hold Unique(h - 1,
    // v - 1), and the white border around it shows nothing was written outside.
    const Rect to = MakeRect(1, 1, 8, 6);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, ditherCopy, nullptr);
    ExpectPixels(dst, 9, 7, [&](int h, int v) { return Inside(h, v, to) ? Unique(h - 1, v - 1) : kWhite; });
    // The source's padding is checked too, so reading it must leave its padding bytes as they
    // were.
    EXPECT_TRUE(src.PaddingIntact());
}

TEST_F(CopyBitsTest, SameSizeCopyOfASubRectangle) {
    TestPort src(8, 8);
    FillUnique(src, 8, 8);
    TestPort dst(6, 6);
    dst.MakeCurrent();
    const Rect from = MakeRect(2, 1, 5, 4);
    // Both rectangles are 3 x 3 and the destination sits one pixel right of and below the source,
    // so destination (3, 2) takes source (2, 1).
    const Rect to = MakeRect(3, 2, 6, 5);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, srcCopy, nullptr);
    ExpectPixels(dst, 6, 6, [&](int h, int v) { return Inside(h, v, to) ? Unique(h - 1, v - 1) : kWhite; });
}

// Frames of several megabytes are copied past the caches; the bytes, the pixels left
// of and right of the rectangle, and the row padding must come out as for any copy,
// wherever the destination's rows start against the 16-byte blocks.
TEST_F(CopyBitsTest, LargeSameSizeCopiesAreExactWhereverTheRowsStart) {
    struct Case {
        int dstLeft;  // 4 pixels: the rows start on a block; 5: 4 bytes past one
        int columns;  // 1031 leaves a tail of 12 bytes
    };
    // These three cases put the destination's first pixel at each offset listed in the field
    // comments, with both whole and partial tails.
    for (const Case c : {Case{4, 1032}, Case{5, 1031}, Case{6, 1029}}) {
        SCOPED_TRACE(testing::Message() << "left " << c.dstLeft << ", " << c.columns << " columns");
        const int rows = 1029;
        // Nine spare columns and one spare row leave source pixels around the rectangle, which
        // must not be copied.
        TestPort src(c.columns + 9, rows + 1);
        FillUnique(src, c.columns + 9, rows + 1);
        // The destination is 12 columns wider than the copy, so at least six columns to the right
        // of the rectangle must stay white.
        TestPort dst(c.columns + 12, rows + 3);
        dst.MakeCurrent();
        const Rect from = MakeRect(3, 1, 3 + c.columns, 1 + rows);
        const Rect to = MakeRect(c.dstLeft, 2, c.dstLeft + c.columns, 2 + rows);
        // Guards the size: the smallest case is 4 x 1029 x 1029 = 4,235,364, which is just over 4
        // << 20 = 4,194,304.
        ASSERT_GE(4u * c.columns * rows, 4u << 20);
        CopyBits(src.pixMap(), dst.pixMap(), &from, &to, srcCopy, nullptr);
        ExpectPixels(dst, c.columns + 12, rows + 3, [&](int h, int v) {
            // The source rectangle starts at (3, 1) and the destination at (dstLeft, 2), so
            // destination (dstLeft, 2) maps back to source (3, 1).
            return Inside(h, v, to) ? Unique(h - c.dstLeft + 3, v - 1) : kWhite;
        });
    }
}

TEST_F(CopyBitsTest, ShrinkIntoASubRectangleKeepsEachBlock) {
    // 2 x 2 blocks of one colour each: halving must give the block colours.
    TestPort src(8, 8);
    for (int v = 0; v < 8; ++v) {
        // Every 2 x 2 block has one colour, Unique(h / 2, v / 2), so whichever pixel of a block
        // the shrink picks, the result is that block's colour.
        for (int h = 0; h < 8; ++h) src.Set(h, v, Unique(h / 2, v / 2));
    }
    TestPort dst(16, 16);
    dst.MakeCurrent();
    const Rect from = MakeRect(0, 0, 8, 8);
    const Rect to = MakeRect(5, 3, 9, 7);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, ditherCopy, nullptr);
    // The 8 x 8 source is halved into the 4 x 4 rectangle at (5, 3), so destination (5, 3) gets
    // block (0, 0) and (8, 6) gets block (3, 3).
    ExpectPixels(dst, 16, 16, [&](int h, int v) { return Inside(h, v, to) ? Unique(h - 5, v - 3) : kWhite; });
}

TEST_F(CopyBitsTest, StretchIntoASubRectangleRepeatsEachPixel) {
    TestPort src(4, 4);
    FillUnique(src, 4, 4);
    TestPort dst(12, 12);
    dst.MakeCurrent();
    const Rect from = MakeRect(0, 0, 4, 4);
    const Rect to = MakeRect(2, 1, 10, 9);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, ditherCopy, nullptr);
    ExpectPixels(dst, 12, 12,
                 [&](int h, int v) { return Inside(h, v, to) ? Unique((h - 2) / 2, (v - 1) / 2) : kWhite; });
}

TEST_F(CopyBitsTest, UnevenScalingSamplesThePixelUnderEachCentre) {
    TestPort src(5, 3);
    FillUnique(src, 5, 3);
    TestPort dst(5, 5);
    dst.MakeCurrent();
    // Three columns onto five: a a b c c. Five rows... three source rows onto five.
    const Rect narrow = MakeRect(0, 0, 3, 3);
    const Rect wide = MakeRect(0, 0, 5, 5);
    CopyBits(src.pixMap(), dst.pixMap(), &narrow, &wide, ditherCopy, nullptr);
    // Destination pixel d has its centre at d + 0.5, which lands on source (d + 0.5) * 3 / 5. That
    // gives 0.3, 0.9, 1.5, 2.1 and 2.7, which round down to 0, 0, 1, 2 and 2.
    const int pick[5] = {0, 0, 1, 2, 2};
    ExpectPixels(dst, 5, 5, [&](int h, int v) { return Unique(pick[h], pick[v]); });
    // Five columns onto three: the first, the middle and the last.
    TestPort small(3, 1);
    small.MakeCurrent();
    const Rect five = MakeRect(0, 0, 5, 1);
    const Rect three = MakeRect(0, 0, 3, 1);
    CopyBits(src.pixMap(), small.pixMap(), &five, &three, ditherCopy, nullptr);
    // Here the centre lands on (d + 0.5) * 5 / 3, which is 0.83, 2.5 and 4.17. So the sampled
    // columns are 0, 2 and 4, that is 2h.
    ExpectPixels(small, 3, 1, [&](int h, int) { return Unique(2 * h, 0); });
}

TEST_F(CopyBitsTest, WhiteForegroundOnBlackBackgroundDrawsTheNegative) {
    TestPort src(4, 3);
    FillUnique(src, 4, 3);
    TestPort dst(8, 6);
    dst.MakeCurrent();
    ForeColor(whiteColor);
    BackColor(blackColor);
    const Rect from = MakeRect(0, 0, 4, 3);
    const Rect to = MakeRect(0, 0, 8, 6);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, ditherCopy, nullptr);
    ExpectPixels(dst, 8, 6, [&](int h, int v) {
        const Rgb s = Unique(h / 2, v / 2);
        // With the foreground all ones and the background all zeros, the mix keeps only ~src, and
        // for a byte that equals 255 minus the value. The doubling is checked as well.
        return Rgb{uint8_t(255 - s.r), uint8_t(255 - s.g), uint8_t(255 - s.b)};
    });
}

// An odd row of five pixels, placed one pixel in, so the last pixel of each row must be inverted
// and the pixels beside the row must stay white.
TEST_F(CopyBitsTest, SameSizeNegativeOfOddWidthCoversEveryPixelOfTheRow) {
    TestPort src(5, 3);
    FillUnique(src, 5, 3);
    TestPort dst(7, 3);
    dst.MakeCurrent();
    ForeColor(whiteColor);
    BackColor(blackColor);
    const Rect from = MakeRect(0, 0, 5, 3);
    const Rect to = MakeRect(1, 0, 6, 3);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, ditherCopy, nullptr);
    ExpectPixels(dst, 7, 3, [&](int h, int v) {
        if (!Inside(h, v, to)) return kWhite;
        const Rgb s = Unique(h - 1, v);
        return Rgb{uint8_t(255 - s.r), uint8_t(255 - s.g), uint8_t(255 - s.b)};
    });
}

TEST_F(CopyBitsTest, OtherColoursMixForegroundAndBackgroundBitByBit) {
    TestPort src(1, 1);
    src.Set(0, 0, Rgb{0x0F, 0xF0, 0x55});
    TestPort dst(1, 1);
    dst.MakeCurrent();
    ForeColor(redColor);
    const RGBColor back{0x4000, 0x8000, 0xC000};
    RGBBackColor(&back);
    const Rect r = MakeRect(0, 0, 1, 1);
    // The expected value works out with the foreground as 0xFF, 0, 0 and the background's high
    // bytes 0x40, 0x80, 0xC0. Red: (0xF0 & 0xFF) | (0x0F & 0x40) = 0xF0. Green: (0x0F & 0) | (0xF0
    // & 0x80) = 0x80. Blue: (0xAA & 0) | (0x55 & 0xC0) = 0x40.
    CopyBits(src.pixMap(), dst.pixMap(), &r, &r, ditherCopy, nullptr);
    // Each component: (~src & fg) | (src & bg).
    EXPECT_EQ(dst.At(0, 0), (Rgb{0xF0, 0x80, 0x40}));
}

TEST_F(CopyBitsTest, CopyIntoTheCurrentPortIsClippedToItsClipRectangle) {
    TestPort src(8, 8);
    src.Fill(Rgb{0, 0, 0});
    TestPort dst(8, 8);
    dst.MakeCurrent();
    const Rect clip = MakeRect(2, 3, 6, 5);
    ClipRect(&clip);
    const Rect all = MakeRect(0, 0, 8, 8);
    CopyBits(src.pixMap(), dst.pixMap(), &all, &all, ditherCopy, nullptr);
    // The clip rectangle covers columns 2 to 5 of rows 3 and 4, so only those eight pixels take
    // the black source.
    EXPECT_EQ(dst.Grid(), Rows({"........",
                                "........",
                                "........",
                                "..####..",
                                "..####..",
                                "........",
                                "........",
                                "........"}));
}

TEST_F(CopyBitsTest, CopyIntoAnotherPortLeavesTheCurrentPortAsItWas) {
    TestPort src(8, 8);
    FillUnique(src, 8, 8);
    TestPort current(8, 8);
    TestPort dst(8, 8);
    current.MakeCurrent();
    const Rect clip = MakeRect(0, 0, 1, 1);
    ClipRect(&clip);  // the current port's clip does not limit a copy elsewhere
    const Rect all = MakeRect(0, 0, 8, 8);
    // The destination is given by its port rather than by the current one, so the current port's 1
    // x 1 clip must not limit the copy.
    CopyBits(src.pixMap(), GetPortBitMapForCopyBits(dst.port()), &all, &all, ditherCopy, nullptr);
    ExpectPixels(dst, 8, 8, [](int h, int v) { return Unique(h, v); });
    ExpectPixels(current, 8, 8, [](int, int) { return kWhite; });
    GrafPtr now = nullptr;
    GetPort(&now);
    // The copy must also leave the current port set as it was.
    EXPECT_EQ(now, current.port());
}

TEST_F(CopyBitsTest, DestinationPartlyOutsideShowsTheMatchingPart) {
    TestPort src(8, 8);
    FillUnique(src, 8, 8);
    TestPort dst(8, 8);
    dst.MakeCurrent();
    const Rect from = MakeRect(0, 0, 8, 8);
    const Rect to = MakeRect(-2, -3, 6, 5);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, ditherCopy, nullptr);
    // The rectangles are the same size and the destination is offset by (-2, -3), so destination
    // (0, 0) shows source (2, 3), and the source pixels that land outside are dropped.
    ExpectPixels(dst, 8, 8, [&](int h, int v) { return Inside(h, v, to) ? Unique(h + 2, v + 3) : kWhite; });
}

TEST_F(CopyBitsTest, ShrunkDestinationPartlyOutsideKeepsItsScale) {
    TestPort src(8, 8);
    for (int v = 0; v < 8; ++v) {
        for (int h = 0; h < 8; ++h) src.Set(h, v, Unique(h / 2, v / 2));
    }
    TestPort dst(4, 4);
    dst.MakeCurrent();
    const Rect from = MakeRect(0, 0, 8, 8);
    const Rect to = MakeRect(-1, -2, 3, 2);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, ditherCopy, nullptr);
    // The halving is worked out over the whole 4 x 4 rectangle, not just its visible part. So
    // destination (0, 0) shows block (1, 2), not block (0, 0).
    ExpectPixels(dst, 4, 4, [&](int h, int v) { return Inside(h, v, to) ? Unique(h + 1, v + 2) : kWhite; });
}

TEST_F(CopyBitsTest, SourcePartsOutsideTheSourceAreNotCopied) {
    TestPort src(8, 8);
    FillUnique(src, 8, 8);
    TestPort dst(8, 8);
    dst.MakeCurrent();
    const Rect from = MakeRect(-2, 1, 6, 9);
    const Rect to = MakeRect(0, 0, 8, 8);
    CopyBits(src.pixMap(), dst.pixMap(), &from, &to, ditherCopy, nullptr);
    // The source rectangle reaches two columns left of the map and one row below it. Those parts
    // stay white: destination columns 0 and 1 and row 7. Destination (2, 0) shows source (0, 1).
    ExpectPixels(dst, 8, 8, [](int h, int v) { return h >= 2 && v < 7 ? Unique(h - 2, v + 1) : kWhite; });
}

TEST_F(CopyBitsTest, OverlappingCopyWithinOnePixelMap) {
    TestPort port(8, 8);
    FillUnique(port, 8, 8);
    port.MakeCurrent();
    const Rect from = MakeRect(0, 0, 7, 7);
    const Rect to = MakeRect(1, 1, 8, 8);
    CopyBits(port.pixMap(), port.pixMap(), &from, &to, ditherCopy, nullptr);
    // The expected result is that of a copy from the untouched map, so each pixel must be read
    // before the copy writes over it. Row 0 and column 0 keep their own colours.
    ExpectPixels(port, 8, 8, [](int h, int v) { return h >= 1 && v >= 1 ? Unique(h - 1, v - 1) : Unique(h, v); });
    // Scaled within the same map: the top-left quarter stretched over everything.
    FillUnique(port, 8, 8);
    const Rect quarter = MakeRect(0, 0, 4, 4);
    const Rect all = MakeRect(0, 0, 8, 8);
    // The destination covers the source quarter itself, so the expected Unique(h / 2, v / 2) holds
    // only if the original values are the ones read.
    CopyBits(port.pixMap(), port.pixMap(), &quarter, &all, ditherCopy, nullptr);
    ExpectPixels(port, 8, 8, [](int h, int v) { return Unique(h / 2, v / 2); });
}

TEST_F(CopyBitsTest, OneBitSourcesCopyAsBlackAndWhite) {
    TestPort bits(8, 2, 1);
    // Sets the bit in row 0 for even columns and in row 1 for odd ones. Set bits must come out
    // black ('#') and clear bits white.
    for (int h = 0; h < 8; ++h) bits.SetBit(h, h % 2, true);
    TestPort dst(8, 2);
    dst.MakeCurrent();
    const Rect r = MakeRect(0, 0, 8, 2);
    CopyBits(bits.pixMap(), dst.pixMap(), &r, &r, ditherCopy, nullptr);
    EXPECT_EQ(dst.Grid(), Rows({"#.#.#.#.",
                                ".#.#.#.#"}));
    // Into a 1-bit map: dark pixels set their bit.
    TestPort colours(4, 1);
    colours.Set(0, 0, Rgb{0, 0, 0});
    colours.Set(1, 0, Rgb{200, 0, 0});
    colours.Set(2, 0, Rgb{255, 255, 0});
    // Of these four, only black and the dark red are expected to set their bit; yellow and light
    // grey stay clear.
    colours.Set(3, 0, Rgb{200, 200, 200});
    TestPort mask(4, 1, 1);
    mask.MakeCurrent();
    const Rect four = MakeRect(0, 0, 4, 1);
    CopyBits(colours.pixMap(), mask.pixMap(), &four, &four, ditherCopy, nullptr);
    EXPECT_EQ(mask.Grid(), "##..\n");
    // The padding of the one-bit map is checked too.
    EXPECT_TRUE(mask.PaddingIntact());
}

TEST_F(CopyBitsTest, CopyMarksTheDestinationPortDirty) {
    TestPort src(2, 2);
    TestPort dst(2, 2);
    dst.MakeCurrent();
    // Cleared first, so only the copy can set the flag.
    dst.port()->dirty = false;
    const Rect r = MakeRect(0, 0, 2, 2);
    CopyBits(src.pixMap(), dst.pixMap(), &r, &r, ditherCopy, nullptr);
    EXPECT_TRUE(dst.port()->dirty);
}

TEST_F(CopyBitsTest, EmptyRectanglesCopyNothing) {
    TestPort src(4, 4);
    src.Fill(Rgb{0, 0, 0});
    TestPort dst(4, 4);
    dst.MakeCurrent();
    const Rect all = MakeRect(0, 0, 4, 4);
    const Rect empty = MakeRect(2, 2, 2, 4);
    // The first rectangle has no width because left equals right; this one has right below left
    // and bottom above top.
    const Rect inverted = MakeRect(3, 3, 1, 1);
    CopyBits(src.pixMap(), dst.pixMap(), &empty, &all, ditherCopy, nullptr);
    CopyBits(src.pixMap(), dst.pixMap(), &all, &empty, ditherCopy, nullptr);
    CopyBits(src.pixMap(), dst.pixMap(), &inverted, &all, ditherCopy, nullptr);
    CopyBits(src.pixMap(), dst.pixMap(), &all, &inverted, ditherCopy, nullptr);
    // The source is black, so any pixel that was copied would show here.
    ExpectPixels(dst, 4, 4, [](int, int) { return kWhite; });
}

// Groups the CopyMask tests. The argument order is source, mask, destination, then source, mask
// and destination rectangles.
class CopyMaskTest : public ToolboxTest {};

TEST_F(CopyMaskTest, CopiesOnlyWhereTheMaskBitIsSet) {
    TestPort src(4, 4);
    FillUnique(src, 4, 4);
    TestPort mask(4, 4, 1);
    const bool shape[4][4] = {{0, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 1, 0}, {1, 0, 0, 1}};
    for (int v = 0; v < 4; ++v) {
        for (int h = 0; h < 4; ++h) mask.SetBit(h, v, shape[v][h]);
    }
    TestPort dst(6, 6);
    // Filled red so that pixels the mask leaves out can be told from both copied and white ones.
    dst.Fill(Rgb{255, 0, 0});
    dst.MakeCurrent();
    const Rect r = MakeRect(0, 0, 4, 4);
    const Rect to = MakeRect(1, 2, 5, 6);
    CopyMask(src.pixMap(), mask.pixMap(), dst.pixMap(), &r, &r, &to);
    ExpectPixels(dst, 6, 6, [&](int h, int v) {
        // The && tests Inside first, so shape is never indexed outside the 4 x 4 destination. The
        // mask is read at [v - 2][h - 1], the same offset as the pixels.
        return Inside(h, v, to) && shape[v - 2][h - 1] ? Unique(h - 1, v - 2) : Rgb{255, 0, 0};
    });
}

TEST_F(CopyMaskTest, MaskIsScaledLikeTheSource) {
    TestPort src(4, 4);
    FillUnique(src, 4, 4);
    TestPort mask(2, 2, 1);
    mask.SetBit(0, 0, true);
    mask.SetBit(1, 1, true);
    TestPort dst(8, 8);
    dst.MakeCurrent();
    const Rect from = MakeRect(0, 0, 4, 4);
    const Rect maskRect = MakeRect(0, 0, 2, 2);
    const Rect to = MakeRect(0, 0, 8, 8);
    CopyMask(src.pixMap(), mask.pixMap(), dst.pixMap(), &from, &maskRect, &to);
    // Each mask bit covers a 4 x 4 destination quarter and each source pixel a 2 x 2 block. Only
    // the top-left and bottom-right quarters are set, so destination (5, 6) uses mask bit (1, 1)
    // and shows Unique(2, 3).
    ExpectPixels(dst, 8, 8, [](int h, int v) { return (h < 4) == (v < 4) ? Unique(h / 2, v / 2) : kWhite; });
}

TEST_F(CopyMaskTest, BlackImageTakesTheForegroundColour) {
    // A thumb drawn black, copied through its mask while the port draws in red.
    TestPort image(3, 2);
    image.Fill(Rgb{0, 0, 0});
    TestPort mask(3, 2, 1);
    mask.SetBit(1, 0, true);
    mask.SetBit(0, 1, true);
    mask.SetBit(1, 1, true);
    mask.SetBit(2, 1, true);
    TestPort dst(3, 2);
    dst.Fill(Rgb{0, 0, 0});
    dst.MakeCurrent();
    ForeColor(redColor);
    const Rect r = MakeRect(0, 0, 3, 2);
    CopyMask(image.pixMap(), mask.pixMap(), dst.pixMap(), &r, &r, &r);
    // A black source mixed with a red foreground comes out red where the mask bit is set. The
    // other pixels keep the destination's black.
    EXPECT_EQ(dst.Grid(), Rows({"#R#",
                                "RRR"}));
}

TEST_F(CopyMaskTest, MaskedCopyIsClippedToTheCurrentPort) {
    TestPort src(4, 4);
    src.Fill(Rgb{0, 0, 0});
    TestPort mask(4, 4, 1);
    for (int v = 0; v < 4; ++v) {
        for (int h = 0; h < 4; ++h) mask.SetBit(h, v, true);
    }
    TestPort dst(4, 4);
    dst.MakeCurrent();
    const Rect clip = MakeRect(1, 1, 3, 4);
    ClipRect(&clip);
    const Rect r = MakeRect(0, 0, 4, 4);
    CopyMask(src.pixMap(), mask.pixMap(), dst.pixMap(), &r, &r, &r);
    // The clip covers columns 1 and 2 of rows 1 to 3, so the full mask still copies only those six
    // pixels.
    EXPECT_EQ(dst.Grid(), Rows({"....",
                                ".##.",
                                ".##.",
                                ".##."}));
}

}  // namespace
