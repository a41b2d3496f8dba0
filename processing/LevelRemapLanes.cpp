// The level remap's paths for processors without AVX-512 byte permutes: SSE2 (every
// x86-64 processor) and AVX2 with FMA. The colour tables are looked up a pixel word at
// a time (these processors have no wide byte permute); the value step, the costly part,
// runs four (SSE2) or eight (AVX2) pixels at a time with the arithmetic of the AVX-512
// path: round(c x t / v) as c x (t / v) + 1 / 2 + 2^-10, truncated (see
// LevelRemapRows.cpp for why that truncates to the exact quotient). t / v is one
// correctly rounded division; without FMA the product and the sum are rounded apart,
// still far inside the 2^-10 margin.
#include <immintrin.h>

#include <cstring>

#include "processing/LevelRemapRows.h"

namespace levels {

namespace {

// Each colour byte of count pixels through its table; the unused byte stays. A pixel is
// read as one word, its bytes taken from a register, and its new bytes written one by
// one.
void RemapComponentsByWords(uint8_t* row, int count, const ColourTables& tables) {
    for (int x = 0; x < count; ++x) {
        uint8_t* p = row + 4 * x;
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        const uint8_t red = tables.red[(word >> 8) & 0xFFu];
        const uint8_t green = tables.green[(word >> 16) & 0xFFu];
        const uint8_t blue = tables.blue[word >> 24];
        p[1] = red;
        p[2] = green;
        p[3] = blue;
    }
}

// ---- SSE2: four pixels a step ----

// The value (the largest of the red, green and blue bytes) of each pixel word.
inline __m128i ValuesSse2(__m128i pixels) {
    const __m128i rgb0 = _mm_srli_epi32(pixels, 8);
    const __m128i gb00 = _mm_srli_epi32(pixels, 16);
    const __m128i b000 = _mm_srli_epi32(pixels, 24);
    return _mm_and_si128(_mm_max_epu8(rgb0, _mm_max_epu8(gb00, b000)), _mm_set1_epi32(0xFF));
}

inline __m128i ScaleLanesSse2(__m128i c, __m128 factor, __m128 offset) {
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(c), factor), offset));
}

// The new value of each of the four values, from the value table.
inline __m128i NewValuesSse2(__m128i v, const LevelTable& table) {
    alignas(16) uint32_t values[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), v);
    return _mm_setr_epi32(table[values[0]], table[values[1]], table[values[2]], table[values[3]]);
}

void RemapValuesSse2(uint8_t* row, int wholeSteps, const LevelTable& valueTable) {
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i zero = _mm_setzero_si128();
    for (int step = 0; step < wholeSteps; ++step) {
        __m128i* p = reinterpret_cast<__m128i*>(row + 16 * step);
        const __m128i pixels = _mm_loadu_si128(p);
        const __m128i v = ValuesSse2(pixels);
        const __m128i t = NewValuesSse2(v, valueTable);
        const __m128i black = _mm_cmpeq_epi32(v, zero);
        // v 0 taken as 1 and t added to the offset: every component of black is 0 and
        // becomes t.
        const __m128i vOrOne = _mm_or_si128(v, _mm_and_si128(black, _mm_set1_epi32(1)));
        const __m128 tf = _mm_cvtepi32_ps(t);
        const __m128 factor = _mm_div_ps(tf, _mm_cvtepi32_ps(vOrOne));
        const __m128 offset = _mm_add_ps(_mm_set1_ps(kHalfLifted), _mm_and_ps(_mm_castsi128_ps(black), tf));
        const __m128i r = _mm_and_si128(_mm_srli_epi32(pixels, 8), byteMask);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(pixels, 16), byteMask);
        const __m128i b = _mm_srli_epi32(pixels, 24);
        __m128i scaled = _mm_and_si128(pixels, byteMask);
        scaled = _mm_or_si128(scaled, _mm_slli_epi32(ScaleLanesSse2(r, factor, offset), 8));
        scaled = _mm_or_si128(scaled, _mm_slli_epi32(ScaleLanesSse2(g, factor, offset), 16));
        scaled = _mm_or_si128(scaled, _mm_slli_epi32(ScaleLanesSse2(b, factor, offset), 24));
        _mm_storeu_si128(p, scaled);
    }
}

