// The sky's seeing and the camera's rotation: where the field of a frame lies for a
// mount pointing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/SimulatedSky.h"

namespace {

SimulatedSky SkyWith(double seeing, double rotation, uint32_t seed = 5) {
    SkySettings s;
    s.seed = seed;
    s.width = 64;
    s.height = 48;
    s.seeingRms = seeing;
    s.cameraRotationDegrees = rotation;
    return SimulatedSky(s);
}

TEST(SkySeeing, StillAirAndNoRotationLeaveThePointingAsItIs) {
    const SimulatedSky sky = SkyWith(0.0, 0.0);
    for (uint64_t frame : {0u, 1u, 977u}) {
        const MountPosition p = sky.ApparentPointing(frame, MountPosition{3.25, -7.5});
        EXPECT_EQ(p.east, 3.25);
        EXPECT_EQ(p.north, -7.5);
    }
}

// Over many frames the jitter has the asked root mean square over both axes, half of
// the mean square on each, no mean, and little correlation between the axes.
TEST(SkySeeing, JittersWithTheAskedRmsAboutTheTruePlace) {
    const SimulatedSky sky = SkyWith(0.3, 0.0);
    const MountPosition truth{10.0, 20.0};
    constexpr int kFrames = 20000;
    double sumE = 0, sumN = 0, sumEE = 0, sumNN = 0, sumEN = 0;
    for (int f = 0; f < kFrames; ++f) {
        const MountPosition p = sky.ApparentPointing(static_cast<uint64_t>(f), truth);
        const double e = p.east - truth.east, n = p.north - truth.north;
        sumE += e;
        sumN += n;
        sumEE += e * e;
        sumNN += n * n;
        sumEN += e * n;
    }
    EXPECT_NEAR(std::sqrt((sumEE + sumNN) / kFrames), 0.3, 0.01);
    EXPECT_NEAR(std::sqrt(sumEE / kFrames), 0.3 / std::numbers::sqrt2, 0.01);
    EXPECT_NEAR(sumE / kFrames, 0.0, 0.01);
    EXPECT_NEAR(sumN / kFrames, 0.0, 0.01);
    EXPECT_NEAR(sumEN / kFrames, 0.0, 0.005);
}

TEST(SkySeeing, TheSameSeedAndFrameGiveTheSameJitter) {
    const MountPosition truth{0.0, 0.0};
    const MountPosition a = SkyWith(0.3, 0.0, 9).ApparentPointing(1234, truth);
    const MountPosition b = SkyWith(0.3, 0.0, 9).ApparentPointing(1234, truth);
    const MountPosition other = SkyWith(0.3, 0.0, 9).ApparentPointing(1235, truth);
    const MountPosition otherSeed = SkyWith(0.3, 0.0, 10).ApparentPointing(1234, truth);
    EXPECT_EQ(a.east, b.east);
    EXPECT_EQ(a.north, b.north);
    EXPECT_NE(a.east, other.east);
    EXPECT_NE(a.east, otherSeed.east);
}

// A move east of one pixel, then north, with the camera turned: the field moves the
// same distance along the turned axes, and the seeing plays no part in FieldPointing.
TEST(SkySeeing, TheCameraRotationTurnsTheMountsAxes) {
    struct Case {
        double degrees;
        MountPosition east;   // the field's offset for one pixel east
        MountPosition north;  // for one pixel north
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {0.0, {1.0, 0.0}, {0.0, 1.0}},
        {90.0, {0.0, 1.0}, {-1.0, 0.0}},
        {45.0, {h, h}, {-h, h}},
        {-90.0, {0.0, -1.0}, {1.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const SimulatedSky sky = SkyWith(0.3, c.degrees);
        const MountPosition e = sky.FieldPointing(MountPosition{1.0, 0.0});
        const MountPosition n = sky.FieldPointing(MountPosition{0.0, 1.0});
        EXPECT_NEAR(e.east, c.east.east, 1e-12);
        EXPECT_NEAR(e.north, c.east.north, 1e-12);
        EXPECT_NEAR(n.east, c.north.east, 1e-12);
        EXPECT_NEAR(n.north, c.north.north, 1e-12);
    }
}

}  // namespace
