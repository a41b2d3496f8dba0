// The AVX-512 path of bilinear and Laplacian de-Bayering: 64 pixels a block, the even
// and the odd columns each in 32 16-bit lanes, the samples gathered and the pixel
// words built with byte and word permutes (VBMI). Built for that processor only by the
// target pragma below; callers check PixelPathAvailable first.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "processing/DebayerAlignedSamples.h"
#include "processing/DebayerLanes.h"
#include "processing/DebayerSites.h"
#include "processing/FramePixels.h"

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")

namespace {

struct Lanes512 {
    __m512i v;
};
struct LaneMask512 {
    __mmask32 m;
};

SCOPECAM_ALWAYS_INLINE inline Lanes512 operator+(Lanes512 a, Lanes512 b) { return {_mm512_add_epi16(a.v, b.v)}; }
SCOPECAM_ALWAYS_INLINE inline Lanes512 operator-(Lanes512 a, Lanes512 b) { return {_mm512_sub_epi16(a.v, b.v)}; }
SCOPECAM_ALWAYS_INLINE inline Lanes512 Sar(Lanes512 a, int n) {
    return {_mm512_srai_epi16(a.v, static_cast<unsigned>(n))};
}
SCOPECAM_ALWAYS_INLINE inline Lanes512 Abs(Lanes512 a) { return {_mm512_abs_epi16(a.v)}; }
SCOPECAM_ALWAYS_INLINE inline LaneMask512 Less(Lanes512 a, Lanes512 b) { return {_mm512_cmplt_epi16_mask(a.v, b.v)}; }
SCOPECAM_ALWAYS_INLINE inline LaneMask512 Greater(Lanes512 a, Lanes512 b) {
    return {_mm512_cmpgt_epi16_mask(a.v, b.v)};
}
SCOPECAM_ALWAYS_INLINE inline Lanes512 Select(LaneMask512 m, Lanes512 a, Lanes512 b) {
    return {_mm512_mask_blend_epi16(m.m, b.v, a.v)};
}

// The pixels x .. x + 31 of a block that lie within from .. to - 1, one bit each.
SCOPECAM_ALWAYS_INLINE inline uint32_t PixelsWithin(int x, int from, int to) {
    const int end = to - x;
    const int start = from - x;
    const uint32_t belowEnd = end >= 32 ? ~0u : (1u << end) - 1;
    const uint32_t belowStart = start <= 0 ? 0u : (1u << start) - 1;
    return belowEnd & ~belowStart;
}

struct Avx512 {
    using Lanes = Lanes512;
    static constexpr int kLanes = 32;

    SCOPECAM_ALWAYS_INLINE static Lanes Load(const uint16_t* p) { return {_mm512_loadu_si512(p)}; }
    SCOPECAM_ALWAYS_INLINE static void Store(uint16_t* p, Lanes a) { _mm512_storeu_si512(p, a.v); }
    SCOPECAM_ALWAYS_INLINE static Lanes Clamp255(Lanes a) {
        return {_mm512_min_epi16(_mm512_max_epi16(a.v, _mm512_setzero_si512()), _mm512_set1_epi16(255))};
    }

    // The green bytes of 64 pixels split by column parity: from each 32 pixels one
    // vector with the even columns' samples in its low half and the odd columns' in its
    // high half, then the halves of the two put together. Past the row's end nothing
    // is read.
    static void GatherSplitRow(const uint8_t* in, int width, uint16_t* even, uint16_t* odd) {
        alignas(64) static constexpr uint8_t kByParity[64] = {
            2,  0, 10, 0, 18, 0, 26, 0, 34, 0, 42, 0, 50, 0, 58, 0, 66, 0, 74, 0, 82, 0,
            90, 0, 98, 0, 106, 0, 114, 0, 122, 0, 6, 0, 14, 0, 22, 0, 30, 0, 38, 0, 46, 0,
            54, 0, 62, 0, 70, 0, 78, 0, 86, 0, 94, 0, 102, 0, 110, 0, 118, 0, 126, 0};
        const __m512i byParity = _mm512_load_si512(kByParity);
        const __m512i lowHalves = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
        const __m512i highHalves = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
        constexpr __mmask64 kEvenBytes = 0x5555555555555555ull;
        for (int x = 0; x < width; x += 2 * kLanes) {
            const bool whole = x + 2 * kLanes <= width;
            const auto words = [&](int i) {
                const uint8_t* p = in + 4 * x + 64 * i;
                return whole ? _mm512_loadu_si512(p) : LoadPixelsWithin(p, x + 16 * i, width);
            };
            const __m512i low = _mm512_maskz_permutex2var_epi8(kEvenBytes, words(0), byParity, words(1));
            const __m512i high = _mm512_maskz_permutex2var_epi8(kEvenBytes, words(2), byParity, words(3));
            _mm512_storeu_si512(even + x / 2, _mm512_permutex2var_epi64(low, lowHalves, high));
            _mm512_storeu_si512(odd + x / 2, _mm512_permutex2var_epi64(low, highHalves, high));
        }
    }

    // The sixteen pixel words from p (column first), those of columns width on read as 0
    // and not touched.
    SCOPECAM_ALWAYS_INLINE static __m512i LoadPixelsWithin(const uint8_t* p, int first, int width) {
        const uint32_t within = first < width ? PixelsWithin(first, first, std::min(width, first + 16)) : 0;
        return _mm512_maskz_loadu_epi32(static_cast<__mmask16>(within), p);
    }

