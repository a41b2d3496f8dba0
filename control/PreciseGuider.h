// Precise guiding, frame by frame: the star's error from the goal is split along the
// calibrated axes into seconds of east-west and north-south pulse, and each axis gets
// a pulse in proportion to its error: a share of it (the aggressiveness) mixed with
// the axis's last move (the hysteresis, which steadies it against the seeing), nothing
// below the smallest move worth making, and never longer than the longest pulse.
#pragma once

#include "control/GuideCalibration.h"
#include "control/SerialInterface.h"

// What precise guiding made of one frame: the error along each axis in pixels (the
// star's motion the mount must undo; positive east and north), and the pulse asked
// of each axis (0 ticks: none).
struct AxisPulse {
    SerialInterface::CompassDirection direction = SerialInterface::kEast;
    int ticks = 0;
};

struct PreciseCorrection {
    double errorX = 0.0;  // star - goal, image pixels
    double errorY = 0.0;
    double errorEast = 0.0;  // pixels of east pulse that would bring the star home
    double errorNorth = 0.0;
    AxisPulse eastWest{SerialInterface::kEast, 0};
    AxisPulse northSouth{SerialInterface::kNorth, 0};
};

class PreciseGuider {
public:
    static constexpr double kAggressiveness = 0.7;
    static constexpr double kHysteresis = 0.1;
    static constexpr double kMinimumMovePixels = 0.15;
    // The longest pulse: one second and a half.
    static constexpr int kMaxPulseTicks = 90;

    void SetAxes(const GuideAxes& calibrated) { axes = calibrated; lastEast = lastNorth = 0.0; }
    const GuideAxes& Axes() const { return axes; }
    // A new goal: the axes' last moves are forgotten.
    void ResetHistory() { lastEast = lastNorth = 0.0; }

    // The pulses for a frame whose star lies (errorX, errorY) from the goal.
    // eastWestFree, northSouthFree: whether the axis may take a pulse now (it is still,
    // and for north-south, declination guiding is on); a busy axis gets none and
    // keeps its history.
    PreciseCorrection Correct(double errorX, double errorY, bool eastWestFree, bool northSouthFree);

    // The flips after calibration: the axis's pulses now move the star the other way.
    void FlipNorthSouth();
    void FlipEastWest();

private:
    // The pulse for an error along an axis, in pixels of that axis's move.
    AxisPulse PulseFor(double errorPixels, double& last, double rate, SerialInterface::CompassDirection positive,
                       SerialInterface::CompassDirection negative) const;

    GuideAxes axes;
    double lastEast = 0.0;
    double lastNorth = 0.0;
};
