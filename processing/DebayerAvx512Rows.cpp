// The AVX-512 path of bilinear and Laplacian de-Bayering: 64 pixels a block, the even
// and the odd columns each in 32 16-bit lanes, the samples gathered and the pixel
// words built with byte and word permutes (VBMI). Built for that processor only by the
// target pragma below; callers check PixelPathAvailable first.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

    // StoreSplitPixels clamps as it packs.
    SCOPECAM_ALWAYS_INLINE static Lanes ForPixels(Lanes a) { return a; }

    // The pixel words of 64 columns from x: the even columns' channels in evenRgb, the
    // odd columns' in oddRgb, each within -1020..1020 and clamped into 0..255 here.
    // Packing the two parities of a channel to bytes clamps them and puts each 16
    // columns in one 128-bit lane (evens, then odds); the lanes of the three channels
    // are then gathered two vectors at a time, and each 16 pixels' words picked from two
    // of those by one byte permute.
    SCOPECAM_ALWAYS_INLINE static void StoreSplitPixels(uint8_t* out, int x, int from, int to,
                                                        const debayer::Rgb<Lanes>& evenRgb,
                                                        const debayer::Rgb<Lanes>& oddRgb) {
        const __m512i red = _mm512_packus_epi16(evenRgb.red.v, oddRgb.red.v);
        const __m512i green = _mm512_packus_epi16(evenRgb.green.v, oddRgb.green.v);
        const __m512i blue = _mm512_packus_epi16(evenRgb.blue.v, oddRgb.blue.v);
        // Lanes (red 0, red 1, green 0, green 1), (blue 0, blue 1, red 2, red 3) and
        // (green 2, green 3, blue 2, blue 3): pixels 0..31 from the first two, 32..63
        // from the last two, at the same places.
        // (The zero-masked form with every lane kept: GCC 12 warns of the plain one's
        // undefined pass-through.)
        constexpr __mmask8 kAllLanes = 0xFF;
        const __m512i first = _mm512_maskz_shuffle_i64x2(kAllLanes, red, green, 0x44);
        const __m512i middle = _mm512_maskz_shuffle_i64x2(kAllLanes, blue, red, 0xE4);
        const __m512i last = _mm512_maskz_shuffle_i64x2(kAllLanes, green, blue, 0xEE);
        constexpr __mmask64 kColourBytes = 0xEEEEEEEEEEEEEEEEull;  // byte 0 of each word left 0
        const __m512i pixels0 = _mm512_maskz_permutex2var_epi8(kColourBytes, first, PixelBytes(0), middle);
        const __m512i pixels16 = _mm512_maskz_permutex2var_epi8(kColourBytes, first, PixelBytes(1), middle);
        const __m512i pixels32 = _mm512_maskz_permutex2var_epi8(kColourBytes, middle, PixelBytes(2), last);
        const __m512i pixels48 = _mm512_maskz_permutex2var_epi8(kColourBytes, middle, PixelBytes(3), last);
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

    // The byte permute of pixels i * 16 .. i * 16 + 15 from two gathered vectors: red
    // at byte 16 i, green 32 and blue 64 bytes further, within each 16 bytes the even
    // columns' first, then the odd ones'.
    SCOPECAM_ALWAYS_INLINE static __m512i PixelBytes(int i) {
        alignas(64) static constexpr std::array<std::array<uint8_t, 64>, 4> kPixelBytes = [] {
            std::array<std::array<uint8_t, 64>, 4> bytes{};
            for (int block = 0; block < 4; ++block) {
                for (int pixel = 0; pixel < 16; ++pixel) {
                    const int place = 16 * block + pixel / 2 + ((pixel & 1) != 0 ? 8 : 0);
                    for (int channel = 0; channel < 3; ++channel) {
                        bytes[block][4 * pixel + 1 + channel] = static_cast<uint8_t>(place + 32 * channel);
                    }
                }
            }
            return bytes;
        }();
        return _mm512_load_si512(kPixelBytes[i].data());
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
