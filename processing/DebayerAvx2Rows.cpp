// The AVX2 path of bilinear and Laplacian de-Bayering: 16 pixels a block in 16-bit
// lanes. Built for that processor only by the target pragma below; callers check
// PixelPathAvailable first.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <cstring>

#include "processing/DebayerAlignedSamples.h"
#include "processing/DebayerLanes.h"
#include "processing/DebayerSites.h"
#include "processing/FramePixels.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

struct Lanes256 {
    __m256i v;
};
struct LaneMask256 {
    __m256i m;
};

SCOPECAM_ALWAYS_INLINE inline Lanes256 operator+(Lanes256 a, Lanes256 b) { return {_mm256_add_epi16(a.v, b.v)}; }
SCOPECAM_ALWAYS_INLINE inline Lanes256 operator-(Lanes256 a, Lanes256 b) { return {_mm256_sub_epi16(a.v, b.v)}; }
SCOPECAM_ALWAYS_INLINE inline Lanes256 Sar(Lanes256 a, int n) { return {_mm256_srai_epi16(a.v, n)}; }
SCOPECAM_ALWAYS_INLINE inline Lanes256 Abs(Lanes256 a) { return {_mm256_abs_epi16(a.v)}; }
SCOPECAM_ALWAYS_INLINE inline LaneMask256 Less(Lanes256 a, Lanes256 b) { return {_mm256_cmpgt_epi16(b.v, a.v)}; }
SCOPECAM_ALWAYS_INLINE inline LaneMask256 Greater(Lanes256 a, Lanes256 b) { return {_mm256_cmpgt_epi16(a.v, b.v)}; }
SCOPECAM_ALWAYS_INLINE inline Lanes256 Select(LaneMask256 m, Lanes256 a, Lanes256 b) {
    return {_mm256_blendv_epi8(b.v, a.v, m.m)};
}

struct Avx2 {
    using Lanes = Lanes256;
    static constexpr int kLanes = 16;

