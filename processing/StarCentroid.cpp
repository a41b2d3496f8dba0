#include "processing/StarCentroid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "processing/FramePixels.h"
#include "processing/ImageProcs.h"

namespace {

// The square's values, row by row, clipped to the frame.
struct SquareValues {
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<int> values;
    int At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

SquareValues ReadSquare(GWorldWrapper& frame, Rect rect) {
    LockedFramePixels locked(frame);
    const FramePixels& f = locked.Pixels();
    SquareValues s;
    s.x0 = std::max<int>(rect.left, 0);
    s.y0 = std::max<int>(rect.top, 0);
    s.width = std::max(0, std::min<int>(rect.right, f.width) - s.x0);
    s.height = std::max(0, std::min<int>(rect.bottom, f.height) - s.y0);
    s.values.reserve(static_cast<size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* p = f.Row(s.y0 + y) + 4 * s.x0;
        for (int x = 0; x < s.width; ++x, p += 4)
            s.values.push_back(std::max({p[kRedByte], p[kGreenByte], p[kBlueByte]}));
    }
    return s;
}

bool InRing(const SquareValues& s, int x, int y) {
    return x < kStarRingWidth || y < kStarRingWidth || x >= s.width - kStarRingWidth || y >= s.height - kStarRingWidth;
}

double Median(std::vector<double> v) {
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(mid), v.end());
    return v[mid];
}

// The ring's median, and its noise: the root mean square deviation from the median
// of the ring pixels that are not far out (a star or hot pixel in the ring), far
// out being five times the median absolute deviation's sigma, and never less than
// 3 levels so that a nearly flat ring keeps its few noisy pixels.
void MeasureRing(const SquareValues& s, StarCentroid& star) {
    std::vector<double> ring;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (InRing(s, x, y)) ring.push_back(s.At(x, y));
    if (ring.empty()) return;
    star.background = Median(ring);
    std::vector<double> deviations;
    deviations.reserve(ring.size());
    for (double v : ring) deviations.push_back(std::abs(v - star.background));
    const double madSigma = Median(deviations) / 0.6745;
    const double farOut = std::max(3.0, 5.0 * madSigma);
    double sum = 0.0;
    int count = 0;
    for (double d : deviations) {
        if (d > farOut) continue;
        sum += d * d;
        ++count;
    }
    star.noiseSigma = count > 0 ? std::sqrt(sum / count) : 0.0;
}

// The pixel whose 3 x 3 neighbourhood holds the most light above the threshold: a
// lone hot pixel does not outweigh a star.
bool FindPeak(const SquareValues& s, double threshold, int& peakX, int& peakY) {
    double best = 0.0;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            if (s.At(x, y) <= threshold) continue;
            double light = 0.0;
            for (int v = std::max(0, y - 1); v <= std::min(s.height - 1, y + 1); ++v)
                for (int h = std::max(0, x - 1); h <= std::min(s.width - 1, x + 1); ++h)
                    light += std::max(0.0, s.At(h, v) - threshold);
            if (light > best) {
                best = light;
                peakX = x;
                peakY = y;
            }
        }
    }
    return best > 0.0;
}

// The weighted centre of the counting pixels within kStarReach of (cx, cy).
bool WeighAround(const SquareValues& s, double threshold, double cx, double cy, StarCentroid& star) {
    const int left = std::max(0, static_cast<int>(std::lround(cx)) - kStarReach);
    const int right = std::min(s.width - 1, static_cast<int>(std::lround(cx)) + kStarReach);
    const int top = std::max(0, static_cast<int>(std::lround(cy)) - kStarReach);
    const int bottom = std::min(s.height - 1, static_cast<int>(std::lround(cy)) + kStarReach);
    double total = 0.0, sx = 0.0, sy = 0.0;
    int pixels = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int value = s.At(x, y);
            if (value <= threshold) continue;
            const double weight = value - star.background;
            total += weight;
            sx += weight * x;
            sy += weight * y;
            ++pixels;
        }
    }
    if (total <= 0.0) return false;
    star.x = s.x0 + sx / total;
    star.y = s.y0 + sy / total;
    star.brightness = total;
    star.pixels = pixels;
    return true;
}

}  // namespace

StarCentroid MeasureStarCentroid(GWorldWrapper& frame, Rect rect) {
    StarCentroid star;
    // A square the star-lost rule finds empty (a dark frame, a cloud, noise alone)
    // holds no star, whatever few noisy pixels pass the threshold.
    if (!GuideSquareHoldsStar(frame, rect)) return star;
    const SquareValues s = ReadSquare(frame, rect);
    if (s.width <= 2 * kStarRingWidth || s.height <= 2 * kStarRingWidth) return star;
    MeasureRing(s, star);
    const double threshold = star.background + kNoiseSigmas * star.noiseSigma;
    int peakX = 0, peakY = 0;
    if (!FindPeak(s, threshold, peakX, peakY)) return star;
    if (!WeighAround(s, threshold, peakX, peakY, star)) return star;
    // Once more about the centre found, so that the counted box sits on the star.
    star.found = WeighAround(s, threshold, star.x - s.x0, star.y - s.y0, star);
    return star;
}
