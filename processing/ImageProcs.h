// The pixel arithmetic of the frame pipeline and of the measurements made on frames,
// working directly on the pixel memory of 32-bit buffers.
//
// Channel selector (ConvertPixelValuesFromImage and the index of the level arrays):
// 0 value (the largest of red, green and blue), 1 red, 2 green, 3 blue.
// Each function saves the current port and device and restores them afterwards; none
// of them draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/MacTypes.h"
#include "processing/LevelRemapRows.h"

class GWorldWrapper;
class Histogram;

// Appends one float (0.0 to 255.0) per pixel of rect, right column and bottom row
// included, row by row, each row read from column left: the pixel's value (channel 0)
// or its red, green or blue byte (1, 2, 3). Right and bottom are clamped to the last
// column and row of the frame. values holds at least (right - left + 1) x (bottom -
// top + 1) floats after the clamping. Any other channel writes nothing.
void ConvertPixelValuesFromImage(GWorldWrapper& frame, int channel, float* values, Rect rect);

// Applies dark cutoffs, light cutoffs and gammas (four each, by channel selector) to
// every pixel of the frame, in place: first red, green and blue through their own
// level tables, then the value through the value table keeping hue and saturation.
// levels is the number of levels, 256.
void RemapImageComponentsFromLevelCutoffs(GWorldWrapper& frame, int levels, const int* darkCutoffs,
                                          const int* lightCutoffs, const double* gammas);

// The level tables of RemapImageComponentsFromLevelCutoffs; none when the levels
// change nothing (every channel neutral) or levels is not 256.
std::optional<levels::RemapTables> LevelRemapTables(int levels, const int* darkCutoffs, const int* lightCutoffs,
                                                    const double* gammas);

// Per-level pixel counts of a run of pixels.
struct LevelCounts {
    std::array<uint32_t, levels::kLevels> value{};
    std::array<uint32_t, levels::kLevels> red{};
    std::array<uint32_t, levels::kLevels> green{};
    std::array<uint32_t, levels::kLevels> blue{};
};

// Counts of the same levels kept in several tables, each pixel into the next in turn,
// so that a run of equal pixels (a black sky) does not make every increment wait for
// the one before.
constexpr int kCountLanes = 4;
using LaneCounts = std::array<LevelCounts, kCountLanes>;

// Adds the levels of count pixels of row to lanes.
void CountRowLevels(const uint8_t* row, int count, LaneCounts& lanes);

// The four histograms set to the sum of the lanes, normalized to sum 1.
void FillHistograms(const LaneCounts& lanes, Histogram& valueHistogram, Histogram& redHistogram,
                    Histogram& greenHistogram, Histogram& blueHistogram);

// Fills the four histograms with the levels of the pixels left <= x < right,
// top <= y < bottom, normalized to sum 1. False, and the histograms untouched, when
// the rectangle does not lie inside the frame.
bool GenerateHistograms(GWorldWrapper& frame, Rect rect, Histogram& valueHistogram, Histogram& redHistogram,
                        Histogram& greenHistogram, Histogram& blueHistogram);

// The value-weighted centre of the pixels of rect (right column and bottom row
// excluded) whose value reaches a threshold a little below their mean.
void CalculateValueCentroid(GWorldWrapper& frame, Rect rect, Point& centroid);

// Whether the pixels of rect (right column and bottom row excluded) show a star: at
// least kMinStarPixels of them clearly above the rectangle's background, which is its
// median value. "Clearly" is five noise sigmas (the noise taken from the median
// absolute deviation) and never less than kMinStarContrast levels, so that a dark
// frame, a cloud or an empty square holds none, and a lone hot pixel is not taken for
// a star.
constexpr int kMinStarContrast = 20;
constexpr int kMinStarPixels = 3;
bool GuideSquareHoldsStar(GWorldWrapper& frame, Rect rect);

// Keeps the brighter of the two interlaced fields of the frame, each of its lines
// shown twice.
void DebinFast(GWorldWrapper& frame);
