#include "processing/LevelPass.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <immintrin.h>

#include <algorithm>

#include "image/GWorldWrapper.h"
#include "platform/SampledRows.h"
#include "processing/FramePixels.h"
#include "processing/ImageProcs.h"

static_assert(std::endian::native == std::endian::little,
              "the pixel words below put byte 0 of a pixel in the low bits");

namespace {

// The source line a scaled copy samples for destination line d of length dstLength
// from a source line of length srcLength: the one under the destination pixel's centre.
int SampledLine(int d, int dstLength, int srcLength) {
    return static_cast<int>((2 * int64_t(d) + 1) * srcLength / (2 * int64_t(dstLength)));
}

std::vector<int> SampledLines(int dstLength, int srcLength) {
    std::vector<int> lines(static_cast<size_t>(dstLength));
    for (int d = 0; d < dstLength; ++d) lines[static_cast<size_t>(d)] = SampledLine(d, dstLength, srcLength);
    return lines;
}

// The channel images' pixels and the frame lines they sample.
struct ChannelSampling {
    FramePixels red, green, blue;
    std::vector<int> columns;
    std::vector<int> rows;
};

FramePixels PixelsOf(GWorldWrapper& frame) {
    const Rect r = frame.GetDim();
    return FramePixels{reinterpret_cast<uint8_t*>(GetPixBaseAddr(GetGWorldPixMap(frame.GetGWorldPtr()))),
                       frame.GetSrcRowBytes(), r.right, r.bottom};
}

// One pixel word into its three channel words, each the grey of one component with
// the unused byte kept.
inline void SpreadPixel(uint32_t word, uint8_t* red, uint8_t* green, uint8_t* blue) {
    constexpr uint32_t kSpread = 0x01010100u;  // a byte into bytes 1..3
    const uint32_t unused = word & 0xFFu;
    const uint32_t r = unused | ((word >> 8) & 0xFFu) * kSpread;
    const uint32_t g = unused | ((word >> 16) & 0xFFu) * kSpread;
    const uint32_t b = unused | (word >> 24) * kSpread;
    std::memcpy(red, &r, 4);
    std::memcpy(green, &g, 4);
    std::memcpy(blue, &b, 4);
}

// count sampled pixel words into their channel words, a pixel at a time.
void SpreadPixels(const uint8_t* sampled, int count, uint8_t* red, uint8_t* green, uint8_t* blue) {
    for (int x = 0; x < count; ++x) {
        uint32_t word;
        std::memcpy(&word, sampled + 4 * x, 4);
        SpreadPixel(word, red + 4 * x, green + 4 * x, blue + 4 * x);
    }
}

#define SCOPECAM_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define SCOPECAM_AVX2 __attribute__((target("avx2")))

bool VbmiAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return available;
}

// The byte permute that makes sixteen pixel words the grey of the component in byte
// `component` (1 red, 2 green, 3 blue), each keeping its unused byte 0.
constexpr std::array<uint8_t, 64> SpreadIndices(int component) {
    std::array<uint8_t, 64> indices{};
    for (int word = 0; word < 64; word += 4) {
        indices[static_cast<size_t>(word)] = static_cast<uint8_t>(word);
        for (int byte = 1; byte < 4; ++byte)
            indices[static_cast<size_t>(word + byte)] = static_cast<uint8_t>(word + component);
    }
    return indices;
}

alignas(64) constexpr std::array<uint8_t, 64> kRedSpread = SpreadIndices(1);
alignas(64) constexpr std::array<uint8_t, 64> kGreenSpread = SpreadIndices(2);
alignas(64) constexpr std::array<uint8_t, 64> kBlueSpread = SpreadIndices(3);

// The byte shuffle of the same within each 16 bytes (four pixel words): AVX2's byte
// shuffle does not cross its 128-bit halves, and a pixel's bytes never do.
constexpr std::array<uint8_t, 16> LaneSpreadIndices(int component) {
    std::array<uint8_t, 16> indices{};
    const std::array<uint8_t, 64> whole = SpreadIndices(component);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = whole[i];
    return indices;
}

