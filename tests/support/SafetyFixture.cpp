/*
 * Starts a guiding session and reads the simulated devices back, each reader stepping its device
 * first so that bytes written since its last step count.
 */
#include "tests/support/SafetyFixture.h"

#include <gtest/gtest.h>

void SafetyTest::StartSession(const MountSettings& mount, int width, int height, uint32_t seed) {
    StartObservatory(mount);
    ProgramOptions options = SkyOptions();
    // The sky black, as the observer sets it for guiding.
    options.sky.blackLevel = -3.0f;
    options.sky.seed = seed;
    options.frameWidth = width;
    options.frameHeight = height;
    Start(options);
    // The mount's port gets the autoguide function and the board's the SV203 one; the assertion
    // checks that an autoguide port was taken.
    AssignPortsInDialog({{PortIndex(MountLabel()), SerialInterface::kAutoGuideFtn},
                         {PortIndex(SimulatedObservatory::kBoardLabel), SerialInterface::kSV203Ftn}});
    ASSERT_FALSE(app().GetSerialInterface()->NoAutoGuideSerialPort());
    RunFor(0.5);
}

bool SafetyTest::MountStill() {
    Mount().Step();
    return !(Mount().MovingNorth() || Mount().MovingSouth() || Mount().MovingEast() || Mount().MovingWest());
}

std::string SafetyTest::MountMotion() {
    Mount().Step();
    std::string motion;
    if (Mount().MovingNorth()) motion += "north ";
    if (Mount().MovingSouth()) motion += "south ";
    if (Mount().MovingEast()) motion += "east ";
    if (Mount().MovingWest()) motion += "west ";
    // Directions are joined with a trailing space, e.g. "north east "; none gives "still".
    return motion.empty() ? "still" : motion;
}

bool SafetyTest::ExposureLineOn() {
    observatory().Board().Step();
    return observatory().Board().ExposureOn();
}

void SafetyTest::GuideOnBrightestStar() {
    const SkyStar star = BrightestStar(60);
    ASSERT_GT(star.flux, 0.0) << "a star well inside the frame";
    // Point lists v before h, so the star's y goes first.
    ClickFrame(Point{static_cast<int16_t>(star.y), static_cast<int16_t>(star.x)}, shiftKey);
}
