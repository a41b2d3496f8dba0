#include "control/GuideCalibration.h"

#include <cmath>
#include <numbers>

namespace {

using Direction = SerialInterface::CompassDirection;
constexpr double kLegSeconds = GuideCalibration::kLegTicks / 60.0;
// Axes closer than this to each other (the sine of their angle) cannot be told apart.
constexpr double kLeastAxisSine = 0.3;

}  // namespace

double GuideVector::Length() const { return std::hypot(x, y); }

// Image y grows downward, so the angle as seen counts -y.
double GuideVector::AngleDegrees() const { return std::atan2(-y, x) * 180.0 / std::numbers::pi; }

void GuideCalibration::Begin(bool dec, bool north, bool east) {
    withDec = dec;
    northIsUp = north;
    eastIsRight = east;
    legs = {SerialInterface::kEast, SerialInterface::kEast, SerialInterface::kWest, SerialInterface::kWest};
    if (withDec)
        legs.insert(legs.end(), {SerialInterface::kNorth, SerialInterface::kNorth, SerialInterface::kSouth,
                                 SerialInterface::kSouth});
    positions.clear();
    phase = Phase::kAveraging;
    framesInPhase = 0;
    sumX = sumY = 0.0;
    running = true;
    succeeded = false;
    failure.clear();
    result = GuideAxes{};
}

void GuideCalibration::OnStar(double x, double y, bool axesStill, const SendMove& send) {
    if (!running) return;
    switch (phase) {
        case Phase::kAveraging:
            sumX += x;
            sumY += y;
            if (++framesInPhase < kAveragedFrames) return;
            RecordPosition();
            return;
        case Phase::kSending:
            if (axesStill && send(legs[positions.size() - 1], kLegTicks)) phase = Phase::kMoving;
            return;
        case Phase::kMoving:
            if (!axesStill) return;
            phase = Phase::kSettling;
            framesInPhase = 0;
            return;
        case Phase::kSettling:
            if (++framesInPhase < kSettleFrames) return;
            phase = Phase::kAveraging;
            framesInPhase = 0;
            sumX = sumY = 0.0;
            return;
    }
}

void GuideCalibration::RecordPosition() {
    positions.push_back(Position{sumX / framesInPhase, sumY / framesInPhase});
    framesInPhase = 0;
    sumX = sumY = 0.0;
    if (positions.size() > legs.size()) {
        Finish();
        return;
    }
    phase = Phase::kSending;
}

void GuideCalibration::LoseStar() {
    if (running) Fail("the star was lost");
}

GuideCalibration::Position GuideCalibration::LegMotion(size_t leg) const {
    return Position{positions[leg + 1].x - positions[leg].x, positions[leg + 1].y - positions[leg].y};
}

// Legs first .. first + 3 go one way twice and back twice: the second of each way
// moves with the gears engaged; their difference is twice the move, the drift gone.
GuideVector GuideCalibration::RateOf(size_t first) const {
    const Position out = LegMotion(first + 1);
    const Position back = LegMotion(first + 3);
    return GuideVector{(out.x - back.x) / (2.0 * kLegSeconds), (out.y - back.y) / (2.0 * kLegSeconds)};
}

void GuideCalibration::Finish() {
    result.east = RateOf(0);
    if (result.east.Length() * kLegSeconds < kLeastMovePixels) return Fail("the star did not move east-west");
    if (withDec) {
        result.north = RateOf(4);
        if (result.north.Length() * kLegSeconds < kLeastMovePixels) return Fail("the star did not move north-south");
        // The first leg south after the turn: its motion less the drift, against the rate.
        const Position north2 = LegMotion(5), south2 = LegMotion(7), turn = LegMotion(6);
        const double driftX = (north2.x + south2.x) / 2.0, driftY = (north2.y + south2.y) / 2.0;
        const GuideVector& n = result.north;
        const double moved = -((turn.x - driftX) * n.x + (turn.y - driftY) * n.y) / (n.Length() * n.Length());
        result.decBacklashSeconds = std::max(0.0, kLegSeconds - moved);
        result.decMeasured = true;
    } else {
        // North at right angles to east: a quarter turn one way or the other, as the
        // flips say which way north lies from east in the image.
        const double side = (northIsUp == eastIsRight) ? 1.0 : -1.0;
        result.north = GuideVector{side * result.east.y, -side * result.east.x};
    }
    const GuideVector& e = result.east;
    const GuideVector& n = result.north;
    const double sine = (e.x * n.y - e.y * n.x) / (e.Length() * n.Length());
    if (std::abs(sine) < kLeastAxisSine) return Fail("the two axes move the star the same way");
    running = false;
    succeeded = true;
}

void GuideCalibration::Fail(const std::string& why) {
    running = false;
    succeeded = false;
    failure = why;
}