alignas(16) constexpr std::array<uint8_t, 16> kRedLaneSpread = LaneSpreadIndices(1);
alignas(16) constexpr std::array<uint8_t, 16> kGreenLaneSpread = LaneSpreadIndices(2);
alignas(16) constexpr std::array<uint8_t, 16> kBlueLaneSpread = LaneSpreadIndices(3);

// The whole blocks of count sampled pixels spread into their channel words; returns
// how many pixels that was (the rest go a pixel at a time).
using SpreadBlocksFunction = int (*)(const uint8_t* sampled, int count, uint8_t* red, uint8_t* green,
                                     uint8_t* blue);

// GCC 12's AVX-512 intrinsics start from an undefined register, which its own
// uninitialised-use check takes for a read of an unset variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixteen pixels at a time, by three byte permutes.
SCOPECAM_VBMI int SpreadBlocksVbmi(const uint8_t* sampled, int count, uint8_t* red, uint8_t* green, uint8_t* blue) {
    const __m512i redSpread = _mm512_load_si512(kRedSpread.data());
    const __m512i greenSpread = _mm512_load_si512(kGreenSpread.data());
    const __m512i blueSpread = _mm512_load_si512(kBlueSpread.data());
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m512i pixels = _mm512_load_si512(sampled + 4 * x);
        _mm512_storeu_si512(red + 4 * x, _mm512_permutexvar_epi8(redSpread, pixels));
        _mm512_storeu_si512(green + 4 * x, _mm512_permutexvar_epi8(greenSpread, pixels));
        _mm512_storeu_si512(blue + 4 * x, _mm512_permutexvar_epi8(blueSpread, pixels));
    }
    return x;
}

#pragma GCC diagnostic pop

// Sixteen bytes in both halves of a 256-bit register.
SCOPECAM_AVX2 inline __m256i BothHalves(const std::array<uint8_t, 16>& bytes) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data())));
}

// Eight pixels at a time, by three byte shuffles.
SCOPECAM_AVX2 int SpreadBlocksAvx2(const uint8_t* sampled, int count, uint8_t* red, uint8_t* green, uint8_t* blue) {
    const __m256i redSpread = BothHalves(kRedLaneSpread);
    const __m256i greenSpread = BothHalves(kGreenLaneSpread);
    const __m256i blueSpread = BothHalves(kBlueLaneSpread);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i pixels = _mm256_load_si256(reinterpret_cast<const __m256i*>(sampled + 4 * x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + 4 * x), _mm256_shuffle_epi8(pixels, redSpread));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + 4 * x), _mm256_shuffle_epi8(pixels, greenSpread));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + 4 * x), _mm256_shuffle_epi8(pixels, blueSpread));
    }
    return x;
}

// The row sampled as the scaled copies sample, a stretch at a time into a buffer that
// stays in the first-level cache, then spread by kSpreadBlocks and the last pixels one
// at a time.
template <SpreadBlocksFunction kSpreadBlocks>
void SampleRowIntoChannelsInStretches(const uint8_t* row, int rowPixels, const int* columns, int count,
                                      uint8_t* red, uint8_t* green, uint8_t* blue) {
    constexpr int kStretch = 256;
    alignas(64) uint8_t sampled[4 * kStretch];
    const SampleRowFunction sampleRow = FastestSampleRow();
    for (int from = 0; from < count; from += kStretch) {
        const int n = std::min(kStretch, count - from);
        sampleRow(row, rowPixels, columns + from, n, sampled);
        const size_t at = 4 * static_cast<size_t>(from);
        const int spread = kSpreadBlocks(sampled, n, red + at, green + at, blue + at);
        const size_t rest = 4 * static_cast<size_t>(spread);
        SpreadPixels(sampled + rest, n - spread, red + at + rest, green + at + rest, blue + at + rest);
    }
}

}  // namespace

void SampleRowIntoChannels(const uint8_t* row, const int* columns, int count, uint8_t* red, uint8_t* green,
                           uint8_t* blue) {
    for (int x = 0; x < count; ++x) {
        uint32_t word;
        std::memcpy(&word, row + 4 * columns[x], 4);
        SpreadPixel(word, red + 4 * x, green + 4 * x, blue + 4 * x);
    }
}