    // Sixteen pixel words to p (column first), only those of columns from .. to - 1.
    SCOPECAM_ALWAYS_INLINE static void StorePixelsWithin(uint8_t* p, int first, int from, int to, __m512i words) {
        if (first >= to || first + 16 <= from) return;
        const uint32_t within = PixelsWithin(first, std::max(from, first), std::min(to, first + 16));
        _mm512_mask_storeu_epi32(p, static_cast<__mmask16>(within), words);
    }

    // The pixel words of 64 columns from x: the even columns' channels in evenRgb, the
    // odd columns' in oddRgb, each already within 0..255. Each parity's words are made
    // in column order, then the two interleaved.
    SCOPECAM_ALWAYS_INLINE static void StoreSplitPixels(uint8_t* out, int x, int from, int to,
                                                        const debayer::Rgb<Lanes>& evenRgb,
                                                        const debayer::Rgb<Lanes>& oddRgb) {
        alignas(64) static constexpr uint32_t kFirstPairs[16] = {0, 16, 1, 17, 2, 18, 3, 19,
                                                                 4, 20, 5, 21, 6, 22, 7, 23};
        alignas(64) static constexpr uint32_t kSecondPairs[16] = {8,  24, 9,  25, 10, 26, 11, 27,
                                                                  12, 28, 13, 29, 14, 30, 15, 31};
        const PixelWords evenWords =
            WordsOf(evenRgb.red, evenRgb.green, evenRgb.blue);
        const PixelWords oddWords = WordsOf(oddRgb.red, oddRgb.green, oddRgb.blue);
        const __m512i firstPairs = _mm512_load_si512(kFirstPairs);
        const __m512i secondPairs = _mm512_load_si512(kSecondPairs);
        const __m512i pixels0 = _mm512_permutex2var_epi32(evenWords.first, firstPairs, oddWords.first);
        const __m512i pixels16 = _mm512_permutex2var_epi32(evenWords.first, secondPairs, oddWords.first);
        const __m512i pixels32 = _mm512_permutex2var_epi32(evenWords.second, firstPairs, oddWords.second);
        const __m512i pixels48 = _mm512_permutex2var_epi32(evenWords.second, secondPairs, oddWords.second);
        uint8_t* p = out + 4 * x;
        if (from == x && to == x + 2 * kLanes) {
            _mm512_storeu_si512(p, pixels0);
            _mm512_storeu_si512(p + 64, pixels16);
            _mm512_storeu_si512(p + 128, pixels32);
            _mm512_storeu_si512(p + 192, pixels48);
            return;
        }
        StorePixelsWithin(p, x, from, to, pixels0);
        StorePixelsWithin(p + 64, x + 16, from, to, pixels16);
        StorePixelsWithin(p + 128, x + 32, from, to, pixels32);
        StorePixelsWithin(p + 192, x + 48, from, to, pixels48);
    }

    // The words of 32 pixels: the first 16 and the second.
    struct PixelWords {
        __m512i first;
        __m512i second;
    };

    // The words (0, red, green, blue from the low byte) of 32 pixels, put together byte
    // by byte from the red lanes and the (green, blue) lanes; byte 0 of each word is
    // left 0 by the mask.
    SCOPECAM_ALWAYS_INLINE static PixelWords WordsOf(Lanes red, Lanes green, Lanes blue) {
        alignas(64) static constexpr uint8_t kFirstHalf[64] = {
            0, 0,  64, 65,  0, 2,  66, 67,  0, 4,  68, 69,  0, 6,  70, 71,  0, 8,  72, 73,  0, 10,
            74, 75, 0, 12, 76, 77, 0, 14, 78, 79, 0, 16, 80, 81, 0, 18, 82, 83, 0, 20, 84, 85,
            0, 22, 86, 87, 0, 24, 88, 89, 0, 26, 90, 91, 0, 28, 92, 93, 0, 30, 94, 95};
        alignas(64) static constexpr uint8_t kSecondHalf[64] = {
            0, 32, 96,  97,  0, 34, 98,  99,  0, 36, 100, 101, 0, 38, 102, 103, 0, 40, 104, 105, 0, 42,
            106, 107, 0, 44, 108, 109, 0, 46, 110, 111, 0, 48, 112, 113, 0, 50, 114, 115, 0, 52, 116, 117,
            0, 54, 118, 119, 0, 56, 120, 121, 0, 58, 122, 123, 0, 60, 124, 125, 0, 62, 126, 127};
        constexpr __mmask64 kColourBytes = 0xEEEEEEEEEEEEEEEEull;
        const __m512i greenBlue = _mm512_or_si512(green.v, _mm512_slli_epi16(blue.v, 8));
        return {_mm512_maskz_permutex2var_epi8(kColourBytes, red.v, _mm512_load_si512(kFirstHalf), greenBlue),
                _mm512_maskz_permutex2var_epi8(kColourBytes, red.v, _mm512_load_si512(kSecondHalf), greenBlue)};
    }
};

}  // namespace

#include "processing/DebayerLaplacianKernels.h"
#include "processing/DebayerWideRows.h"
#include "processing/DebayerSplitRows.h"
#include "processing/DebayerSplitBilinear.h"

void DebayerizeBilinearAvx512(const unsigned char* src, unsigned char* dst, int width, int height, int rowBytes,
                              SiteStart greenRed) {
    debayer::BilinearSplitRows<Avx512>(src, dst, width, height, rowBytes, greenRed);
}

void DebayerizeLaplacianAvx512(const unsigned char* src, unsigned char* dst, int width, int height, int rowBytes,
                               SiteStart greenRed) {
    debayer::LaplacianSplitRows<Avx512>(src, dst, width, height, rowBytes, greenRed);
}

#pragma GCC pop_options
