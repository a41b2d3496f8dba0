#include "processing/LevelRemapRows.h"

#include <immintrin.h>

#include <algorithm>

#include "processing/FramePixels.h"

namespace levels {

namespace {

constexpr int kValueShift = 24;

inline uint8_t ScaleComponent(uint32_t c, int v, const ValueScales& s) {
    const uint64_t numerator = c * s.newValue[v] + s.half[v];
    return static_cast<uint8_t>(((numerator * s.multiplier[v]) >> kValueShift) + s.grey[v]);
}

void RemapRowComponents(uint8_t* row, int count, const ColourTables& tables) {
    for (int x = 0; x < count; ++x) {
        uint8_t* p = row + 4 * x;
        p[kRedByte] = tables.red[p[kRedByte]];
        p[kGreenByte] = tables.green[p[kGreenByte]];
        p[kBlueByte] = tables.blue[p[kBlueByte]];
    }
}

// Gives every pixel the value table's entry at its value, keeping its hue and
// saturation: the components are scaled by new value / old value, rounded to nearest,
// so the largest becomes the new value exactly; black becomes the grey of the
// table's entry for 0.
}  // namespace

void RemapRowValuesPlain(uint8_t* row, int count, const ValueScales& scales) {
    for (int x = 0; x < count; ++x) {
        uint8_t* p = row + 4 * x;
        const uint32_t r = p[kRedByte], g = p[kGreenByte], b = p[kBlueByte];
        const int v = static_cast<int>(std::max({r, g, b}));
        p[kRedByte] = ScaleComponent(r, v, scales);
        p[kGreenByte] = ScaleComponent(g, v, scales);
        p[kBlueByte] = ScaleComponent(b, v, scales);
    }
}

namespace {

// ---- The vector path: sixteen pixels (64 bytes) a step ----

// GCC 12's AVX-512 intrinsics start from an undefined register (_mm512_undefined_*),
// which its own uninitialised-use check takes for a read of an unset variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define SCOPECAM_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// A 256-entry byte table in four registers of 64 entries.
struct TableRegisters {
    __m512i part[4];
};

SCOPECAM_VBMI TableRegisters LoadTable(const LevelTable& table) {
    TableRegisters t;
    for (int i = 0; i < 4; ++i) t.part[i] = _mm512_loadu_si512(table.data() + 64 * i);
    return t;
}

// The bytes of each pixel word: byte 0 unused, then red, green and blue.
constexpr __mmask64 kRedBytes = 0x2222222222222222ull;
constexpr __mmask64 kGreenBytes = 0x4444444444444444ull;
constexpr __mmask64 kBlueBytes = 0x8888888888888888ull;

// Each colour byte of the pixels through its own table. Each half of the three tables
// is looked up by a byte permute that leaves the bytes it is not for as they are, so
// that the three tables' lookups of one half go into one register; the high bit of
// each byte then chooses the half. The unused byte stays.
SCOPECAM_VBMI inline __m512i LookUpColours(const TableRegisters& red, const TableRegisters& green,
                                           const TableRegisters& blue, __m512i pixels) {
    __m512i low = _mm512_mask2_permutex2var_epi8(red.part[0], pixels, kRedBytes, red.part[1]);
    low = _mm512_mask2_permutex2var_epi8(green.part[0], low, kGreenBytes, green.part[1]);
    low = _mm512_mask2_permutex2var_epi8(blue.part[0], low, kBlueBytes, blue.part[1]);
    __m512i high = _mm512_mask2_permutex2var_epi8(red.part[2], pixels, kRedBytes, red.part[3]);
    high = _mm512_mask2_permutex2var_epi8(green.part[2], high, kGreenBytes, green.part[3]);
    high = _mm512_mask2_permutex2var_epi8(blue.part[2], high, kBlueBytes, blue.part[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(pixels), low, high);
}

// One byte of each pixel word (byte 1, 2 or 3) moved to the word's low byte, the
// other bytes zero: the component as a 32-bit lane.
SCOPECAM_VBMI inline __m512i ComponentLanes(__m512i pixels, int byte) {
    const char b = static_cast<char>(byte), z = -128;  // a control byte with its high bit set gives 0
    const __m512i spread = _mm512_broadcast_i32x4(_mm_setr_epi8(b, z, z, z, static_cast<char>(b + 4), z, z, z,
                                                                static_cast<char>(b + 8), z, z, z,
                                                                static_cast<char>(b + 12), z, z, z));
    return _mm512_shuffle_epi8(pixels, spread);
}

// table[i] for each 32-bit lane i below 256, the other three bytes of the lane 0: the
// two halves of the table are looked up by the low seven bits of the lane's low byte,
// and its high bit chooses between them.
SCOPECAM_VBMI inline __m512i LookUpLanes(const TableRegisters& table, __m512i lanes) {
    constexpr __mmask64 kLowBytes = 0x1111111111111111ull;
    const __m512i low = _mm512_maskz_permutex2var_epi8(kLowBytes, table.part[0], lanes, table.part[1]);
    const __m512i high = _mm512_maskz_permutex2var_epi8(kLowBytes, table.part[2], lanes, table.part[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(lanes), low, high);
}

// The pixel words from the unused bytes of pixels and the red, green and blue lanes
// (each below 256): two byte permutes each gather two of the four bytes of every word,
// taking the bytes they leave empty from a lane's zero byte.
struct JoinIndices {
    alignas(64) std::array<uint8_t, 64> redGreen;
    alignas(64) std::array<uint8_t, 64> unusedBlue;
};

constexpr JoinIndices MakeJoinIndices() {
    JoinIndices j{};
    for (int word = 0; word < 64; word += 4) {
        const int zero = word + 1;  // byte 1 of a lane below 256 is 0
        j.redGreen[word] = static_cast<uint8_t>(zero);
        j.redGreen[word + 1] = static_cast<uint8_t>(word);
        j.redGreen[word + 2] = static_cast<uint8_t>(64 + word);
        j.redGreen[word + 3] = static_cast<uint8_t>(zero);
        j.unusedBlue[word] = static_cast<uint8_t>(word);
        j.unusedBlue[word + 1] = static_cast<uint8_t>(64 + zero);
        j.unusedBlue[word + 2] = static_cast<uint8_t>(64 + zero);
        j.unusedBlue[word + 3] = static_cast<uint8_t>(64 + word);
    }
    return j;
}

constexpr JoinIndices kJoinIndices = MakeJoinIndices();

SCOPECAM_VBMI inline __m512i JoinComponents(__m512i pixels, __m512i red, __m512i green, __m512i blue) {
    const __m512i rg = _mm512_permutex2var_epi8(red, _mm512_load_si512(kJoinIndices.redGreen.data()), green);
    const __m512i ub = _mm512_permutex2var_epi8(pixels, _mm512_load_si512(kJoinIndices.unusedBlue.data()), blue);
    return _mm512_or_si512(rg, ub);
}

// round(c x t / v) for the sixteen components c (one a 32-bit lane) of pixels whose
// value is v, as floor(c x t / v + 1 / 2): computed as c x factor + offset with
// factor = t / v and offset = 1 / 2 + 2^-10 (see ScaleValues). Rounding half up gives
// the nearest whole number: c x t / v is some n + k / v, and both floor(c x t / v + 1/2)
// and floor((c x t + floor(v / 2)) / v) are n + 1 exactly when k >= v / 2.
// The division and the fused multiply-add each round once, which leaves the sum within
// 2^-14 of the exact c x t / v + 1 / 2 + 2^-10. The exact c x t / v + 1 / 2 is a whole
// number or lies at least 1 / (2v) >= 1 / 510 below the next one (k / v + 1 / 2 with k
// below v / 2), so the 2^-10 lifts a whole sum computed a little low back to itself
// and never carries another one over: truncating gives the exact floor.
SCOPECAM_VBMI inline __m512i ScaleLanes(__m512i c, __m512 factor, __m512 offset) {
    return _mm512_cvttps_epi32(_mm512_fmadd_ps(_mm512_cvtepi32_ps(c), factor, offset));
}

// The value step of sixteen pixels whose colours are already remapped. Black (v 0) is
// computed with v taken as 1 and t added to the offset: every component then becomes
// 0 x factor + t + 1 / 2 + 2^-10, which truncates to t, the grey of the value table's
// entry for 0.
SCOPECAM_VBMI inline __m512i ScaleValues(const TableRegisters& value, __m512i pixels) {
    const __m512i r = ComponentLanes(pixels, 1);
    const __m512i g = ComponentLanes(pixels, 2);
    const __m512i b = ComponentLanes(pixels, 3);
    const __m512i v = _mm512_max_epu32(r, _mm512_max_epu32(g, b));
    const __m512 t = _mm512_cvtepi32_ps(LookUpLanes(value, v));
    const __mmask16 black = _mm512_testn_epi32_mask(v, v);
    const __m512 factor = _mm512_div_ps(t, _mm512_cvtepi32_ps(_mm512_max_epu32(v, _mm512_set1_epi32(1))));
    const __m512 halfLifted = _mm512_set1_ps(kHalfLifted);
    const __m512 offset = _mm512_mask_add_ps(halfLifted, black, halfLifted, t);
    return JoinComponents(pixels, ScaleLanes(r, factor, offset), ScaleLanes(g, factor, offset),
                          ScaleLanes(b, factor, offset));
}

// One block's value step is a long chain of dependent operations (permutes, the
// division, conversions); the blocks of a step are independent, so side by side
// their chains keep the vector units busy while each waits on its own results.
constexpr int kBlocksPerStep = 8;

struct RemapRegisters {
    TableRegisters red, green, blue, value;
};

// kBlocksPerStep blocks of sixteen pixels through the colour tables and the value step.
SCOPECAM_VBMI inline void RemapBlocksWithValues(uint8_t* p, const RemapRegisters& r) {
    // Unrolled, so that the blocks stay in registers: as loops, the compiler kept them
    // in memory between the steps.
    __m512i pixels[kBlocksPerStep];
#pragma GCC unroll kBlocksPerStep
    for (int i = 0; i < kBlocksPerStep; ++i)
        pixels[i] = LookUpColours(r.red, r.green, r.blue, _mm512_loadu_si512(p + 64 * i));
#pragma GCC unroll kBlocksPerStep
    for (int i = 0; i < kBlocksPerStep; ++i) pixels[i] = ScaleValues(r.value, pixels[i]);
#pragma GCC unroll kBlocksPerStep
    for (int i = 0; i < kBlocksPerStep; ++i) _mm512_storeu_si512(p + 64 * i, pixels[i]);
}

// One block of sixteen pixels.
SCOPECAM_VBMI inline void RemapBlock(uint8_t* p, const RemapRegisters& r, bool remapValues) {
    __m512i pixels = LookUpColours(r.red, r.green, r.blue, _mm512_loadu_si512(p));
    if (remapValues) pixels = ScaleValues(r.value, pixels);
    _mm512_storeu_si512(p, pixels);
}

// wholeBlocks blocks of sixteen pixels from row; with the value step, kBlocksPerStep
// blocks at a time while that many are left.
SCOPECAM_VBMI void RemapRowVectorPart(uint8_t* row, int wholeBlocks, const RemapTables& tables) {
    const RemapRegisters r{LoadTable(tables.colour.red), LoadTable(tables.colour.green),
                           LoadTable(tables.colour.blue), LoadTable(tables.value)};
    int block = 0;
    if (tables.remapValues) {
        for (; block + kBlocksPerStep <= wholeBlocks; block += kBlocksPerStep)
            RemapBlocksWithValues(row + 64 * block, r);
    }
    for (; block < wholeBlocks; ++block) RemapBlock(row + 64 * block, r, tables.remapValues);
}

#pragma GCC diagnostic pop

}  // namespace

ValueScales BuildValueScales(const LevelTable& valueTable) {
    ValueScales s{};
    for (int v = 0; v < kLevels; ++v) {
        s.newValue[v] = valueTable[v];
        s.half[v] = static_cast<uint32_t>(v / 2);
        s.multiplier[v] = v == 0 ? 0 : ((uint64_t{1} << kValueShift) + v - 1) / static_cast<uint64_t>(v);
        s.grey[v] = v == 0 ? valueTable[0] : 0;
    }
    return s;
}

RemapTables BuildRemapTables(const ColourTables& colour, const LevelTable* valueTable) {
    RemapTables t;
    t.colour = colour;
    if (valueTable != nullptr) {
        t.remapValues = true;
        t.value = *valueTable;
        t.scales = BuildValueScales(*valueTable);
    }
    return t;
}

void RemapRowPlain(uint8_t* row, int count, const RemapTables& tables) {
    RemapRowComponents(row, count, tables.colour);
    if (tables.remapValues) RemapRowValuesPlain(row, count, tables.scales);
}

bool VectorRemapAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return available;
}

void RemapRowVector(uint8_t* row, int count, const RemapTables& tables) {
    const int wholeBlocks = count / 16;
    RemapRowVectorPart(row, wholeBlocks, tables);
    RemapRowPlain(row + 64 * wholeBlocks, count - 16 * wholeBlocks, tables);
}

std::vector<RemapPath> AvailableRemapPaths() {
    std::vector<RemapPath> paths{{"plain", RemapRowPlain}, {"SSE2", RemapRowSse2}};
    if (Avx2RemapAvailable()) paths.push_back({"AVX2", RemapRowAvx2});
    if (VectorRemapAvailable()) paths.push_back({"AVX-512 VBMI", RemapRowVector});
    return paths;
}

RemapRowFunction FastestRemapRow() {
    static const RemapRowFunction fastest = AvailableRemapPaths().back().remapRow;
    return fastest;
}

}  // namespace levels
