// The packing of the simulated sky's light (one float a pixel and channel) into frame
// pixels: memory bytes unused (0), red, green, blue, each level rounded into 0..255.
// The loops are additions, clamps and conversions only, so they give the same bytes
// at any vector width: each is built for the baseline processor, for AVX2 and for
// AVX-512, and the sky uses the widest this processor runs.
#pragma once

#include <cstdint>

namespace skypack {

enum class PackPath { kBaseline, kAvx2, kAvx512 };

// Whether this processor runs path.
bool PackPathAvailable(PackPath path);

struct PackRowFunctions {
    // Light rows r, g, b into colour pixels.
    void (*colour)(const float* r, const float* g, const float* b, uint8_t* out, int width);
    // A Bayer row: even columns from even, odd columns from odd, the level in all three bytes.
    void (*sample)(const float* even, const float* odd, uint8_t* out, int width);
    // The mean of r, g and b in all three bytes.
    void (*mono)(const float* r, const float* g, const float* b, uint8_t* out, int width);
    // The same three for a row of sky alone: a base level per channel plus its noise,
    // packed in one pass (the sums the light rows would hold).
    void (*skyColour)(float br, float bg, float bb, const float* nr, const float* ng, const float* nb, uint8_t* out,
                      int width);
    void (*skySample)(float evenBase, const float* evenNoise, float oddBase, const float* oddNoise, uint8_t* out,
                      int width);
    void (*skyMono)(float br, float bg, float bb, const float* nr, const float* ng, const float* nb, uint8_t* out,
                    int width);
};

// The functions of one path (only for a path PackPathAvailable).
const PackRowFunctions& PackRowsFor(PackPath path);
// The widest path this processor runs, chosen once.
const PackRowFunctions& BestPackRows();

}  // namespace skypack
