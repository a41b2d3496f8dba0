// The simulated sky's field placed by an INDI telescope's reports: right ascension
// east (scaled by the declination's cosine), declination north (turned round west of
// the pier, as the telescope simulator turns its axis), a slew's end placing the field
// afresh, and reports of other devices passed over. The reports are handed in as the
// server's connection would queue them.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "platform/services/IndiClient.h"
#include "sim/IndiPointing.h"
#include "sim/SimulatedCamera.h"
#include "tests/support/ToolboxFixture.h"

namespace {

// Reports name this device unless a test passes another; the pointing is built for it, so a report
// naming any other device is passed over.
constexpr const char* kDevice = "Telescope Simulator";
// One second of right ascension in hours. At declination 0 and 1 arc second a pixel it moves the
// field 15 pixels east, since RA hours × 15 gives degrees.
constexpr double kSecondOfRaInHours = 1.0 / 3600.0;

// The state defaults to kOk, a report with no slew under way. Tests build reports that must be
// passed over by changing the device, property, kind or elements of the event returned here.
IndiEvent Coordinates(double raHours, double decDegrees, IndiState state = IndiState::kOk,
                      const std::string& device = kDevice) {
    IndiEvent e;
    e.kind = IndiEvent::Kind::kPropertyUpdated;
    e.device = device;
    e.property = "EQUATORIAL_EOD_COORD";
    e.state = state;
    e.type = IndiEvent::Type::kNumber;
    e.elements = {IndiElement{.name = "RA", .number = raHours}, IndiElement{.name = "DEC", .number = decDegrees}};
    return e;
}

// Exactly one of the two switch elements is on. With PIER_WEST on, the table expects declination
// moves to count the other way north.
IndiEvent PierSide(bool west) {
    IndiEvent e;
    e.kind = IndiEvent::Kind::kPropertyDefined;
    e.device = kDevice;
    e.property = "TELESCOPE_PIER_SIDE";
    e.type = IndiEvent::Type::kSwitch;
    e.elements = {IndiElement{.name = "PIER_WEST", .on = west}, IndiElement{.name = "PIER_EAST", .on = !west}};
    return e;
}

// Takes degrees. The expected east offset is RA seconds × 15 × cos(dec) ÷ scale; two seconds at 60
// degrees gives 30 × 0.5 = 15 pixels.
double Cos(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

// One move from the first position to the second. scale is arc seconds a pixel, and east and north
// are the expected offsets in pixels. For example, +4 arc seconds of declination west of the pier
// at 0.5 arc seconds a pixel gives −4 ÷ 0.5 = −8.
struct MoveCase {
    const char* what;
    double fromRa, fromDec, toRa, toDec;
    bool pierWest;
    double scale;
    double east, north;
};

// Lets gtest print a failing case by its description instead of its bytes.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.what; }

class PointingMoves : public ::testing::TestWithParam<MoveCase> {};

// Pier side first, then a first position that becomes the reference with a zero offset. Only the
// second report's difference from it is checked.
TEST_P(PointingMoves, FollowTheTelescope) {
    const MoveCase& c = GetParam();
    IndiPointing pointing(nullptr, kDevice, c.scale);
    pointing.HandleEvent(PierSide(c.pierWest));
    EXPECT_FALSE(pointing.HasPointing());
    pointing.HandleEvent(Coordinates(c.fromRa, c.fromDec));
    EXPECT_TRUE(pointing.HasPointing());
    EXPECT_DOUBLE_EQ(pointing.Offset().east, 0.0) << "the field is placed where the telescope first points";
    pointing.HandleEvent(Coordinates(c.toRa, c.toDec));
    EXPECT_NEAR(pointing.Offset().east, c.east, 1e-6);
    EXPECT_NEAR(pointing.Offset().north, c.north, 1e-6);
}

// Across 0h the short way round counts: 23h59m59s to 0h00m02s is 3 seconds, 45 pixels east, not a
// jump of nearly 24 hours.
INSTANTIATE_TEST_SUITE_P(
    Table, PointingMoves,
    ::testing::Values(
        // One second of right ascension is 15 arc seconds on the equator.
        MoveCase{"east on the equator", 5.0, 0.0, 5.0 + kSecondOfRaInHours, 0.0, false, 1.0, 15.0, 0.0},
        MoveCase{"east at 60 degrees", 5.0, 60.0, 5.0 + 2 * kSecondOfRaInHours, 60.0, false, 1.0, 30.0 * Cos(60.0),
                 0.0},
        MoveCase{"west at 20 degrees, 2 arcsec a pixel", 5.0, 20.0, 5.0 - kSecondOfRaInHours, 20.0, false, 2.0,
                 -7.5 * Cos(20.0), 0.0},
        MoveCase{"east across 0h", 23.0 + 3599.0 / 3600.0, 0.0, 2 * kSecondOfRaInHours, 0.0, false, 1.0, 45.0, 0.0},
        MoveCase{"west across 0h", kSecondOfRaInHours, 0.0, 24.0 - kSecondOfRaInHours, 0.0, false, 1.0, -30.0, 0.0},
        MoveCase{"north east of the pier", 5.0, 30.0, 5.0, 30.0 + 10.0 / 3600.0, false, 1.0, 0.0, 10.0},
        MoveCase{"declination falls west of the pier", 5.0, 30.0, 5.0, 30.0 - 10.0 / 3600.0, true, 1.0, 0.0, 10.0},
        MoveCase{"declination rises west of the pier", 5.0, -30.0, 5.0, -30.0 + 4.0 / 3600.0, true, 0.5, 0.0,
                 -8.0}),
    [](const auto& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so every other character of
        // the description becomes '_'.
        for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(IndiPointing, ASlewsEndPlacesTheFieldAfresh) {
    IndiPointing pointing(nullptr, kDevice, 1.0);
    // While the reports are kBusy the field follows the slew. From 90 to 89 degrees is −3600 arc
    // seconds, at 1 arc second a pixel.
    pointing.HandleEvent(Coordinates(5.0, 90.0, IndiState::kIdle));
    pointing.HandleEvent(Coordinates(5.0, 89.5, IndiState::kBusy));
    pointing.HandleEvent(Coordinates(5.0, 89.0, IndiState::kBusy));
    EXPECT_NEAR(pointing.Offset().north, -3600.0, 1e-6) << "a slew under way is followed";
    // The first kOk after kBusy ends the slew. 88.9 becomes the new reference, so both offsets go
    // back to zero rather than −3960.
    pointing.HandleEvent(Coordinates(5.0, 88.9, IndiState::kOk));
    EXPECT_DOUBLE_EQ(pointing.Offset().north, 0.0);
    EXPECT_DOUBLE_EQ(pointing.Offset().east, 0.0);
    // A guide pulse or manual motion afterwards is no slew: the field follows it.
    pointing.HandleEvent(Coordinates(5.0, 88.9 + 5.0 / 3600.0, IndiState::kOk));
    EXPECT_NEAR(pointing.Offset().north, 5.0, 1e-6);
    pointing.HandleEvent(Coordinates(5.0, 88.9 + 7.0 / 3600.0, IndiState::kOk));
    EXPECT_NEAR(pointing.Offset().north, 7.0, 1e-6);
}

// A telescope set somewhere without a slew (its first true position after the zeros a
// driver shows on connecting, a sync) jumps: the field is placed there afresh, and
// small moves from there are followed.
TEST(IndiPointing, AJumpOfMoreThanADegreePlacesTheFieldAfresh) {
    IndiPointing pointing(nullptr, kDevice, 1.0);
    // The zeros first, then a jump of 90 degrees in declination: the field is placed afresh at
    // 19.7h, 90 degrees.
    pointing.HandleEvent(Coordinates(0.0, 0.0, IndiState::kIdle));
    pointing.HandleEvent(Coordinates(19.7, 90.0, IndiState::kIdle));
    EXPECT_DOUBLE_EQ(pointing.Offset().north, 0.0);
    pointing.HandleEvent(Coordinates(19.7, 89.5, IndiState::kIdle));
    EXPECT_NEAR(pointing.Offset().north, -1800.0, 1e-6) << "half a degree is followed";
    // 3h, 10 degrees is more than a degree from 19.7h, 89.5 degrees, so the reference moves there
    // and the earlier −1800 is dropped.
    pointing.HandleEvent(Coordinates(3.0, 10.0, IndiState::kOk));
    EXPECT_DOUBLE_EQ(pointing.Offset().north, 0.0);
    EXPECT_DOUBLE_EQ(pointing.Offset().east, 0.0);
    pointing.HandleEvent(Coordinates(3.0 + kSecondOfRaInHours, 10.0, IndiState::kOk));
    EXPECT_NEAR(pointing.Offset().east, 15.0 * Cos(10.0), 1e-6);
}

TEST(IndiPointing, ReportsOfOtherDevicesAndPropertiesArePassedOver) {
    IndiPointing pointing(nullptr, kDevice, 1.0);
    // Sets the reference at 5h, 20 degrees. Each report after it differs by far more than a
    // degree, so any of them taken would move the field away from zero.
    pointing.HandleEvent(Coordinates(5.0, 20.0));
    pointing.HandleEvent(Coordinates(6.0, 30.0, IndiState::kOk, "Other Telescope"));
    IndiEvent target = Coordinates(7.0, 40.0);
    target.property = "EQUATORIAL_COORD";
    pointing.HandleEvent(target);
    IndiEvent removed = Coordinates(8.0, 50.0);
    removed.kind = IndiEvent::Kind::kPropertyRemoved;
    pointing.HandleEvent(removed);
    EXPECT_DOUBLE_EQ(pointing.Offset().east, 0.0);
    EXPECT_DOUBLE_EQ(pointing.Offset().north, 0.0);
    IndiEvent partial = Coordinates(9.0, 60.0);
    // Drops DEC, leaving RA alone.
    partial.elements.pop_back();
    pointing.HandleEvent(partial);
    EXPECT_DOUBLE_EQ(pointing.Offset().east, 0.0) << "a report without both coordinates";
}

// The camera adds the sky's drift to the telescope's pointing; without a telescope
// outside the program its field drifts as before.
class IndiPointingCamera : public ToolboxTest {};

// One camera follows the telescope; the other has no pointing and only drifts.
TEST_F(IndiPointingCamera, AddsTheSkysDriftToTheTelescopesPointing) {
    SkySettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.driftEast = 0.5;
    settings.driftNorth = -0.25;
    auto pointing = std::make_unique<IndiPointing>(nullptr, kDevice, 1.0);
    IndiPointing* telescope = pointing.get();
    SimulatedCamera following(settings, nullptr, nullptr, std::move(pointing));
    SimulatedCamera drifting(settings, nullptr, nullptr);
    std::vector<uint8_t> pixels(64 * 48 * 4);
    const FrameTarget target{pixels.data(), 64 * 4, 64, 48};
    // A delivery starts each camera's frame count, from which its drift is measured.
    following.DeliverEach(target, [](uint64_t) { return true; });
    drifting.DeliverEach(target, [](uint64_t) { return true; });
    // The reference is 5h, 0 degrees. The next report adds 15 arc seconds east and 3 north, so 15
    // and 3 pixels at scale 1.
    telescope->HandleEvent(Coordinates(5.0, 0.0));
    telescope->HandleEvent(Coordinates(5.0 + kSecondOfRaInHours, 3.0 / 3600.0));
    const uint64_t first = SimulatedCamera::FrameNumberAt(MicrosecondsNow());
    // Four seconds of frames on: the drift is 0.5 × 4 = 2 east and −0.25 × 4 = −1 north, which the
    // following camera adds to the telescope's offset.
    const uint64_t later = first + 4 * SimulatedSky::kFramesPerSecond;
    const MountPosition followed = following.PointingAt(later);
    const MountPosition drifted = drifting.PointingAt(later);
    EXPECT_NEAR(drifted.east, 2.0, 1e-9);
    EXPECT_NEAR(drifted.north, -1.0, 1e-9);
    EXPECT_NEAR(followed.east, 15.0 + drifted.east, 1e-6);
    EXPECT_NEAR(followed.north, 3.0 + drifted.north, 1e-6);
}

}  // namespace
