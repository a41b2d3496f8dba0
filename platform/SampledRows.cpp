#include "platform/SampledRows.h"

#include <immintrin.h>

#include <cstring>

namespace {

#define SCOPECAM_AVX512 __attribute__((target("avx512f")))

bool Avx512Available() { return __builtin_cpu_supports("avx512f"); }

void SamplePixels(const uint8_t* __restrict in, const int* __restrict columns, int count, uint8_t* __restrict out) {
    for (int x = 0; x < count; ++x) std::memcpy(out + 4 * x, in + 4 * columns[x], 4);
}

// GCC 12's AVX-512 intrinsics start from an undefined register, which its own
// uninitialised-use check takes for a read of an unset variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The 16 pixels of in from column first on, only those before inPixels read.
SCOPECAM_AVX512 inline __m512i LoadSixteen(const uint8_t* in, int first, int inPixels) {
    const int left = inPixels - first;
    const __mmask16 lanes = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (left > 0 ? left : 0)) - 1);
    return _mm512_maskz_loadu_epi32(lanes, in + 4 * static_cast<ptrdiff_t>(first));
}

#pragma GCC diagnostic pop

}  // namespace

void SampleRowPlain(const uint8_t* in, int /*inPixels*/, const int* columns, int width, uint8_t* out) {
    SamplePixels(in, columns, width, out);
}

SCOPECAM_AVX512 void SampleRowAvx512(const uint8_t* in, int inPixels, const int* columns, int width, uint8_t* out) {
    const __m512i window = _mm512_set1_epi32(64);
    const __m512i half = _mm512_set1_epi32(32);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const int first = columns[x];
        const __m512i offsets = _mm512_sub_epi32(_mm512_loadu_si512(columns + x), _mm512_set1_epi32(first));
        // Offsets below 0 wrap round to large unsigned numbers and fail the test too.
        if (_mm512_cmplt_epu32_mask(offsets, window) != 0xFFFF) {
            SamplePixels(in, columns + x, 16, out + 4 * x);
            continue;
        }
        // The first 32 pixels by the offsets' low five bits, the next 32 where they
        // reach past those; the 32 after the first are read only when needed.
        __m512i sampled =
            _mm512_permutex2var_epi32(LoadSixteen(in, first, inPixels), offsets, LoadSixteen(in, first + 16, inPixels));
        const __mmask16 far = _mm512_cmpge_epu32_mask(offsets, half);
        if (far != 0) {
            const __m512i farther = _mm512_permutex2var_epi32(LoadSixteen(in, first + 32, inPixels), offsets,
                                                              LoadSixteen(in, first + 48, inPixels));
            sampled = _mm512_mask_blend_epi32(far, sampled, farther);
        }
        _mm512_storeu_si512(out + 4 * x, sampled);
    }
    SamplePixels(in, columns + x, width - x, out + 4 * x);
}

std::vector<SampleRowPath> AvailableSampleRowPaths() {
    std::vector<SampleRowPath> paths{{"plain", SampleRowPlain}};
    if (Avx512Available()) paths.push_back({"AVX-512", SampleRowAvx512});
    return paths;
}

SampleRowFunction FastestSampleRow() {
    static const SampleRowFunction fastest = AvailableSampleRowPaths().back().sampleRow;
    return fastest;
}
