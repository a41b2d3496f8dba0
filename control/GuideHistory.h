// The star's recent errors along the mount's two axes, for the guide graph: one
// sample per frame measured, kept for the last kKeptSeconds, and their root mean
// squares.
#pragma once

#include <deque>

struct GuideSample {
    double seconds = 0.0;  // of the clock
    double east = 0.0;     // error along the east-west axis, pixels
    double north = 0.0;    // along the north-south axis
    bool starLost = false;
};

struct GuideRms {
    double east = 0.0;
    double north = 0.0;
    double total = 0.0;
    int samples = 0;
};

class GuideHistory {
public:
    static constexpr double kKeptSeconds = 300.0;

    void Add(const GuideSample& sample);
    void Clear() { samples.clear(); }
    const std::deque<GuideSample>& Samples() const { return samples; }
    // Over the samples of the last seconds that found the star.
    GuideRms RmsOver(double seconds) const;

private:
    std::deque<GuideSample> samples;
};
