// The calibration of precise guiding: the mount is moved along each axis and the
// star's motion on the sensor measured, which gives for a pulse of each direction how
// many pixels a second the star moves and which way (so a camera turned at any angle,
// or mirrored, works), and the declination axis's backlash.
//
// Each axis is moved in four legs of the same length: two one way, two back. The
// second leg of each pair starts with the gears already engaged, so those two give the
// rate free of backlash and of a steady drift of the sky (which adds the same to
// both); the third leg, the first after the turn, comes out shorter by the backlash.
// Between legs the star is measured, once the axis is still and a few frames have
// settled, as the mean of a few frames (the seeing averages out).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "control/SerialInterface.h"

// A star's motion on the sensor in image pixels a second while the mount moves that
// way at its guide rate.
struct GuideVector {
    double x = 0.0;
    double y = 0.0;
    double Length() const;
    // The direction in degrees, counter-clockwise from the image's right as seen (image
    // y grows downward), -180 .. 180.
    double AngleDegrees() const;
};

struct GuideAxes {
    GuideVector east;   // the star's motion during an east pulse
    GuideVector north;  // during a north pulse
    // Seconds of a north-south pulse lost after the axis turns round.
    double decBacklashSeconds = 0.0;
    // False when the declination axis was not moved (declination guiding disabled):
    // north is then taken at right angles to east, as the orientation flips say.
    bool decMeasured = false;
};

class GuideCalibration {
public:
    // The length of a leg.
    static constexpr int kLegTicks = 60;
    // Frames let pass once the axis is still, then frames averaged.
    static constexpr int kSettleFrames = 2;
    static constexpr int kAveragedFrames = 4;
    // A leg pair that moves the star less than this is no calibration.
    static constexpr double kLeastMovePixels = 3.0;

    using SendMove = std::function<bool(SerialInterface::CompassDirection, int ticks)>;

    // Starts afresh: east-west legs, and north-south ones when withDec.
    // northIsUp, eastIsRight: the orientation flips, for north without withDec.
    void Begin(bool withDec, bool northIsUp, bool eastIsRight);
    // A frame in which the star was found at (x, y); axesStill: no guide move under way.
    // Sends the next leg's move through send when its turn has come.
    void OnStar(double x, double y, bool axesStill, const SendMove& send);
    // The star was lost: the calibration fails.
    void LoseStar();

    bool Running() const { return running; }
    bool Succeeded() const { return succeeded; }
    // Why the last calibration failed; empty when it did not.
    const std::string& Failure() const { return failure; }
    const GuideAxes& Result() const { return result; }
    // Which leg is under way (0 measuring the start), of LegCount().
    int Leg() const { return static_cast<int>(positions.size()); }
    int LegCount() const { return static_cast<int>(legs.size()); }

private:
    struct Position {
        double x, y;
    };
    enum class Phase { kAveraging, kSending, kMoving, kSettling };

    void RecordPosition();
    void Finish();
    void Fail(const std::string& why);
    // The motion a second of a leg pair: the second legs of the two ways.
    GuideVector RateOf(size_t firstLeg) const;
    Position LegMotion(size_t leg) const;

    std::vector<SerialInterface::CompassDirection> legs;
    std::vector<Position> positions;
    Phase phase = Phase::kAveraging;
    int framesInPhase = 0;
    double sumX = 0.0, sumY = 0.0;
    bool running = false;
    bool succeeded = false;
    bool withDec = false;
    bool northIsUp = true;
    bool eastIsRight = true;
    std::string failure;
    GuideAxes result;
};
