// The vector paths of the de-Bayering passes (SSE2, and AVX2 and AVX-512 where this
// processor has them) against the plain one, on raw pixel memory of many sizes, with
// and without padding at the ends of the rows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "processing/DebayerSites.h"
#include "tests/support/BayerMosaic.h"

namespace {

constexpr uint8_t kPadding = 0xCD;

struct Raw {
    int width;
    int height;
    int rowBytes;
    std::vector<uint8_t> bytes;

    Raw(int w, int h, int padBytes) : width(w), height(h), rowBytes(4 * w + padBytes), bytes(size_t(rowBytes) * h) {}
    uint8_t* Row(int y) { return bytes.data() + size_t(y) * rowBytes; }
    // Pixels black, padding marked.
    void Clear() {
        for (int y = 0; y < height; ++y) {
            std::fill(Row(y), Row(y) + 4 * width, 0);
            std::fill(Row(y) + 4 * width, Row(y) + rowBytes, kPadding);
        }
    }
    bool PaddingIntact() {
        for (int y = 0; y < height; ++y) {
            for (int i = 4 * width; i < rowBytes; ++i) {
                if (Row(y)[i] != kPadding) return false;
            }
        }
        return true;
    }
    bool SamePixels(Raw& other) {
        for (int y = 0; y < height; ++y) {
            if (!std::equal(Row(y), Row(y) + 4 * width, other.Row(y))) return false;
        }
        return true;
    }
};

void FillRandom(Raw& raw, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    raw.Clear();
    for (int y = 0; y < raw.height; ++y) {
        for (int i = 0; i < 4 * raw.width; ++i) raw.Row(y)[i] = uint8_t(byte(random));
    }
}

void DebayerRaw(Raw& in, Raw& out, BayerColor pattern, DebayerAlg algorithm, PixelPath path) {
    out.Clear();
    Debayerize(in.bytes.data(), out.bytes.data(), in.width, in.height, in.rowBytes, in.rowBytes - 4 * in.width, pattern,
               algorithm, path);
}

struct Size {
    int width;
    int height;
};

const char* NameOf(PixelPath path) {
    switch (path) {
        case PixelPath::kPlain:
            return "plain";
        case PixelPath::kVector:
            return "SSE2";
        case PixelPath::kAvx2:
            return "AVX2";
        case PixelPath::kAvx512:
            return "AVX-512";
    }
    return "?";
}
constexpr Size kSizes[] = {{6, 6}, {17, 9}, {37, 25}, {40, 30}, {64, 48}, {130, 20}, {99, 14}};

class DebayerVectorPaths : public ::testing::TestWithParam<PixelPath> {
protected:
    void SetUp() override {
        if (!PixelPathAvailable(GetParam())) GTEST_SKIP() << NameOf(GetParam()) << " not on this processor";
    }
};

TEST_P(DebayerVectorPaths, MatchPlainPathByteForByte) {
    std::mt19937 random(12345);
    for (Size size : kSizes) {
        for (int padBytes : {0, 16, 52}) {
            Raw in(size.width, size.height, padBytes);
            Raw plain(size.width, size.height, padBytes);
            Raw vector(size.width, size.height, padBytes);
            FillRandom(in, random);
            for (BayerColor pattern : kAllPatterns) {
                for (DebayerAlg algorithm : kAllAlgorithms) {
                    DebayerRaw(in, plain, pattern, algorithm, PixelPath::kPlain);
                    DebayerRaw(in, vector, pattern, algorithm, GetParam());
                    ASSERT_TRUE(vector.SamePixels(plain)) << size.width << "x" << size.height << " pad " << padBytes
                                                          << " pattern " << pattern << " algorithm " << algorithm;
                    ASSERT_TRUE(vector.PaddingIntact());
                    ASSERT_TRUE(plain.PaddingIntact());
                }
            }
        }
    }
}

// Frames of the camera's widths and one or two pixels either side of a block of 16,
// 32 or 64 (and of two), where the wide paths change from whole blocks to a partial
// last block, with the sample range's extremes (0 and 255 next to each other, which drives
// the Laplacian corrections past 0..255 before the clamp).
TEST_P(DebayerVectorPaths, MatchPlainPathAtBlockEdgesAndExtremeSamples) {
    std::mt19937 random(777);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int width : {30, 31, 32, 33, 34, 47, 48, 63, 64, 65, 66, 95, 97, 127, 128, 129, 640}) {
        for (int height : {4, 5, 8}) {
            Raw in(width, height, width % 2 == 0 ? 0 : 12);
            Raw plain(width, height, in.rowBytes - 4 * width);
            Raw vector(width, height, in.rowBytes - 4 * width);
            FillRandom(in, random);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) in.Row(y)[4 * x + 2] = coin(random) != 0 ? 255 : 0;
            }
            for (BayerColor pattern : kAllPatterns) {
                for (DebayerAlg algorithm : {kBilinear, kLaplacianSecondOrder}) {
                    DebayerRaw(in, plain, pattern, algorithm, PixelPath::kPlain);
                    DebayerRaw(in, vector, pattern, algorithm, GetParam());
                    ASSERT_TRUE(vector.SamePixels(plain))
                        << width << "x" << height << " pattern " << pattern << " algorithm " << algorithm;
                    ASSERT_TRUE(vector.PaddingIntact());
                }
            }
        }
    }
}