    SCOPECAM_ALWAYS_INLINE static Lanes Load(const uint16_t* p) {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
    }
    SCOPECAM_ALWAYS_INLINE static void Store(uint16_t* p, Lanes a) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v);
    }
    SCOPECAM_ALWAYS_INLINE static Lanes Clamp255(Lanes a) {
        return {_mm256_min_epi16(_mm256_max_epi16(a.v, _mm256_setzero_si256()), _mm256_set1_epi16(255))};
    }
    // Lane 2k is the low half of 32-bit lane k.
    SCOPECAM_ALWAYS_INLINE static LaneMask256 Parity(int p) {
        return {_mm256_set1_epi32(p == 0 ? 0x0000FFFF : static_cast<int>(0xFFFF0000u))};
    }

    // Sixteen pixels from two vectors of words: the green bytes to the bottom of each
    // word, packed to 16 bits (which interleaves the 128-bit halves), then put back in
    // column order. The pixels of a last, partial block one at a time.
    static void GatherRow(const uint8_t* in, int width, uint16_t* out) {
        const __m256i byteMask = _mm256_set1_epi32(0xFF);
        int x = 0;
        for (; x + kLanes <= width; x += kLanes) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * x));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * x + 32));
            const __m256i packed = _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 16), byteMask),
                                                       _mm256_and_si256(_mm256_srli_epi32(b, 16), byteMask));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xD8));
        }
        for (; x < width; ++x) out[x] = in[4 * x + kGreenByte];
    }

    // The green bytes of 32 pixels split by column parity: per vector of eight pixels
    // the greens to the bottom of each word and the even columns' before the odd ones,
    // then two vectors packed to 16 bits (the even columns in the low 128 bits, the odd
    // in the high), and the halves of the two packs put together. The pixels of a
    // last, partial block one at a time.
    static void GatherSplitRow(const uint8_t* in, int width, uint16_t* even, uint16_t* odd) {
        const __m256i byteMask = _mm256_set1_epi32(0xFF);
        const __m256i evenFirst = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const auto greens = [&](const uint8_t* p) {
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            return _mm256_permutevar8x32_epi32(_mm256_and_si256(_mm256_srli_epi32(words, 16), byteMask), evenFirst);
        };
        int x = 0;
        for (; x + 2 * kLanes <= width; x += 2 * kLanes) {
            const uint8_t* p = in + 4 * x;
            const __m256i first = _mm256_packus_epi32(greens(p), greens(p + 32));
            const __m256i second = _mm256_packus_epi32(greens(p + 64), greens(p + 96));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(even + x / 2),
                                _mm256_permute2x128_si256(first, second, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(odd + x / 2), _mm256_permute2x128_si256(first, second, 0x31));
        }
        // The half is picked first: GCC 12's pointer-overflow check miscompiles a
        // subscript applied straight to the conditional (the store lands one entry low).
        for (; x < width; ++x) {
            uint16_t* half = (x & 1) != 0 ? odd : even;
            half[x / 2] = in[4 * x + kGreenByte];
        }
    }

    SCOPECAM_ALWAYS_INLINE static Lanes ForPixels(Lanes a) { return Clamp255(a); }

    // The pixel words of 32 columns from x: the even columns' channels in evenRgb, the
    // odd columns' in oddRgb, each already within 0..255. Pixels outside from .. to - 1
    // are not touched (a partial block goes through a small buffer).
    SCOPECAM_ALWAYS_INLINE static void StoreSplitPixels(uint8_t* out, int x, int from, int to,
                                                        const debayer::Rgb<Lanes>& evenRgb,
                                                        const debayer::Rgb<Lanes>& oddRgb) {
        // Per parity the words of pairs 0..3 | 8..11 and of pairs 4..7 | 12..15 (the
        // 128-bit halves); interleaving the two parities gives pixels 0..3 | 16..19,
        // 4..7 | 20..23, 8..11 | 24..27 and 12..15 | 28..31, put in order last.
        const __m256i evenLow = _mm256_slli_epi16(evenRgb.red.v, 8);
        const __m256i evenHigh = _mm256_or_si256(evenRgb.green.v, _mm256_slli_epi16(evenRgb.blue.v, 8));
        const __m256i oddLow = _mm256_slli_epi16(oddRgb.red.v, 8);
        const __m256i oddHigh = _mm256_or_si256(oddRgb.green.v, _mm256_slli_epi16(oddRgb.blue.v, 8));
        const __m256i evenWords0 = _mm256_unpacklo_epi16(evenLow, evenHigh);
        const __m256i evenWords1 = _mm256_unpackhi_epi16(evenLow, evenHigh);
        const __m256i oddWords0 = _mm256_unpacklo_epi16(oddLow, oddHigh);
        const __m256i oddWords1 = _mm256_unpackhi_epi16(oddLow, oddHigh);
        const __m256i p0 = _mm256_unpacklo_epi32(evenWords0, oddWords0);
        const __m256i p1 = _mm256_unpackhi_epi32(evenWords0, oddWords0);
        const __m256i p2 = _mm256_unpacklo_epi32(evenWords1, oddWords1);
        const __m256i p3 = _mm256_unpackhi_epi32(evenWords1, oddWords1);
        const __m256i pixels[4] = {_mm256_permute2x128_si256(p0, p1, 0x20), _mm256_permute2x128_si256(p2, p3, 0x20),
                                   _mm256_permute2x128_si256(p0, p1, 0x31), _mm256_permute2x128_si256(p2, p3, 0x31)};
        if (from == x && to == x + 2 * kLanes) {
            for (int i = 0; i < 4; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 32 * i), pixels[i]);
            return;
        }
        alignas(32) uint8_t staged[8 * kLanes];
        for (int i = 0; i < 4; ++i) _mm256_store_si256(reinterpret_cast<__m256i*>(staged + 32 * i), pixels[i]);
        std::memcpy(out + 4 * from, staged + 4 * (from - x), static_cast<size_t>(4 * (to - from)));
    }

    // Pixel words (0, red, green, blue from the low byte) of the block at x, each
    // channel already within 0..255; pixels outside from .. to - 1 are not touched (a
    // partial block goes through a small buffer).
    SCOPECAM_ALWAYS_INLINE static void StorePixels(uint8_t* out, int x, int from, int to, Lanes red, Lanes green,
                                                   Lanes blue) {
        const __m256i low = _mm256_slli_epi16(red.v, 8);                              // (0, red)
        const __m256i high = _mm256_or_si256(green.v, _mm256_slli_epi16(blue.v, 8));  // (green, blue)
        // Pixels 0..3 and 8..11, then 4..7 and 12..15.
        const __m256i words0 = _mm256_unpacklo_epi16(low, high);
        const __m256i words1 = _mm256_unpackhi_epi16(low, high);
        const __m256i first = _mm256_permute2x128_si256(words0, words1, 0x20);
        const __m256i second = _mm256_permute2x128_si256(words0, words1, 0x31);
        if (from == x && to == x + kLanes) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), first);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 32), second);
            return;
        }
        alignas(32) uint8_t staged[4 * kLanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(staged), first);
        _mm256_store_si256(reinterpret_cast<__m256i*>(staged + 32), second);
        std::memcpy(out + 4 * from, staged + 4 * (from - x), static_cast<size_t>(4 * (to - from)));
    }
};

}  // namespace

#include "processing/DebayerLaplacianKernels.h"
#include "processing/DebayerWideRows.h"
#include "processing/DebayerSplitRows.h"

void DebayerizeBilinearAvx2(const unsigned char* src, unsigned char* dst, int width, int height, int rowBytes,
                            SiteStart greenRed) {
    debayer::BilinearRows<Avx2>(src, dst, width, height, rowBytes, greenRed);
}

void DebayerizeLaplacianAvx2(const unsigned char* src, unsigned char* dst, int width, int height, int rowBytes,
                             SiteStart greenRed) {
    debayer::LaplacianSplitRows<Avx2>(src, dst, width, height, rowBytes, greenRed);
}

#pragma GCC pop_options
