// Nearest-pixel sampling of one row of 32-bit pixels, the inner loop of scaled copies:
// out[x] is the pixel of in at column columns[x]. Two paths give the same bytes: the
// plain one, a pixel at a time, and on processors with AVX-512 one that takes sixteen
// pixels at a time from the 64 source pixels starting at the first one's column, as
// one or two permutes, wherever the sixteen columns lie among those 64 (any copy that
// shrinks to a quarter or less steeply, or stretches); other runs of sixteen take the
// plain path. The
// path is chosen once at start by what the processor runs. Internal to platform/.
#pragma once

#include <cstdint>
#include <vector>

// in holds inPixels pixels, none of which out overlaps; every columns[x] lies in
// 0 .. inPixels - 1. Nothing of in at or past inPixels is read.
using SampleRowFunction = void (*)(const uint8_t* in, int inPixels, const int* columns, int width, uint8_t* out);

void SampleRowPlain(const uint8_t* in, int inPixels, const int* columns, int width, uint8_t* out);
void SampleRowAvx512(const uint8_t* in, int inPixels, const int* columns, int width, uint8_t* out);

struct SampleRowPath {
    const char* name;
    SampleRowFunction sampleRow;
};
// The paths this processor runs, the plain one first and the fastest last.
std::vector<SampleRowPath> AvailableSampleRowPaths();
// The fastest of them, chosen once.
SampleRowFunction FastestSampleRow();
