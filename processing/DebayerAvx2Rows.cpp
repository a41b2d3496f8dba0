// The AVX2 path of bilinear and Laplacian de-Bayering: 16 pixels a block in 16-bit
// lanes. Built for that processor only by the target pragma below; callers check
// PixelPathAvailable first.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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
    SCOPECAM_ALWAYS_INLINE static Lanes Zero() { return {_mm256_setzero_si256()}; }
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

void DebayerizeBilinearAvx2(const unsigned char* src, unsigned char* dst, int width, int height, int rowBytes,
                            SiteStart greenRed) {
    debayer::BilinearRows<Avx2>(src, dst, width, height, rowBytes, greenRed);
}

void DebayerizeLaplacianAvx2(const unsigned char* src, unsigned char* dst, int width, int height, int rowBytes,
                             SiteStart greenRed) {
    debayer::LaplacianRows<Avx2>(src, dst, width, height, rowBytes, greenRed);
}

#pragma GCC pop_options
