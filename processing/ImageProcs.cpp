#include "processing/ImageProcs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/Histogram.h"
#include "image/GWorldWrapper.h"
#include "processing/FramePixels.h"
#include "processing/LevelRemapRows.h"

namespace {

using levels::kLevels;
using levels::LevelTable;

// The byte of a pixel word that holds no colour.
constexpr uint32_t kUnusedByteMask = std::endian::native == std::endian::little ? 0x000000FFu : 0xFF000000u;

inline int ValueOf(const uint8_t* pixel) { return std::max({pixel[kRedByte], pixel[kGreenByte], pixel[kBlueByte]}); }

inline uint32_t LoadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

inline void StoreWord(uint8_t* p, uint32_t word) { std::memcpy(p, &word, 4); }

// ---- Row functions: one run of pixels, nothing of buffers. ----

void ConvertRowToValues(const uint8_t* row, int count, float* out) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels a step: each word's red byte (bits 8..15) takes the largest of
    // itself and the green and blue bytes shifted down onto it.
    static_assert(kRedByte == 1 && kGreenByte == 2 && kBlueByte == 3);
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    for (; x + 4 <= count; x += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
        __m128i largest = _mm_max_epu8(words, _mm_srli_epi32(words, 8));
        largest = _mm_max_epu8(largest, _mm_srli_epi32(words, 16));
        _mm_storeu_ps(out + x, _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(largest, 8), byteMask)));
    }
#endif
    for (; x < count; ++x) out[x] = static_cast<float>(ValueOf(row + 4 * x));
}

void ConvertRowToComponent(const uint8_t* row, int count, int component, float* out) {
    const uint8_t* p = row + component;
    for (int x = 0; x < count; ++x) out[x] = static_cast<float>(p[4 * x]);
}

}  // namespace

namespace {

static_assert(std::endian::native == std::endian::little,
              "the pixel words below hold red, green and blue in bits 8..31");

// One pixel's four levels into one lane. The pixel is read as one word and its bytes
// taken from a register, which keeps the loads to one a pixel beside the four counts.
inline void CountPixel(const uint8_t* p, LevelCounts& lane) {
    const uint32_t word = LoadWord(p);
    const uint32_t r = (word >> 8) & 0xFFu, g = (word >> 16) & 0xFFu, b = word >> 24;
    ++lane.red[r];
    ++lane.green[g];
    ++lane.blue[b];
    ++lane.value[std::max({r, g, b})];
}

}  // namespace

void CountRowLevels(const uint8_t* row, int count, LaneCounts& lanes) {
    static_assert(kCountLanes == 4, "the loop below deals four pixels a step");
    int x = 0;
    for (; x + 3 < count; x += 4) {
        const uint8_t* p = row + 4 * x;
        CountPixel(p, lanes[0]);
        CountPixel(p + 4, lanes[1]);
        CountPixel(p + 8, lanes[2]);
        CountPixel(p + 12, lanes[3]);
    }
    for (; x < count; ++x) CountPixel(row + 4 * x, lanes[static_cast<size_t>(x % kCountLanes)]);
}