// The fastest path, the one the program uses, is one this processor runs, and the
// wide ones are picked when present.
TEST(DebayerPaths, BestPathIsTheWidestAvailable) {
    const PixelPath best = BestPixelPath();
    EXPECT_TRUE(PixelPathAvailable(best));
    EXPECT_TRUE(PixelPathAvailable(PixelPath::kPlain));
    if (PixelPathAvailable(PixelPath::kAvx512)) {
        EXPECT_EQ(best, PixelPath::kAvx512);
    } else if (PixelPathAvailable(PixelPath::kAvx2)) {
        EXPECT_EQ(best, PixelPath::kAvx2);
    }
}

// The whole-row vector path writes each pixel once, with wide stores: it must write
// exactly the bytes the passes write and leave every other byte as it was, here
// random rather than black, on frames down to a pixel and widths around a block.
TEST_P(DebayerVectorPaths, LeaveTheSameBytesUnwrittenAsThePlainPath) {
    std::mt19937 random(2024);
    std::vector<Size> sizes;
    for (int width : {1, 2, 3, 4, 5, 7, 15, 16, 17, 18, 31, 32, 33, 47}) {
        for (int height : {1, 2, 3, 4, 5, 6, 11}) sizes.push_back({width, height});
    }
    for (Size size : sizes) {
        for (int padBytes : {0, 4, 20}) {
            Raw in(size.width, size.height, padBytes);
            Raw start(size.width, size.height, padBytes);
            FillRandom(in, random);
            FillRandom(start, random);
            for (BayerColor pattern : kAllPatterns) {
                for (DebayerAlg algorithm : kAllAlgorithms) {
                    Raw plain = start;
                    Raw vector = start;
                    Debayerize(in.bytes.data(), plain.bytes.data(), size.width, size.height, in.rowBytes, padBytes,
                               pattern, algorithm, PixelPath::kPlain);
                    Debayerize(in.bytes.data(), vector.bytes.data(), size.width, size.height, in.rowBytes, padBytes,
                               pattern, algorithm, GetParam());
                    ASSERT_TRUE(vector.SamePixels(plain)) << size.width << "x" << size.height << " pad " << padBytes
                                                          << " pattern " << pattern << " algorithm " << algorithm;
                    ASSERT_TRUE(vector.PaddingIntact());
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVectorPath, DebayerVectorPaths,
                         ::testing::Values(PixelPath::kVector, PixelPath::kAvx2, PixelPath::kAvx512),
                         [](const ::testing::TestParamInfo<PixelPath>& info) {
                             return std::string(info.param == PixelPath::kVector  ? "Sse2"
                                                : info.param == PixelPath::kAvx2 ? "Avx2"
                                                                                  : "Avx512");
                         });

// Rows further apart give the same pixels as tightly packed rows.
TEST(DebayerPaths, RowStrideDoesNotChangeTheResult) {
    std::mt19937 random(99);
    Raw packedIn(64, 40, 0);
    FillRandom(packedIn, random);
    Raw paddedIn(64, 40, 100);
    paddedIn.Clear();
    for (int y = 0; y < 40; ++y) std::copy(packedIn.Row(y), packedIn.Row(y) + 4 * 64, paddedIn.Row(y));
    for (DebayerAlg algorithm : kAllAlgorithms) {
        Raw packedOut(64, 40, 0);
        Raw paddedOut(64, 40, 100);
        DebayerRaw(packedIn, packedOut, kGBRG, algorithm, BestPixelPath());
        DebayerRaw(paddedIn, paddedOut, kGBRG, algorithm, BestPixelPath());
        EXPECT_TRUE(paddedOut.SamePixels(packedOut)) << algorithm;
        EXPECT_TRUE(paddedOut.PaddingIntact()) << algorithm;
    }
}

}  // namespace
