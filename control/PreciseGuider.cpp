/*
 * Turns a star's pixel error into guide pulses on the calibrated east and north axes. Correct
 * solves for the move along each axis, and PulseFor blends it with that axis's last move and
 * converts it to ticks. The Flip methods reverse an axis and clear its history.
 */
#include "control/PreciseGuider.h"

#include <algorithm>
#include <cmath>

PreciseCorrection PreciseGuider::Correct(double errorX, double errorY, bool eastWestFree, bool northSouthFree) {
    PreciseCorrection c;
    c.errorX = errorX;
    c.errorY = errorY;
    const GuideVector& e = axes.east;
    const GuideVector& n = axes.north;
    // Seconds of each pulse that move the star by -error: solve
    // e * tEast + n * tNorth = -error on the calibrated (not always square) axes.
    const double det = e.x * n.y - e.y * n.x;
    // Parallel axes cannot be solved: only the errors are returned, with no pulse.
    if (det == 0.0) return c;
    const double tEast = (-errorX * n.y + errorY * n.x) / det;
    const double tNorth = (-e.x * errorY + e.y * errorX) / det;
    // With e=(2,0), n=(0,3) and error (4,-6): det=6, tEast=-2, tNorth=2, so errorEast=-4 and
    // errorNorth=6 pixels.
    c.errorEast = tEast * e.Length();
    c.errorNorth = tNorth * n.Length();
    if (eastWestFree)
        c.eastWest = PulseFor(c.errorEast, lastEast, e.Length(), SerialInterface::kEast, SerialInterface::kWest);
    if (northSouthFree)
        c.northSouth = PulseFor(c.errorNorth, lastNorth, n.Length(), SerialInterface::kNorth, SerialInterface::kSouth);
    return c;
}

AxisPulse PreciseGuider::PulseFor(double errorPixels, double& last, double rate, SerialInterface::CompassDirection positive,
                                  SerialInterface::CompassDirection negative) const {
    AxisPulse pulse{positive, 0};
    // A small error or an uncalibrated axis gives a zero pulse and clears the history.
    if (std::abs(errorPixels) < kMinimumMovePixels || rate <= 0.0) {
        last = 0.0;
        return pulse;
    }
    const double move = kAggressiveness * ((1.0 - kHysteresis) * errorPixels + kHysteresis * last);
    last = move;
    // rate is pixels per second at 60 ticks a second: a 3 pixel move at 2 pixels a second gives 90
    // ticks.
    const double ticks = std::abs(move) / rate * 60.0;
    pulse.ticks = std::min(kMaxPulseTicks, static_cast<int>(std::lround(ticks)));
    pulse.direction = move >= 0.0 ? positive : negative;
    return pulse;
}

void PreciseGuider::FlipNorthSouth() {
    axes.north.x = -axes.north.x;
    axes.north.y = -axes.north.y;
    // The last move was in the old sign, so it is dropped.
    lastNorth = 0.0;
}

void PreciseGuider::FlipEastWest() {
    axes.east.x = -axes.east.x;
    axes.east.y = -axes.east.y;
    lastEast = 0.0;
}