namespace {

int64_t SumRowValues(const uint8_t* row, int count) {
    int64_t sum = 0;
    for (int x = 0; x < count; ++x) sum += ValueOf(row + 4 * x);
    return sum;
}

// Adds up, over the pixels whose value reaches threshold, their values (weight) and
// their values times their column offsets (moment); the first pixel's offset is
// firstOffset, each next one's one more.
void AccumulateRowMoments(const uint8_t* row, int count, int64_t threshold, int firstOffset, int64_t& weight,
                          int64_t& moment) {
    for (int x = 0; x < count; ++x) {
        const int v = ValueOf(row + 4 * x);
        const int w = v >= threshold ? v : 0;
        weight += w;
        moment += static_cast<int64_t>(w) * (firstOffset + x);
    }
}

int64_t SumRowComponents(const uint8_t* row, int count) {
    int64_t sum = 0;
    for (int x = 0; x < count; ++x) {
        const uint8_t* p = row + 4 * x;
        sum += p[kRedByte] + p[kGreenByte] + p[kBlueByte];
    }
    return sum;
}

// Red, green and blue of every pixel of from into to; the unused byte of to stays.
void CopyRowComponents(const uint8_t* from, uint8_t* to, int count) {
    for (int x = 0; x < count; ++x) {
        const uint32_t colour = LoadWord(from + 4 * x) & ~kUnusedByteMask;
        const uint32_t unused = LoadWord(to + 4 * x) & kUnusedByteMask;
        StoreWord(to + 4 * x, colour | unused);
    }
}

// ---- Level tables ----

// The table of one channel for dark cutoff `dark`, light cutoff `light` and exponent
// `gamma`, truncated to bytes. Outside the cutoffs it follows the straight line
// through 0 at the dark cutoff with slope levels / span; strictly between them the
// gamma curve scaled to 255 (not levels), which at gamma 1.0 runs a little below that
// line, so that even neutral settings lower 0 < i < 255 by one.
LevelTable BuildLevelTable(int levels, int dark, int light, double gamma) {
    LevelTable table{};
    const double span = light - dark + 1;
    const double slope = levels / span;
    for (int i = 0; i < levels; ++i) {
        double t = i * slope - dark * slope;
        if (dark < i && i < light) t = 255.0 * std::pow((i - dark) / span, gamma);
        // Written so that a NaN (cutoffs crossed by more than one level) also gives 0.
        if (!(t >= 0.0)) {
            t = 0.0;
        } else if (t >= levels) {
            t = levels - 1;
        }
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(t);
    }
    return table;
}

bool AreLevelsNeutral(const int* darkCutoffs, const int* lightCutoffs, const double* gammas) {
    for (int c = 0; c < 4; ++c) {
        if (darkCutoffs[c] != 0 || lightCutoffs[c] != 255 || gammas[c] != 1.0) return false;
    }
    return true;
}

}  // namespace

void ConvertPixelValuesFromImage(GWorldWrapper& frame, int channel, float* values, Rect rect) {
    if (channel < 0 || channel > 3) return;
    LockedFramePixels locked(frame);
    const FramePixels& f = locked.Pixels();
    const int right = std::min<int>(rect.right, f.width - 1);
    const int bottom = std::min<int>(rect.bottom, f.height - 1);
    const int columns = right - rect.left + 1;
    if (columns <= 0) return;
    // A rectangle that starts above or left of the frame keeps its layout: the pixels
    // outside read as 0 rather than as memory that belongs to no pixel.
    const int outside = std::min(columns, std::max(0, -static_cast<int>(rect.left)));
    const int inside = columns - outside;
    const int firstColumn = rect.left + outside;
    float* out = values;
    for (int y = rect.top; y <= bottom; ++y, out += columns) {
        if (y < 0) {
            std::fill(out, out + columns, 0.0f);
            continue;
        }
        std::fill(out, out + outside, 0.0f);
        const uint8_t* row = f.Row(y) + 4 * firstColumn;
        if (channel == 0) {
            ConvertRowToValues(row, inside, out + outside);
        } else {
            ConvertRowToComponent(row, inside, channel, out + outside);
        }
    }
}

std::optional<levels::RemapTables> LevelRemapTables(int levels, const int* darkCutoffs, const int* lightCutoffs,
                                                    const double* gammas) {
    if (AreLevelsNeutral(darkCutoffs, lightCutoffs, gammas)) return std::nullopt;
    if (levels != kLevels) return std::nullopt;
    // The costly value step is skipped when the value channel is neutral.
    const bool remapValues = !(darkCutoffs[0] == 0 && lightCutoffs[0] == levels - 1 && gammas[0] == 1.0);
    const levels::ColourTables colour{BuildLevelTable(levels, darkCutoffs[1], lightCutoffs[1], gammas[1]),
                                      BuildLevelTable(levels, darkCutoffs[2], lightCutoffs[2], gammas[2]),
                                      BuildLevelTable(levels, darkCutoffs[3], lightCutoffs[3], gammas[3])};
    const LevelTable valueTable = BuildLevelTable(levels, darkCutoffs[0], lightCutoffs[0], gammas[0]);
    return levels::BuildRemapTables(colour, remapValues ? &valueTable : nullptr);
}

