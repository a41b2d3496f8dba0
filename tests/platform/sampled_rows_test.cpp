// Every nearest-pixel row sampling path this processor runs (AVX-512 permutes) gives
// the plain path's bytes: on rows of every width round the vector width, columns that
// shrink, stretch or jump about (taking the path's plain fallback), sources that end
// at the last column sampled (nothing past them may be read: the sanitizer build
// checks that), and nothing written past the row.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/SampledRows.h"

void PrintTo(const SampleRowPath& path, std::ostream* out) { *out << path.name; }

namespace {

std::vector<SampleRowPath> VectorPaths() {
    std::vector<SampleRowPath> paths = AvailableSampleRowPaths();
    paths.erase(paths.begin());  // the plain path itself
    return paths;
}

std::string PathName(const ::testing::TestParamInfo<SampleRowPath>& info) {
    std::string name;
    for (const char* c = info.param.name; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

// The columns a scaled copy of a source row of sourceWidth pixels onto width pixels
// samples (the source pixel under each destination pixel's centre), from first on.
std::vector<int> ScaledColumns(int width, int sourceWidth, int first) {
    std::vector<int> columns(static_cast<size_t>(width));
    for (int d = 0; d < width; ++d) columns[static_cast<size_t>(d)] = first + (2 * d + 1) * sourceWidth / (2 * width);
    return columns;
}

class SampledRowPaths : public ::testing::TestWithParam<SampleRowPath> {
protected:
    // The plain path and the one under test on the same source; the guard pixels
    // after the row must keep their bytes.
    void ExpectSameBytes(const std::vector<uint8_t>& source, const std::vector<int>& columns, const char* what) {
        const int width = static_cast<int>(columns.size());
        const int pixels = static_cast<int>(source.size() / 4);
        std::vector<uint8_t> plain(4 * (width + 3), 0xA5), tested(4 * (width + 3), 0xA5);
        SampleRowPlain(source.data(), pixels, columns.data(), width, plain.data());
        GetParam().sampleRow(source.data(), pixels, columns.data(), width, tested.data());
        EXPECT_EQ(plain, tested) << what << ", " << width << " pixels";
    }
};

TEST_P(SampledRowPaths, ScaledRowsOfEveryWidthGiveThePlainPathsBytes) {
    std::mt19937 random(41);
    for (int width = 0; width <= 70; ++width) {
        for (const int sourceWidth :
             {width + 1, 2 * width + 3, width / 2 + 1, 4 * width / 3 + 1, 4 * width, 4 * width + 5}) {
            // The source ends right after the last pixel sampled.
            const int first = width % 3 == 0 ? 0 : 1;
            std::vector<uint8_t> source(4 * static_cast<size_t>(first + sourceWidth));
            for (uint8_t& b : source) b = static_cast<uint8_t>(random());
            ExpectSameBytes(source, ScaledColumns(width, sourceWidth, first), "scaled");
        }
    }
}

// Columns that go back within a run of sixteen, and runs that reach just below and
// just past 32 and 64 pixels beyond their first column.
TEST_P(SampledRowPaths, RunsThatTurnBackOrReachTheEdgeOfThePermuteGiveThePlainPathsBytes) {
    std::mt19937 random(47);
    std::vector<uint8_t> source(4 * 126);
    for (uint8_t& b : source) b = static_cast<uint8_t>(random());
    std::vector<int> backwards(32);
    for (int x = 0; x < 32; ++x) backwards[static_cast<size_t>(x)] = 40 - x % 20;
    ExpectSameBytes(source, backwards, "turning back");
    for (int reach : {30, 31, 32, 33, 62, 63, 64, 65}) {
        std::vector<int> columns(16);
        for (int x = 0; x < 16; ++x) columns[static_cast<size_t>(x)] = 60 + x * reach / 15;
        ExpectSameBytes(source, columns, "reaching far");
    }
}

TEST_P(SampledRowPaths, ColumnsInAnyOrderGiveThePlainPathsBytes) {
    std::mt19937 random(43);
    std::vector<uint8_t> source(4 * 1000);
    for (uint8_t& b : source) b = static_cast<uint8_t>(random());
    for (int width : {1, 7, 8, 15, 16, 17, 33, 999}) {
        // Each run of sixteen jumps about over the whole source, beyond any permute.
        std::vector<int> columns(static_cast<size_t>(width));
        for (int& c : columns) c = static_cast<int>(random() % 1000);
        columns.back() = 999;  // the last pixel of the source
        ExpectSameBytes(source, columns, "jumping about");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPathOfThisProcessor, SampledRowPaths, ::testing::ValuesIn(VectorPaths()), PathName);

TEST(SampledRowPathChoice, TheFastestPathIsTheLastOneAndThePlainOneIsFirst) {
    const std::vector<SampleRowPath> paths = AvailableSampleRowPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().sampleRow, &SampleRowPlain);
    EXPECT_EQ(FastestSampleRow(), paths.back().sampleRow);
}

}  // namespace
