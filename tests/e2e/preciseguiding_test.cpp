// Precise guiding as an observer uses it on the simulated sky: chosen in the Misc
// menu, a shift-click on the brightest star calibrates the mount's axes on the sensor
// (whatever the camera's rotation) and then holds the star against drift, periodic
// error and seeing, with a guide log row for every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "control/GuideLog.h"
#include "tests/support/ObservingFixture.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int16_t kMiscMenu = 132;
constexpr int16_t kPreciseGuidingItem = 26;
constexpr int kStarMargin = 60;
// Fields whose brightest star has no bright neighbour in the guiding square.
constexpr uint32_t kSmallFieldSeed = 28;
constexpr double kGuideRate = MountSettings{}.guideRate;

MountSettings StillMount() {
    MountSettings s;
    s.periodicErrorAmplitude = 0.0;
    return s;
}

// The night of the budget: drift on both axes, periodic error, seeing.
MountSettings NightMount() {
    MountSettings s;
    s.driftEast = 0.5;
    s.driftNorth = 0.5;
    s.periodicErrorAmplitude = 2.0;
    s.periodicErrorPeriod = 240.0;
    return s;
}

std::vector<std::vector<std::string>> ReadCsvRows(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool columnsSeen = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (!columnsSeen) {
            columnsSeen = true;
            EXPECT_EQ(line, GuideLog::kColumns);
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ',')) fields.push_back(field);
        if (!line.empty() && line.back() == ',') fields.push_back("");
        rows.push_back(fields);
    }
    return rows;
}