void RemapImageComponentsFromLevelCutoffs(GWorldWrapper& frame, int levels, const int* darkCutoffs,
                                          const int* lightCutoffs, const double* gammas) {
    const std::optional<levels::RemapTables> found = LevelRemapTables(levels, darkCutoffs, lightCutoffs, gammas);
    if (!found) return;
    const levels::RemapTables& tables = *found;
    const levels::RemapRowFunction remapRow = levels::FastestRemapRow();

    // Each pixel depends only on its own bytes, so the frame is rewritten in place.
    LockedFramePixels locked(frame);
    const FramePixels& f = locked.Pixels();
    for (int y = 0; y < f.height; ++y) remapRow(f.Row(y), f.width, tables);
}

bool GenerateHistograms(GWorldWrapper& frame, Rect rect, Histogram& valueHistogram, Histogram& redHistogram,
                        Histogram& greenHistogram, Histogram& blueHistogram) {
    const Rect dim = frame.GetDim();
    if (rect.left < 0 || rect.top < 0 || rect.right > RectWidth(dim) || rect.bottom > RectHeight(dim)) return false;
    // Counted in integers, then handed to the histograms in one addition per level.
    LaneCounts lanes{};
    frame.StartUsingGWorld();
    const uint8_t* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(frame.GetSrcPixMap()));
    const int rowBytes = frame.GetSrcRowBytes();
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = base + static_cast<ptrdiff_t>(y) * rowBytes + 4 * rect.left;
        CountRowLevels(row, rect.right - rect.left, lanes);
    }
    frame.FinishUsingGWorld();
    FillHistograms(lanes, valueHistogram, redHistogram, greenHistogram, blueHistogram);
    return true;
}

void FillHistograms(const LaneCounts& lanes, Histogram& valueHistogram, Histogram& redHistogram,
                    Histogram& greenHistogram, Histogram& blueHistogram) {
    valueHistogram.Initialize();
    redHistogram.Initialize();
    greenHistogram.Initialize();
    blueHistogram.Initialize();
    for (int i = 0; i < kLevels; ++i) {
        const size_t k = static_cast<size_t>(i);
        uint64_t value = 0, red = 0, green = 0, blue = 0;
        for (const LevelCounts& lane : lanes) {
            value += lane.value[k];
            red += lane.red[k];
            green += lane.green[k];
            blue += lane.blue[k];
        }
        valueHistogram.AddToBin(i, static_cast<double>(value));
        redHistogram.AddToBin(i, static_cast<double>(red));
        greenHistogram.AddToBin(i, static_cast<double>(green));
        blueHistogram.AddToBin(i, static_cast<double>(blue));
    }
    valueHistogram.NormalizeToOne();
    redHistogram.NormalizeToOne();
    greenHistogram.NormalizeToOne();
    blueHistogram.NormalizeToOne();
}

namespace {

// The pixels of a rectangle (right column and bottom row excluded) that lie inside the
// frame: columns x0..x1-1, rows y0..y1-1; empty when x1 <= x0 or y1 <= y0.
struct PixelSpan {
    int x0, x1, y0, y1;
};

PixelSpan SpanInside(const Rect& rect, const FramePixels& f) {
    return PixelSpan{std::max<int>(rect.left, 0), std::min<int>(rect.right, f.width), std::max<int>(rect.top, 0),
                     std::min<int>(rect.bottom, f.height)};
}

}  // namespace

