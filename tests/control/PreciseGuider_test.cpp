// PreciseGuider: pulses in proportion to the error along the calibrated axes.
#include <gtest/gtest.h>

#include <cmath>

#include "control/PreciseGuider.h"

namespace {

// The simulated mount's guide rate with the camera as it comes: an east pulse moves the
// star left, a north pulse down, 7.5 pixels a second.
GuideAxes Straight() {
    GuideAxes a;
    a.east = GuideVector{-7.5, 0.0};
    a.north = GuideVector{0.0, 7.5};
    a.decMeasured = true;
    return a;
}

TEST(PreciseGuider, PulsesInProportionToTheErrorWithTheAggressiveness) {
    PreciseGuider g;
    g.SetAxes(Straight());
    // The star 1 pixel right of and 2 pixels above the goal: east moves it back left,
    // north moves it down. 0.7 * 0.9 of each (no last move yet), at 7.5 px/s in ticks.
    const PreciseCorrection c = g.Correct(1.0, -2.0, true, true);
    EXPECT_NEAR(c.errorEast, 1.0, 1e-12);
    EXPECT_NEAR(c.errorNorth, 2.0, 1e-12);
    EXPECT_EQ(c.eastWest.direction, SerialInterface::kEast);
    EXPECT_EQ(c.eastWest.ticks, std::lround(0.7 * 0.9 * 1.0 / 7.5 * 60));
    EXPECT_EQ(c.northSouth.direction, SerialInterface::kNorth);
    EXPECT_EQ(c.northSouth.ticks, std::lround(0.7 * 0.9 * 2.0 / 7.5 * 60));
    // The next frame mixes the last move in: 0.7 * (0.9 * 1 + 0.1 * 0.63).
    const PreciseCorrection next = g.Correct(1.0, 0.0, true, true);
    EXPECT_EQ(next.eastWest.ticks, std::lround(0.7 * (0.9 * 1.0 + 0.1 * 0.63) / 7.5 * 60));
    EXPECT_EQ(next.northSouth.ticks, 0);
}

TEST(PreciseGuider, SmallErrorsBusyAxesAndLongPulsesAreHeldBack) {
    PreciseGuider g;
    g.SetAxes(Straight());
    EXPECT_EQ(g.Correct(0.14, -0.14, true, true).eastWest.ticks, 0) << "below the minimum move";
    EXPECT_EQ(g.Correct(0.14, -0.14, true, true).northSouth.ticks, 0);
    const PreciseCorrection busy = g.Correct(-3.0, 3.0, false, true);
    EXPECT_EQ(busy.eastWest.ticks, 0) << "an axis still moving takes no pulse";
    EXPECT_EQ(busy.northSouth.direction, SerialInterface::kSouth);
    EXPECT_EQ(g.Correct(-100.0, 0.0, true, true).eastWest.ticks, PreciseGuider::kMaxPulseTicks);
    EXPECT_EQ(g.Correct(-100.0, 0.0, true, true).eastWest.direction, SerialInterface::kWest);
}

// A camera turned 90 degrees and mirrored: the error is split on the axes as they lie.
TEST(PreciseGuider, SplitsTheErrorAlongTurnedAxesAndFollowsTheFlips) {
    GuideAxes a;
    a.east = GuideVector{0.0, 5.0};
    a.north = GuideVector{5.0, 0.0};
    PreciseGuider g;
    g.SetAxes(a);
    const PreciseCorrection c = g.Correct(0.0, -2.0, true, true);
    EXPECT_NEAR(c.errorEast, 2.0, 1e-12);
    EXPECT_NEAR(c.errorNorth, 0.0, 1e-12);
    EXPECT_EQ(c.eastWest.direction, SerialInterface::kEast);
    EXPECT_EQ(c.northSouth.ticks, 0);
    g.FlipEastWest();
    const PreciseCorrection flipped = g.Correct(0.0, -2.0, true, true);
    EXPECT_EQ(flipped.eastWest.direction, SerialInterface::kWest);
    EXPECT_EQ(flipped.eastWest.ticks, std::lround(0.7 * 0.9 * 2.0 / 5.0 * 60)) << "the flip forgets the last move";
}

}  // namespace