class PreciseGuidingSession : public ObservingTest {
protected:
    void SetUp() override {
        ObservingTest::SetUp();
        const char* saved = std::getenv("XDG_STATE_HOME");
        if (saved != nullptr) savedStateHome = saved;
        setenv("XDG_STATE_HOME", stateHome.path().c_str(), 1);
    }
    void TearDown() override {
        // Put back first: the fixture below then puts back what it found.
        if (savedStateHome.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", savedStateHome.c_str(), 1);
        ObservingTest::TearDown();
    }

    // The sky at the camera's default black level (the sky's glow above black), the
    // mount given its port, precise guiding chosen, the brightest star shift-clicked.
    SkyStar StartGuiding(const MountSettings& mount, double rotation, double seeing) {
        StartObservatory(mount);
        ProgramOptions options = SkyOptions();
        options.sky.seed = kSmallFieldSeed;
        options.sky.cameraRotationDegrees = rotation;
        options.sky.seeingRms = seeing;
        options.frameWidth = 320;
        options.frameHeight = 240;
        Start(options);
        RunFor(1.0);
        AssignPortsInDialog({{PortIndex(MountLabel()), SerialInterface::kAutoGuideFtn}});
        ChooseMenuItem(kMiscMenu, kPreciseGuidingItem);
        EXPECT_TRUE(app().GetAutoGuider()->GetPreciseGuiding());
        const SkyStar star = BrightestStar(kStarMargin);
        EXPECT_GT(star.flux, 0.0);
        ClickFrame(Point{static_cast<int16_t>(std::lround(star.y)), static_cast<int16_t>(std::lround(star.x))},
                   shiftKey);
        return star;
    }

    // Passes until the calibration is over (at most a minute of the clock).
    void RunUntilCalibrated() {
        for (int i = 0; i < 60 && app().GetAutoGuider()->GetCalibrating(); ++i) RunFor(1.0);
    }

    TempFolder stateHome{"scopecam-state"};
    std::string savedStateHome;
};

// The motion of the field in the image for a pulse of one second, as the sky turns the
// mount's axes: east moves the stars left, north down, at no rotation.
GuideVector Expected(double eastPart, double northPart, double degrees) {
    const double t = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    const double fieldEast = c * eastPart - s * northPart;
    const double fieldNorth = s * eastPart + c * northPart;
    return GuideVector{-fieldEast * kGuideRate, fieldNorth * kGuideRate};
}

class Calibration : public PreciseGuidingSession, public ::testing::WithParamInterface<double> {};

TEST_P(Calibration, MeasuresTheRatesAndAnglesOfBothAxes) {
    const double rotation = GetParam();
    StartGuiding(StillMount(), rotation, 0.0);
    AutoGuider* guider = app().GetAutoGuider();
    EXPECT_TRUE(guider->GetCalibrating()) << "calibration starts with the first guided star";
    RunUntilCalibrated();
    ASSERT_TRUE(guider->GetCalibrated()) << guider->GetCalibration().Failure();
    const GuideAxes& axes = guider->GetGuideAxes();
    const GuideVector east = Expected(1.0, 0.0, rotation);
    const GuideVector north = Expected(0.0, 1.0, rotation);
    // Within 5 % of the rate, the direction within the same share of a radian.
    EXPECT_NEAR(axes.east.Length(), kGuideRate, 0.05 * kGuideRate);
    EXPECT_NEAR(axes.north.Length(), kGuideRate, 0.05 * kGuideRate);
    EXPECT_NEAR(axes.east.x, east.x, 0.05 * kGuideRate);
    EXPECT_NEAR(axes.east.y, east.y, 0.05 * kGuideRate);
    EXPECT_NEAR(axes.north.x, north.x, 0.05 * kGuideRate);
    EXPECT_NEAR(axes.north.y, north.y, 0.05 * kGuideRate);
    EXPECT_NEAR(std::remainder(axes.east.AngleDegrees() - east.AngleDegrees(), 360.0), 0.0, 3.0);
    EXPECT_NEAR(std::remainder(axes.north.AngleDegrees() - north.AngleDegrees(), 360.0), 0.0, 3.0);
    EXPECT_TRUE(axes.decMeasured);
    EXPECT_LT(axes.decBacklashSeconds, 0.1) << "the simulated mount has no backlash";
    EXPECT_NE(app().GetDataWindow()->GetPortMessage().find("Calibrated: RA"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CameraRotations, Calibration, ::testing::Values(0.0, 30.0, 90.0));

TEST_F(PreciseGuidingSession, HoldsTheStarForThreeMinutesOfARealNight) {
    const SkyStar star = StartGuiding(NightMount(), 0.0, 0.3);
    AutoGuider* guider = app().GetAutoGuider();
    // The goal cross sits on the star, the sky's background notwithstanding.
    EXPECT_NEAR(guider->GetStarGoalX(), star.x, 0.5);
    EXPECT_NEAR(guider->GetStarGoalY(), star.y, 0.5);
    const double goalX = guider->GetStarGoalX(), goalY = guider->GetStarGoalY();
    RunUntilCalibrated();
    ASSERT_TRUE(guider->GetCalibrated()) << guider->GetCalibration().Failure();
    // The drift of the calibration's seconds is made good.
    RunFor(10.0);

    double worst = 0.0, sumSquares = 0.0;
    int frames = 0;
    uint64_t lastFrame = 0;
    RunFor(180.0, 1, [&] {
        const uint64_t frame = SimulatedCamera::FrameNumberAt(clock().PeekMicros());
        if (frame == lastFrame) return;
        lastFrame = frame;
        const SkyStar now = FindStar(star, goalX, goalY);
        const double error = std::hypot(now.x - goalX, now.y - goalY);
        worst = std::max(worst, error);
        sumSquares += error * error;
        ++frames;
        EXPECT_LE(error, 1.5) << "frame " << frame;
    });
    EXPECT_GT(frames, 180 * 30 * 9 / 10);
    RecordProperty("worstError", std::to_string(worst));
    RecordProperty("rmsError", std::to_string(std::sqrt(sumSquares / frames)));
    SimulatedMount& mount = observatory().Mount();
    EXPECT_EQ(mount.MalformedCount(), 0);

    // The log: a row for every frame measured, numbered in order, and the pulses it
    // lists are the moves the mount made.
    const std::string path = guider->GetGuideLog().Path();
    ASSERT_EQ(std::filesystem::path(path).parent_path().string(), stateHome.path() + "/scopecam");
    Stop();
    const auto rows = ReadCsvRows(path);
    ASSERT_FALSE(rows.empty());
    double eastSeconds = 0.0, northSeconds = 0.0, lastTime = -1.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        ASSERT_EQ(r.size(), 14u) << "row " << i;
        EXPECT_EQ(std::stol(r[1]), static_cast<long>(i + 1));
        EXPECT_GE(std::stod(r[0]), lastTime);
        lastTime = std::stod(r[0]);
        if (r[13] == "1") continue;
        const double ms = std::stod(r[9]) / 1000.0, nsMs = std::stod(r[11]) / 1000.0;
        eastSeconds += r[8] == "E" ? ms : r[8] == "W" ? -ms : 0.0;
        northSeconds += r[10] == "N" ? nsMs : r[10] == "S" ? -nsMs : 0.0;
    }
    // Every frame of the session: the three minutes and the calibration before them.
    EXPECT_GE(static_cast<int>(rows.size()), frames);
    EXPECT_LE(static_cast<int>(rows.size()), frames + 60 * 30);
    EXPECT_NEAR(eastSeconds * kGuideRate, mount.MovedBy().east, 0.03 * std::abs(mount.MovedBy().east) + 1.0);
    EXPECT_NEAR(northSeconds * kGuideRate, mount.MovedBy().north, 0.03 * std::abs(mount.MovedBy().north) + 1.0);
}

}  // namespace
