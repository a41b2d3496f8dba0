/*
 * Turns rows of the simulated sky's light, one float a pixel and channel, into 32-bit frame
 * pixels, each level clamped to 0..255 and rounded. The six loops are written once as
 * always-inlined functions. SCOPECAM_PACK_PATH wraps them in six plain functions for one processor
 * target and gathers those into a constexpr PackRowFunctions table, so the baseline, AVX2 and
 * AVX-512 tables share one arithmetic. PackPathAvailable asks the running processor which targets
 * it has, and PackRowsFor hands out a path's table. BestPackRows picks the widest available table
 * on its first call and keeps it.
 */
#include "sim/SkyPackRows.h"

#include <cstring>

namespace skypack {

namespace {

// Forced inlining puts each loop's body inside every target-attributed wrapper, so the body is
// compiled with that wrapper's instruction set. A loop left out of line would be a single baseline
// copy called by all three paths.
#define SCOPECAM_INLINE inline __attribute__((always_inline))

// A level rounded into 0..255. Written with plain comparisons so that the loops
// below run several pixels at a time.
SCOPECAM_INLINE uint32_t ToLevel(float v) {
    // Clamps before rounding: 300.0 becomes 255 and then 255.5, while -3.0 becomes 0 and then 0.5,
    // so both fit the conversion below.
    v = v > 255.0f ? 255.0f : v;
    v = v < 0.0f ? 0.0f : v;
    // Adding 0.5 and truncating rounds halves up on this non-negative range: 12.5 gives 13 and
    // 12.49 gives 12. The value is at most 255.5, so the signed conversion truncates exactly and
    // the result is then taken as unsigned.
    return static_cast<uint32_t>(static_cast<int32_t>(v + 0.5f));
}

// One grey level in all three colour bytes.
SCOPECAM_INLINE uint32_t GreyWord(uint32_t level) { return level << 8 | level << 16 | level << 24; }

// memcpy stores the word with no alignment demand on out. On the little-endian x86 processors
// these paths are built for, the word's low byte lands first, so bytes 0..3 are 0, red, green and
// blue.
SCOPECAM_INLINE void StoreWord(uint8_t* out, uint32_t word) { std::memcpy(out, &word, 4); }

// ---- The loops, written once; each path below builds them for its processor. ----

SCOPECAM_INLINE void ColourLoop(const float* __restrict r, const float* __restrict g, const float* __restrict b,
                                uint8_t* __restrict out, int width) {
    // Red goes to bits 8..15, green to 16..23 and blue to 24..31. For example, r 12.4, g 300 and b
    // -1 give levels 12, 255 and 0, the word 0x00FF0C00, and the bytes 00 0C FF 00 in memory.
    for (int x = 0; x < width; ++x) StoreWord(out + 4 * x, ToLevel(r[x]) << 8 | ToLevel(g[x]) << 16 | ToLevel(b[x]) << 24);
}

// Both input rows are indexed by the full-width column, so each must hold width entries even
// though only every other entry is read.
SCOPECAM_INLINE void SampleLoop(const float* __restrict even, const float* __restrict odd, uint8_t* __restrict out,
                                int width) {
    // Two strided passes replace a test on each column: even columns first, then odd. With width 5
    // the first pass writes columns 0, 2 and 4, and the second writes 1 and 3.
    for (int x = 0; x < width; x += 2) StoreWord(out + 4 * x, GreyWord(ToLevel(even[x])));
    for (int x = 1; x < width; x += 2) StoreWord(out + 4 * x, GreyWord(ToLevel(odd[x])));
}

SCOPECAM_INLINE void MonoLoop(const float* __restrict r, const float* __restrict g, const float* __restrict b,
                              uint8_t* __restrict out, int width) {
    constexpr float kThird = 1.0f / 3.0f;
    // The sum is scaled by a third rather than divided: levels 10, 11 and 12 give 33 times a
    // third, which is 11.
    for (int x = 0; x < width; ++x) StoreWord(out + 4 * x, GreyWord(ToLevel((r[x] + g[x] + b[x]) * kThird)));
}

// The base levels stand for a row with nothing but sky. Each channel's level plus its stretch of
// noise is formed here, so no light row has to be written first.
SCOPECAM_INLINE void SkyColourLoop(float br, float bg, float bb, const float* __restrict nr,
                                   const float* __restrict ng, const float* __restrict nb, uint8_t* __restrict out,
                                   int width) {
    for (int x = 0; x < width; ++x)
        StoreWord(out + 4 * x, ToLevel(br + nr[x]) << 8 | ToLevel(bg + ng[x]) << 16 | ToLevel(bb + nb[x]) << 24);
}

SCOPECAM_INLINE void SkySampleLoop(float evenBase, const float* __restrict evenNoise, float oddBase,
                                   const float* __restrict oddNoise, uint8_t* __restrict out, int width) {
    // Uses the same stride split as SampleLoop, with one base for the even columns and one for the
    // odd.
    for (int x = 0; x < width; x += 2) StoreWord(out + 4 * x, GreyWord(ToLevel(evenBase + evenNoise[x])));
    for (int x = 1; x < width; x += 2) StoreWord(out + 4 * x, GreyWord(ToLevel(oddBase + oddNoise[x])));
}

SCOPECAM_INLINE void SkyMonoLoop(float br, float bg, float bb, const float* __restrict nr,
                                 const float* __restrict ng, const float* __restrict nb, uint8_t* __restrict out,
                                 int width) {
    constexpr float kThird = 1.0f / 3.0f;
    // Each channel's base and noise are added first and the three sums are then added, in the
    // order MonoLoop adds r, g and b.
    for (int x = 0; x < width; ++x)
        StoreWord(out + 4 * x, GreyWord(ToLevel(((br + nr[x]) + (bg + ng[x]) + (bb + nb[x])) * kThird)));
}

// One path: the six loops built with the target attribute given. No loop has a
// multiply feeding an addition, so no fused multiply-add can change a rounding.
#define SCOPECAM_PACK_PATH(Name, Target)                                                                         \
    Target void Name##Colour(const float* r, const float* g, const float* b, uint8_t* out, int width) {           \
        ColourLoop(r, g, b, out, width);                                                                          \
    }                                                                                                             \
    Target void Name##Sample(const float* even, const float* odd, uint8_t* out, int width) {                      \
        SampleLoop(even, odd, out, width);                                                                        \
    }                                                                                                             \
    Target void Name##Mono(const float* r, const float* g, const float* b, uint8_t* out, int width) {             \
        MonoLoop(r, g, b, out, width);                                                                            \
    }                                                                                                             \
    Target void Name##SkyColour(float br, float bg, float bb, const float* nr, const float* ng, const float* nb,  \
                                uint8_t* out, int width) {                                                        \
        SkyColourLoop(br, bg, bb, nr, ng, nb, out, width);                                                        \
    }                                                                                                             \
    Target void Name##SkySample(float evenBase, const float* evenNoise, float oddBase, const float* oddNoise,     \
                                uint8_t* out, int width) {                                                        \
        SkySampleLoop(evenBase, evenNoise, oddBase, oddNoise, out, width);                                        \
    }                                                                                                             \
    Target void Name##SkyMono(float br, float bg, float bb, const float* nr, const float* ng, const float* nb,    \
                              uint8_t* out, int width) {                                                          \
        SkyMonoLoop(br, bg, bb, nr, ng, nb, out, width);                                                          \
    }                                                                                                             \
    constexpr PackRowFunctions k##Name##Rows{Name##Colour,    Name##Sample,    Name##Mono,                        \
                                             Name##SkyColour, Name##SkySample, Name##SkyMono};