std::vector<ChannelSamplePath> AvailableChannelSamplePaths() {
    std::vector<ChannelSamplePath> paths{
        {"plain", [](const uint8_t* row, int, const int* columns, int count, uint8_t* red, uint8_t* green,
                     uint8_t* blue) { SampleRowIntoChannels(row, columns, count, red, green, blue); }}};
    if (__builtin_cpu_supports("avx2"))
        paths.push_back({"AVX2", SampleRowIntoChannelsInStretches<SpreadBlocksAvx2>});
    if (VbmiAvailable()) paths.push_back({"AVX-512 VBMI", SampleRowIntoChannelsInStretches<SpreadBlocksVbmi>});
    return paths;
}

bool ChannelsSampleExactly(GWorldWrapper& frame, const ChannelImages& channels) {
    const Rect f = frame.GetDim();
    const Rect c = channels.red->GetDim();
    if (channels.green->GetDim() != c || channels.blue->GetDim() != c) return false;
    if (f.left != 0 || f.top != 0 || c.left != 0 || c.top != 0) return false;
    if (c.right <= 0 || c.bottom <= 0 || c.right > f.right || c.bottom > f.bottom) return false;
    for (GWorldWrapper* image : {channels.red, channels.green, channels.blue}) {
        if (image == &frame || !CopiesIntoFrameExactly(*image)) return false;
    }
    return true;
}

bool CopiesWholeFrameExactly(GWorldWrapper& from, GWorldWrapper& frame) {
    const Rect f = frame.GetDim();
    return &from != &frame && from.GetDim() == f && f.left == 0 && f.top == 0 &&
           from.GetGWorldPtr()->pixMap.pixelSize == 32 && frame.GetGWorldPtr()->pixMap.pixelSize == 32 &&
           CopiesIntoFrameExactly(frame);
}

void RunLevelPass(GWorldWrapper& frame, const LevelPassSteps& steps) {
    LockedFramePixels locked(frame);
    const FramePixels& f = locked.Pixels();
    std::optional<LockedFramePixels> lockedSource;
    if (steps.copyFrom != nullptr) lockedSource.emplace(*steps.copyFrom);
    const size_t rowBytes = 4 * static_cast<size_t>(f.width);
    const levels::RemapRowFunction remapRow = levels::FastestRemapRow();
    static const ChannelSampleFunction sampleChannels = AvailableChannelSamplePaths().back().sampleRow;
    ChannelSampling sampling;
    if (steps.channels != nullptr) {
        sampling.red = PixelsOf(*steps.channels->red);
        sampling.green = PixelsOf(*steps.channels->green);
        sampling.blue = PixelsOf(*steps.channels->blue);
        sampling.columns = SampledLines(sampling.red.width, f.width);
        sampling.rows = SampledLines(sampling.red.height, f.height);
    }
    const Rect* h = steps.histogramRect;
    size_t nextChannelRow = 0;
    // The order of the steps for each row: the histograms show the row as the levels
    // find it, the channel images as they leave it.
    for (int y = 0; y < f.height; ++y) {
        uint8_t* row = f.Row(y);
        if (lockedSource) std::memcpy(row, lockedSource->Pixels().Row(y), rowBytes);
        if (h != nullptr && y >= h->top && y < h->bottom)
            CountRowLevels(row + 4 * h->left, h->right - h->left, *steps.counts);
        if (steps.tables != nullptr) remapRow(row, f.width, *steps.tables);
        for (; nextChannelRow < sampling.rows.size() && sampling.rows[nextChannelRow] == y; ++nextChannelRow) {
            const int c = static_cast<int>(nextChannelRow);
            sampleChannels(row, f.width, sampling.columns.data(), sampling.red.width, sampling.red.Row(c),
                           sampling.green.Row(c), sampling.blue.Row(c));
        }
    }
    // Copied into, as the copy of the whole frame would mark it.
    if (steps.copyFrom != nullptr) frame.GetGWorldPtr()->dirty = true;
    if (steps.channels != nullptr) {
        // Drawn into: the windows showing them present them anew.
        for (GWorldWrapper* image : {steps.channels->red, steps.channels->green, steps.channels->blue})
            image->GetGWorldPtr()->dirty = true;
    }
}
