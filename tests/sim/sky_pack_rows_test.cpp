// The sky's row packings: every path this processor runs gives the baseline path's
// bytes on the same random light rows (levels below 0, above 255 and at halves), at
// odd widths and offsets, and writes nothing past the row; the baseline's rounding
// and byte order pinned by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "sim/SkyPackRows.h"

namespace {

using skypack::PackPath;
using skypack::PackRowFunctions;

constexpr uint8_t kMarker = 0xC3;
constexpr int kSlack = 64;  // bytes after the row that must keep the marker

std::vector<float> RandomLevels(std::mt19937& random, int count) {
    std::uniform_real_distribution<float> level(-40.0f, 300.0f);
    std::uniform_int_distribution<int> half(-2, 258);
    std::vector<float> v(static_cast<size_t>(count));
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 5 == 0 ? static_cast<float>(half(random)) + 0.5f : level(random);
    return v;
}

// Runs each of the six packings of rows into a fresh marked buffer.
std::vector<std::vector<uint8_t>> PackAll(const PackRowFunctions& p, const std::vector<float> (&rows)[3], int width) {
    const float* r = rows[0].data();
    const float* g = rows[1].data();
    const float* b = rows[2].data();
    std::vector<std::vector<uint8_t>> outs(6, std::vector<uint8_t>(size_t(4 * width + kSlack), kMarker));
    p.colour(r, g, b, outs[0].data(), width);
    p.sample(r, g, outs[1].data(), width);
    p.mono(r, g, b, outs[2].data(), width);
    p.skyColour(1.25f, -3.5f, 17.0f, r, g, b, outs[3].data(), width);
    p.skySample(40.5f, r, -0.25f, b, outs[4].data(), width);
    p.skyMono(2.0f, 0.5f, 100.0f, r, g, b, outs[5].data(), width);
    return outs;
}

TEST(SkyPackRows, EveryPathGivesTheBaselineBytes) {
    std::mt19937 random(4242);
    for (PackPath path : {PackPath::kAvx2, PackPath::kAvx512}) {
        if (!skypack::PackPathAvailable(path)) continue;
        for (int width : {1, 2, 3, 7, 8, 15, 16, 17, 31, 33, 63, 64, 65, 127, 640, 1921}) {
            for (int offset : {0, 1, 3}) {
                std::vector<float> rows[3];
                for (auto& row : rows) row = RandomLevels(random, width + offset);
                std::vector<float> shifted[3];
                for (int c = 0; c < 3; ++c) shifted[c].assign(rows[c].begin() + offset, rows[c].end());
                const auto expected = PackAll(skypack::PackRowsFor(PackPath::kBaseline), shifted, width);
                const auto got = PackAll(skypack::PackRowsFor(path), shifted, width);
                for (int k = 0; k < 6; ++k) {
                    ASSERT_EQ(got[k], expected[k]) << "path " << static_cast<int>(path) << " packing " << k
                                                   << " width " << width << " offset " << offset;
                }
                for (const auto& out : expected) {
                    for (int i = 4 * width; i < 4 * width + kSlack; ++i) ASSERT_EQ(out[size_t(i)], kMarker);
                }
            }
        }
    }
}

TEST(SkyPackRows, BaselineRoundsClampsAndOrdersTheBytes) {
    const std::vector<float> r = {-7.0f, 0.49f, 254.5f, 300.0f};
    const std::vector<float> g = {1.5f, 2.5f, 127.4f, 255.0f};
    const std::vector<float> b = {0.0f, 10.0f, 3.0f, -0.6f};
    std::vector<uint8_t> out(16, kMarker);
    const PackRowFunctions& base = skypack::PackRowsFor(PackPath::kBaseline);
    base.colour(r.data(), g.data(), b.data(), out.data(), 4);
    const std::vector<uint8_t> colour = {0, 0, 2, 0, 0, 0, 3, 10, 0, 255, 127, 3, 0, 255, 255, 0};
    EXPECT_EQ(out, colour);
    base.sample(r.data(), g.data(), out.data(), 4);
    // Even columns from the first row, odd ones from the second, in all three bytes.
    const std::vector<uint8_t> sample = {0, 0, 0, 0, 0, 3, 3, 3, 0, 255, 255, 255, 0, 255, 255, 255};
    EXPECT_EQ(out, sample);
    base.skyMono(1.0f, 2.0f, 3.0f, r.data(), g.data(), b.data(), out.data(), 2);
    // ((1 - 7) + (2 + 1.5) + (3 + 0)) / 3 = 0.1667 -> 0; ((1.49) + (4.5) + (13)) / 3 = 6.33 -> 6.
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[5], 6);
    EXPECT_EQ(out[6], 6);
    EXPECT_EQ(out[4], 0);
}

}  // namespace
