// The screen stretch of deep camera frames: the range each choice gives for frames of
// known content, and the levels a range gives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/capture/ScreenStretch.h"

namespace {

struct RangeCase {
    const char* what;
    std::vector<uint16_t> samples;
    int bitDepth;
    ScreenStretchMode mode;
    StretchRange expected;
};

// 2000 samples: value v for the first `count` of them, then `rest`.
std::vector<uint16_t> Frame(size_t count, uint16_t v, uint16_t rest) {
    std::vector<uint16_t> s(2000, rest);
    std::fill(s.begin(), s.begin() + static_cast<long>(count), v);
    return s;
}

// 0, 1, 2, ... n-1.
std::vector<uint16_t> Ramp(size_t n) {
    std::vector<uint16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint16_t>(i);
    return s;
}

TEST(ScreenStretch, RangesForEachKindOfFrame) {
    const RangeCase cases[] = {
        {"linear 16-bit: the whole range", Ramp(2000), 16, ScreenStretchMode::kLinear, {0, 65535}},
        {"linear 12-bit", Ramp(2000), 12, ScreenStretchMode::kLinear, {0, 4095}},
        {"linear 8-bit", Ramp(2000), 8, ScreenStretchMode::kLinear, {0, 255}},
        // 0..9999: more than half lie at or below 5000, more than 99.9 % at or below 9990.
        {"auto: median to 99.9th percentile", Ramp(10000), 16, ScreenStretchMode::kAuto, {5000, 9990}},
        // Half the samples 100, half 140: the median and the 99.9th percentile are both
        // 140, nothing above the median to spread.
        {"auto, two levels: shown linearly", Frame(1000, 100, 140), 16, ScreenStretchMode::kAuto, {0, 65535}},
        {"auto, faint sky with a spread: its own range", Frame(1500, 100, 160), 16, ScreenStretchMode::kAuto,
         {100, 160}},
        {"auto, flat frame: shown linearly", Frame(2000, 700, 700), 16, ScreenStretchMode::kAuto, {0, 65535}},
        {"auto, all zero: shown linearly (black)", Frame(2000, 0, 0), 16, ScreenStretchMode::kAuto, {0, 65535}},
        {"auto, one bright pixel on black: shown linearly", Frame(1, 60000, 0), 16, ScreenStretchMode::kAuto,
         {0, 65535}},
        {"auto, empty frame", {}, 16, ScreenStretchMode::kAuto, {0, 65535}},
    };
    for (const RangeCase& c : cases) {
        EXPECT_EQ(StretchRangeOf(c.samples.data(), c.samples.size(), c.bitDepth, c.mode), c.expected) << c.what;
    }
}

TEST(ScreenStretch, AutoSpreadsAFaintNoisyFrameOverTheScreen) {
    // Sky at 1000 with noise up to 1300 and one star at 30000: the range is the sky's, so
    // the star alone does not squeeze the sky into black.
    std::vector<uint16_t> samples;
    for (int i = 0; i < 10000; ++i) samples.push_back(static_cast<uint16_t>(1000 + (i * 7919) % 301));
    samples[1234] = 30000;
    const StretchRange range = StretchRangeOf(samples.data(), samples.size(), 16, ScreenStretchMode::kAuto);
    EXPECT_GE(range.black, 1140u);
    EXPECT_LE(range.black, 1160u);
    EXPECT_GE(range.white, 1290u);
    EXPECT_LE(range.white, 1300u);
    const StretchRange linear = StretchRangeOf(samples.data(), samples.size(), 16, ScreenStretchMode::kLinear);
    auto table = std::make_unique<StretchTable>();
    MakeStretchTable(linear, *table);
    // Linearly the sky is nearly black: the reason for Auto.
    EXPECT_LE((*table)[1300], 5);
}

TEST(ScreenStretch, TheTableMapsTheRangeOntoTheLevels) {
    auto table = std::make_unique<StretchTable>();
    MakeStretchTable({1000, 2020}, *table);
    EXPECT_EQ((*table)[0], 0);
    EXPECT_EQ((*table)[1000], 0);
    EXPECT_EQ((*table)[1004], 1);
    EXPECT_EQ((*table)[1510], 128);
    EXPECT_EQ((*table)[2016], 254);
    EXPECT_EQ((*table)[2020], 255);
    EXPECT_EQ((*table)[65535], 255);
    for (size_t v = 1; v < table->size(); ++v) ASSERT_GE((*table)[v], (*table)[v - 1]) << v;
}

TEST(ScreenStretch, ARowGoesIntoEveryColourByteOfItsPixels) {
    auto table = std::make_unique<StretchTable>();
    MakeStretchTable({0, 255}, *table);
    const uint16_t samples[3] = {0, 77, 300};
    uint8_t pixels[4 * 3 + 4];
    std::fill(std::begin(pixels), std::end(pixels), 0xAB);
    StretchRowToPixels(samples, 3, *table, pixels);
    const uint8_t expected[] = {0, 0, 0, 0, 0, 77, 77, 77, 0, 255, 255, 255};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(pixels[i], expected[i]) << i;
    // Past the row: untouched.
    for (int i = 12; i < 16; ++i) EXPECT_EQ(pixels[i], 0xAB);
}

}  // namespace