// An empty target argument builds the baseline for the compiler's default processor. Each line
// defines six functions, NameColour through NameSkyMono, and the table kNameRows, such as
// kAvx2Rows.
SCOPECAM_PACK_PATH(Baseline, )
SCOPECAM_PACK_PATH(Avx2, __attribute__((target("avx2"))))
SCOPECAM_PACK_PATH(Avx512, __attribute__((target("avx512f,avx512bw"))))

}  // namespace

bool PackPathAvailable(PackPath path) {
    switch (path) {
        case PackPath::kBaseline:
            return true;
        case PackPath::kAvx2:
            // __builtin_cpu_supports reads the running processor's feature flags, not those of the
            // machine that built the program.
            return __builtin_cpu_supports("avx2");
        case PackPath::kAvx512:
            // The AVX-512 wrappers are built for both AVX-512F and AVX-512BW, so the processor
            // must report both.
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }
    // Reached only for a value outside the three enumerators. With no default case, the compiler
    // can warn when a path is left out of the switch.
    return false;
}

const PackRowFunctions& PackRowsFor(PackPath path) {
    switch (path) {
        case PackPath::kAvx2:
            return kAvx2Rows;
        case PackPath::kAvx512:
            return kAvx512Rows;
        case PackPath::kBaseline:
            break;
    }
    // kBaseline, and any value outside the enumeration, gets the baseline table, which every
    // processor runs.
    return kBaselineRows;
}

const PackRowFunctions& BestPackRows() {
    // A function-local static is initialised once, on the first call, and the language makes that
    // initialisation safe across threads. The checks run widest first, so a processor with
    // AVX-512F and BW gets kAvx512Rows even though it also has AVX2.
    static const PackRowFunctions& best = PackPathAvailable(PackPath::kAvx512) ? kAvx512Rows
                                          : PackPathAvailable(PackPath::kAvx2)  ? kAvx2Rows
                                                                                : kBaselineRows;
    return best;
}

}  // namespace skypack
