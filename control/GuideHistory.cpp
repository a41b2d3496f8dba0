/*
 * Holds guide samples over a rolling window and gives the root mean squares of their axis errors,
 * skipping frames where the star was lost.
 */
#include "control/GuideHistory.h"

#include <cmath>

void GuideHistory::Add(const GuideSample& sample) {
    samples.push_back(sample);
    while (!samples.empty() && samples.front().seconds < sample.seconds - kKeptSeconds) samples.pop_front();
}

GuideRms GuideHistory::RmsOver(double seconds) const {
    GuideRms rms;
    if (samples.empty()) return rms;
    // The span counts back from the newest sample's time, not the clock: with samples at 100 and
    // 130 and seconds 20, only the one at 130 counts.
    const double from = samples.back().seconds - seconds;
    double sumEast = 0.0, sumNorth = 0.0;
    for (const GuideSample& s : samples) {
        if (s.seconds < from || s.starLost) continue;
        sumEast += s.east * s.east;
        sumNorth += s.north * s.north;
        ++rms.samples;
    }
    if (rms.samples == 0) return rms;
    rms.east = std::sqrt(sumEast / rms.samples);
    rms.north = std::sqrt(sumNorth / rms.samples);
    rms.total = std::sqrt((sumEast + sumNorth) / rms.samples);
    return rms;
}
