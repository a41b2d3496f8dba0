// The multi-sequence transforms (fftmulti.h) eight sequences at a time, in the 256-bit
// vectors of AVX2: eight real rows, or eight neighbouring complex columns, with the
// same operations in each lane as the four-sequence path, so that both give the same
// bits. Built for that processor only (the target pragma below, without fused
// multiply-adds, which would round differently); callers check fft8Available first.
#include <immintrin.h>

#include "fft/fftlib.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "fft/fftmulti.h"

namespace {

// Eight floats: in the stages, the real or the imaginary parts of eight sequences.
// Each 128-bit half works as the four-float vectors of the baseline path do.
struct Avx2Ops {
    using V = __m256;
    static constexpr long kLanes = 8;

    static V Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, V a) { _mm256_storeu_ps(p, a); }
    // A twiddle factor part stored four times into all eight lanes.
    static V LoadFactor(const float* p) { return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p)); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V Splat(float a) { return _mm256_set1_ps(a); }

    // Floats 0 and 2 (and 1 and 3) of each four of a, then of b, within each half:
    // the real (and imaginary) parts of eight complex values, in the lane order
    // 0 1 4 5 2 3 6 7 that InterleaveLow and InterleaveHigh undo.
    static V Evens(V a, V b) { return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)); }
    static V Odds(V a, V b) { return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)); }
    static V InterleaveLow(V a, V b) { return _mm256_unpacklo_ps(a, b); }
    static V InterleaveHigh(V a, V b) { return _mm256_unpackhi_ps(a, b); }

    // The four-by-four transpose in each half.
    static void TransposeHalves(V& a, V& b, V& c, V& d)
    {
        const V ab0 = _mm256_unpacklo_ps(a, b), ab1 = _mm256_unpackhi_ps(a, b);
        const V cd0 = _mm256_unpacklo_ps(c, d), cd1 = _mm256_unpackhi_ps(c, d);
        a = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0));
        b = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
        c = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
        d = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
    }

    // Four floats from each of eight rows: vector k the k-th float of rows 0 .. 7.
    // Rows k and k + 4 share a vector before the transpose of the halves.
    static void LoadRowQuads(const float* p, long rowStride, V& r0, V& r1, V& r2, V& r3)
    {
        const auto rows = [&](long k) {
            return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + k * rowStride)),
                                        _mm_loadu_ps(p + (k + 4) * rowStride), 1);
        };
        r0 = rows(0);
        r1 = rows(1);
        r2 = rows(2);
        r3 = rows(3);
        TransposeHalves(r0, r1, r2, r3);
    }

    static void StoreRowQuads(float* p, long rowStride, V r0, V r1, V r2, V r3)
    {
        TransposeHalves(r0, r1, r2, r3);
        const V rows[4] = {r0, r1, r2, r3};
        for (long k = 0; k < 4; ++k) {
            _mm_storeu_ps(p + k * rowStride, _mm256_castps256_ps128(rows[k]));
            _mm_storeu_ps(p + (k + 4) * rowStride, _mm256_extractf128_ps(rows[k], 1));
        }
    }

    // The pair (a, b) of lane k to row k.
    static void StoreRowPairs(float* p, long rowStride, V a, V b)
    {
        // Rows 0 1 4 5 in low, 2 3 6 7 in high: each 64 bits one row's pair.
        const V low = _mm256_unpacklo_ps(a, b), high = _mm256_unpackhi_ps(a, b);
        const auto halves = [&](V pairs, long firstRow) {
            const __m128 front = _mm256_castps256_ps128(pairs), back = _mm256_extractf128_ps(pairs, 1);
            _mm_storel_pi(reinterpret_cast<__m64*>(p + firstRow * rowStride), front);
            _mm_storeh_pi(reinterpret_cast<__m64*>(p + (firstRow + 1) * rowStride), front);
            _mm_storel_pi(reinterpret_cast<__m64*>(p + (firstRow + 4) * rowStride), back);
            _mm_storeh_pi(reinterpret_cast<__m64*>(p + (firstRow + 5) * rowStride), back);
        };
        halves(low, 0);
        halves(high, 2);
    }
};

}  // namespace

void rffts8rows(float* data, long M, long rowStride, float* scratch, float* Utbl, short* BRLow,
                const float* factors)
{
    fftmulti::RealRows<Avx2Ops>(data, M, rowStride, scratch, Utbl, BRLow, factors);
}

void ffts8cols(float* data, long M, long rowStride, float* scratch, float* Utbl, short* BRLow,
               const float* factors)
{
    fftmulti::ComplexColumns<Avx2Ops>(data, M, rowStride, scratch, Utbl, BRLow, factors);
}

#pragma GCC pop_options

bool fft8Available()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
