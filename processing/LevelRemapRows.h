// The level remap of one row of pixels: each colour component through its channel's
// table, then (when the value channel is not neutral) the value step, which gives
// every pixel the value table's entry at its value and keeps its hue.
//
// Several paths give the same bytes: the plain one, a pixel at a time; SSE2 and AVX2
// ones (LevelRemapLanes.cpp) that run the value step four or eight pixels at a time;
// and on processors with AVX-512 byte permutes (VBMI) one that runs blocks of sixteen
// pixels, eight blocks side by side, whose table lookups are byte permutes of the
// tables held in registers.
// The vector paths divide the new value by the old one in single precision, once a
// pixel, and round half up (exact here: see the .cpp).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace levels {

// Level tables are indexed by a byte, so 256 levels is the one number supported.
constexpr int kLevels = 256;

using LevelTable = std::array<uint8_t, kLevels>;

struct ColourTables {
    LevelTable red;
    LevelTable green;
    LevelTable blue;
};

// The value step's arithmetic for each old value v: every component c of a pixel of
// value v becomes round(c x t / v) with t the value table's entry at v, the
// division done as a multiplication by ceil(2^24 / v) and a shift. For numerators
// below 2^16 (c x t + v / 2 <= 255 x 255 + 127) and v <= 255 that gives the exact
// quotient. A black pixel (v 0) has no hue: multiplier 0 and the grey t added.
struct ValueScales {
    std::array<uint32_t, kLevels> newValue;
    std::array<uint32_t, kLevels> half;
    std::array<uint64_t, kLevels> multiplier;
    std::array<uint32_t, kLevels> grey;
};

// The vector paths' rounding offset: one half, lifted by 2^-10 so that a whole
// quotient computed a little low still truncates to itself.
constexpr float kHalfLifted = 0.5f + 1.0f / 1024;

// Everything a frame's remap needs, made once a frame.
struct RemapTables {
    ColourTables colour;
    bool remapValues = false;  // false when the value channel is neutral
    LevelTable value{};
    ValueScales scales{};
};

// valueTable null when the value channel is neutral.
RemapTables BuildRemapTables(const ColourTables& colour, const LevelTable* valueTable);

// The remap of count pixels of row, in place. Every path gives the same bytes.
using RemapRowFunction = void (*)(uint8_t* row, int count, const RemapTables& tables);

// A pixel at a time.
void RemapRowPlain(uint8_t* row, int count, const RemapTables& tables);
// The value step alone, a pixel at a time (the vector paths' last pixels).
void RemapRowValuesPlain(uint8_t* row, int count, const ValueScales& scales);
// Four pixels a step (every x86-64 processor).
void RemapRowSse2(uint8_t* row, int count, const RemapTables& tables);
// Eight pixels a step, where Avx2RemapAvailable.
bool Avx2RemapAvailable();
void RemapRowAvx2(uint8_t* row, int count, const RemapTables& tables);
// Blocks of sixteen pixels with AVX-512 byte permutes (VBMI), where VectorRemapAvailable.
bool VectorRemapAvailable();
void RemapRowVector(uint8_t* row, int count, const RemapTables& tables);

struct RemapPath {
    const char* name;
    RemapRowFunction remapRow;
};
// The paths this processor runs, the plain one first and the fastest last.
std::vector<RemapPath> AvailableRemapPaths();
// The fastest of them, chosen once.
RemapRowFunction FastestRemapRow();

}  // namespace levels