// ---- AVX2 with FMA: eight pixels a step ----

#define SCOPECAM_AVX2 __attribute__((target("avx2,fma")))

SCOPECAM_AVX2 inline __m256i ValuesAvx2(__m256i pixels) {
    const __m256i rgb0 = _mm256_srli_epi32(pixels, 8);
    const __m256i gb00 = _mm256_srli_epi32(pixels, 16);
    const __m256i b000 = _mm256_srli_epi32(pixels, 24);
    return _mm256_and_si256(_mm256_max_epu8(rgb0, _mm256_max_epu8(gb00, b000)), _mm256_set1_epi32(0xFF));
}

SCOPECAM_AVX2 inline __m256i ScaleLanesAvx2(__m256i c, __m256 factor, __m256 offset) {
    return _mm256_cvttps_epi32(_mm256_fmadd_ps(_mm256_cvtepi32_ps(c), factor, offset));
}

SCOPECAM_AVX2 void RemapValuesAvx2(uint8_t* row, int wholeSteps, const ValueScales& scales) {
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i one = _mm256_set1_epi32(1);
    const int* newValues = reinterpret_cast<const int*>(scales.newValue.data());
    for (int step = 0; step < wholeSteps; ++step) {
        __m256i* p = reinterpret_cast<__m256i*>(row + 32 * step);
        const __m256i pixels = _mm256_loadu_si256(p);
        const __m256i v = ValuesAvx2(pixels);
        const __m256i t = _mm256_i32gather_epi32(newValues, v, 4);
        const __m256i black = _mm256_cmpeq_epi32(v, _mm256_setzero_si256());
        // v 0 taken as 1 and t added to the offset: every component of black is 0 and
        // becomes t.
        const __m256 tf = _mm256_cvtepi32_ps(t);
        const __m256 factor = _mm256_div_ps(tf, _mm256_cvtepi32_ps(_mm256_max_epu32(v, one)));
        const __m256 offset =
            _mm256_add_ps(_mm256_set1_ps(kHalfLifted), _mm256_and_ps(_mm256_castsi256_ps(black), tf));
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byteMask);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byteMask);
        const __m256i b = _mm256_srli_epi32(pixels, 24);
        __m256i scaled = _mm256_and_si256(pixels, byteMask);
        scaled = _mm256_or_si256(scaled, _mm256_slli_epi32(ScaleLanesAvx2(r, factor, offset), 8));
        scaled = _mm256_or_si256(scaled, _mm256_slli_epi32(ScaleLanesAvx2(g, factor, offset), 16));
        scaled = _mm256_or_si256(scaled, _mm256_slli_epi32(ScaleLanesAvx2(b, factor, offset), 24));
        _mm256_storeu_si256(p, scaled);
    }
}

// The colour tables over the whole row, then the value step on the whole steps and
// the plain path's value step on the pixels after them.
template <int kPixelsAStep, typename ValueSteps>
void RemapRowInTwoSweeps(uint8_t* row, int count, const RemapTables& tables, ValueSteps valueSteps) {
    RemapComponentsByWords(row, count, tables.colour);
    if (!tables.remapValues) return;
    const int wholeSteps = count / kPixelsAStep;
    valueSteps(row, wholeSteps);
    const int done = kPixelsAStep * wholeSteps;
    RemapRowValuesPlain(row + 4 * done, count - done, tables.scales);
}

}  // namespace

void RemapRowSse2(uint8_t* row, int count, const RemapTables& tables) {
    RemapRowInTwoSweeps<4>(row, count, tables, [&](uint8_t* r, int steps) { RemapValuesSse2(r, steps, tables.value); });
}

bool Avx2RemapAvailable() {
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
}

void RemapRowAvx2(uint8_t* row, int count, const RemapTables& tables) {
    RemapRowInTwoSweeps<8>(row, count, tables,
                           [&](uint8_t* r, int steps) { RemapValuesAvx2(r, steps, tables.scales); });
}

}  // namespace levels
