// Every level remap path this processor runs (SSE2, AVX2, AVX-512) gives the plain
// path's bytes: on random rows of every length round the vector widths, and on every
// pair of a component and a value, where each path's division by the value is checked
// against the plain path's exact integer arithmetic for several value tables.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "processing/LevelRemapRows.h"

namespace levels {
// Names a path in the test's messages.
void PrintTo(const RemapPath& path, std::ostream* out) { *out << path.name; }
}  // namespace levels

namespace {

using levels::LevelTable;

LevelTable RandomTable(std::mt19937& random) {
    LevelTable t;
    for (uint8_t& entry : t) entry = static_cast<uint8_t>(random());
    return t;
}

LevelTable IdentityTable() {
    LevelTable t;
    for (int i = 0; i < levels::kLevels; ++i) t[i] = static_cast<uint8_t>(i);
    return t;
}

// The plain path and path on copies of pixels; the index of the first byte that
// differs, or -1.
long FirstDifference(levels::RemapRowFunction path, const std::vector<uint8_t>& pixels, int offset, int count,
                     const levels::RemapTables& tables) {
    std::vector<uint8_t> plain = pixels, vector = pixels;
    levels::RemapRowPlain(plain.data() + 4 * offset, count, tables);
    path(vector.data() + 4 * offset, count, tables);
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != vector[i]) return static_cast<long>(i);
    return -1;
}

std::vector<levels::RemapPath> VectorPaths() {
    std::vector<levels::RemapPath> paths = levels::AvailableRemapPaths();
    paths.erase(paths.begin());  // the plain path itself
    return paths;
}

std::string PathName(const ::testing::TestParamInfo<levels::RemapPath>& info) {
    std::string name;
    for (const char* c = info.param.name; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

class LevelRemapPaths : public ::testing::TestWithParam<levels::RemapPath> {};

// Lengths below, at and past multiples of sixteen, up to past two steps of eight blocks
// of sixteen (so whole steps, single blocks and the last pixels all run), each length
// with and without the value step; rows starting at odd pixels; the bytes around the
// row must not change either.
TEST_P(LevelRemapPaths, RandomRowsGiveThePlainPathsBytes) {
    std::mt19937 random(23);
    constexpr int kLengths = 301;  // odd, so each length comes once with each value-step choice
    for (int trial = 0; trial < 2 * kLengths; ++trial) {
        const int count = trial % kLengths;
        const int offset = trial % 3;
        std::vector<uint8_t> pixels(4 * (count + offset + 2));
        for (uint8_t& b : pixels) b = static_cast<uint8_t>(random());
        const levels::ColourTables colour{RandomTable(random), RandomTable(random), RandomTable(random)};
        const LevelTable value = RandomTable(random);
        const bool remapValues = trial % 2 == 0;
        const levels::RemapTables tables = levels::BuildRemapTables(colour, remapValues ? &value : nullptr);
        EXPECT_EQ(FirstDifference(GetParam().remapRow, pixels, offset, count, tables), -1)
            << "trial " << trial << ", " << count << " pixels, value step " << remapValues;
    }
}

// Every component c at every value v (c <= v, both as the colour tables leave them)
// for every new value t, black among them: the division and the grey of black.
TEST_P(LevelRemapPaths, EveryComponentAtEveryValueToEveryNewValueGivesThePlainPathsBytes) {
    std::vector<uint8_t> pixels;
    for (int v = 0; v < levels::kLevels; ++v) {
        for (int c = 0; c <= v; ++c) {
            // Red at the value, green the component, blue between them; the unused byte
            // carries a mark that must stay.
            pixels.insert(pixels.end(),
                          {0x5A, static_cast<uint8_t>(v), static_cast<uint8_t>(c), static_cast<uint8_t>((c + v) / 2)});
        }
    }
    const int count = static_cast<int>(pixels.size() / 4);
    const levels::ColourTables identity{IdentityTable(), IdentityTable(), IdentityTable()};
    for (int t = 0; t < levels::kLevels; ++t) {
        LevelTable everyValueToT;
        everyValueToT.fill(static_cast<uint8_t>(t));
        const levels::RemapTables tables = levels::BuildRemapTables(identity, &everyValueToT);
        EXPECT_EQ(FirstDifference(GetParam().remapRow, pixels, 0, count, tables), -1) << "every value to " << t;
    }
    std::mt19937 random(7);
    const LevelTable shuffled = RandomTable(random);
    EXPECT_EQ(FirstDifference(GetParam().remapRow, pixels, 0, count, levels::BuildRemapTables(identity, &shuffled)),
              -1);
}

INSTANTIATE_TEST_SUITE_P(EveryPathOfThisProcessor, LevelRemapPaths, ::testing::ValuesIn(VectorPaths()), PathName);

// The SSE2 path runs on every x86-64 processor, so at least it is always compared.
TEST(LevelRemapPathChoice, SseIsAlwaysThereAndTheFastestPathIsTheLastOne) {
    const std::vector<levels::RemapPath> paths = levels::AvailableRemapPaths();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths.front().remapRow, &levels::RemapRowPlain);
    EXPECT_EQ(paths[1].remapRow, &levels::RemapRowSse2);
    EXPECT_EQ(levels::FastestRemapRow(), paths.back().remapRow);
    EXPECT_EQ(levels::VectorRemapAvailable(), paths.back().remapRow == &levels::RemapRowVector);
}

}  // namespace