void CalculateValueCentroid(GWorldWrapper& frame, Rect rect, Point& centroid) {
    const int w = rect.right - rect.left + 1;
    const int halfWidth = w / 2;
    const int h = rect.bottom - rect.top + 1;
    const int halfHeight = h / 2;

    LockedFramePixels locked(frame);
    const FramePixels& f = locked.Pixels();
    // Only the part of the rectangle inside the frame is read.
    const PixelSpan span = SpanInside(rect, f);
    const int x0 = span.x0, x1 = span.x1, y0 = span.y0, y1 = span.y1;
    const int count = x1 - x0;

    int64_t sum = 0;
    for (int y = y0; y < y1 && count > 0; ++y) sum += SumRowValues(f.Row(y) + 4 * x0, count);
    // The divisor counts one column and one row more than the pixels summed, so the
    // threshold lies a little below their mean. Sums are 64-bit so that a rectangle of
    // a whole large frame cannot overflow them.
    const int64_t cells = static_cast<int64_t>(w) * h;
    const int64_t threshold = cells != 0 ? sum / cells : 0;

    int64_t total = 0;
    int64_t sx = 0;
    int64_t sy = 0;
    for (int y = y0; y < y1 && count > 0; ++y) {
        int64_t rowWeight = 0;
        AccumulateRowMoments(f.Row(y) + 4 * x0, count, threshold, (x0 - rect.left) - halfWidth, rowWeight, sx);
        total += rowWeight;
        sy += rowWeight * ((y - rect.top) - halfHeight);
    }
    // No pixel with weight (all black, or no pixel at all): the rectangle's centre.
    if (total != 0) {
        sx /= total;
        sy /= total;
    }
    centroid.h = static_cast<int16_t>(rect.left + halfWidth + sx);
    centroid.v = static_cast<int16_t>(rect.top + halfHeight + sy);
}

void DebinFast(GWorldWrapper& frame) {
    LockedFramePixels locked(frame);
    const FramePixels& f = locked.Pixels();
    if (f.height < 2) return;
    // The middle pair of rows: the even row at or just above the middle and the odd
    // row below it, so that the comparison is between the two fields whatever the
    // height.
    const int middle = (f.height / 2) & ~1;
    const bool keepOddField = SumRowComponents(f.Row(middle), f.width) < SumRowComponents(f.Row(middle + 1), f.width);
    for (int y = 0; y + 1 < f.height; y += 2) {
        if (keepOddField) {
            CopyRowComponents(f.Row(y + 1), f.Row(y), f.width);
        } else {
            CopyRowComponents(f.Row(y), f.Row(y + 1), f.width);
        }
    }
    // An odd height leaves the last row, an even one, without a partner below: with the
    // odd field kept it takes the odd line above it, so the frame holds one field.
    if (f.height % 2 == 1 && keepOddField) CopyRowComponents(f.Row(f.height - 2), f.Row(f.height - 1), f.width);
}

namespace {

// The smallest level at or below which at least half of the counted pixels lie.
int MedianLevel(const std::array<int64_t, 256>& counts, int64_t total) {
    int64_t seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += counts[level];
        if (2 * seen >= total) return level;
    }
    return 255;
}

}  // namespace

bool GuideSquareHoldsStar(GWorldWrapper& frame, Rect rect) {
    LockedFramePixels locked(frame);
    const FramePixels& f = locked.Pixels();
    const PixelSpan span = SpanInside(rect, f);
    const int x0 = span.x0, x1 = span.x1, y0 = span.y0, y1 = span.y1;
    if (x1 <= x0 || y1 <= y0) return false;

    std::array<int64_t, 256> counts{};
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = f.Row(y) + 4 * x0;
        for (int x = x0; x < x1; ++x, p += 4) ++counts[std::max({p[kRedByte], p[kGreenByte], p[kBlueByte]})];
    }
    const int64_t total = static_cast<int64_t>(x1 - x0) * (y1 - y0);
    const int background = MedianLevel(counts, total);
    std::array<int64_t, 256> deviations{};
    for (int level = 0; level < 256; ++level) deviations[std::abs(level - background)] += counts[level];
    // The median absolute deviation of Gaussian noise is 0.6745 of its sigma.
    const double sigma = MedianLevel(deviations, total) / 0.6745;
    const int threshold = background + std::max(kMinStarContrast, static_cast<int>(std::ceil(5.0 * sigma)));
    int64_t above = 0;
    for (int level = std::min(threshold, 256); level < 256; ++level) above += counts[level];
    return above >= kMinStarPixels;
}
