// The guiding budget on the simulated sky, printed (never a timed test): drift 0.5
// pixel a second on both axes, periodic error 2 pixels every 4 minutes, seeing 0.3
// pixel RMS, 10 minutes of the clock at 30 frames a second. For precise and for
// classic guiding: the RMS and the worst distance of the star (its true place, seeing
// aside) from where it was clicked, and for precise guiding how far the goal cross is
// from the star after the shift-click at the camera's black level of 10.
//
// Runs the whole program as the observing tests do (headless host, virtual clock,
// simulated mount on a pseudo terminal); the budget: precise RMS at most 0.5 pixel,
// goal cross within 0.5 pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/support/ObservingFixture.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int16_t kMiscMenu = 132;
constexpr int16_t kClassicGuidingItem = 25;
constexpr int16_t kPreciseGuidingItem = 26;
constexpr uint32_t kFieldSeed = 28;
constexpr double kSessionSeconds = 600.0;

struct Figures {
    double rms = 0.0;
    double worst = 0.0;
    double crossOffset = 0.0;  // the cross as drawn, on whole pixels
    double goalOffset = 0.0;   // the goal the guider holds
    bool calibrated = false;
};

class GuidingBudget : public ObservingTest {
protected:
    Figures Run(int16_t methodItem) {
        TempFolder state("scopecam-bench-state");
        setenv("XDG_STATE_HOME", state.path().c_str(), 1);
        MountSettings mount;
        mount.driftEast = 0.5;
        mount.driftNorth = 0.5;
        mount.periodicErrorAmplitude = 2.0;
        mount.periodicErrorPeriod = 240.0;
        StartObservatory(mount);
        ProgramOptions options = SkyOptions();
        options.sky.seed = kFieldSeed;
        options.sky.seeingRms = 0.3;
        options.sky.blackLevel = 10.0f;
        options.frameWidth = 320;
        options.frameHeight = 240;
        Start(options);
        RunFor(1.0);
        AssignPortsInDialog({{PortIndex(MountLabel()), SerialInterface::kAutoGuideFtn}});
        ChooseMenuItem(kMiscMenu, methodItem);
        const SkyStar star = BrightestStar(60);
        ClickFrame(Point{static_cast<int16_t>(std::lround(star.y)), static_cast<int16_t>(std::lround(star.x))},
                   shiftKey);
        AutoGuider* guider = app().GetAutoGuider();
        Figures f;
        const Point cross = guider->GetGoalCentroid();
        f.crossOffset = std::hypot(cross.h - star.x, cross.v - star.y);
        const double goalX = guider->GetPreciseGuiding() ? guider->GetStarGoalX() : cross.h;
        const double goalY = guider->GetPreciseGuiding() ? guider->GetStarGoalY() : cross.v;
        f.goalOffset = std::hypot(goalX - star.x, goalY - star.y);
        for (int i = 0; i < 60 && guider->GetCalibrating(); ++i) RunFor(1.0);
        f.calibrated = guider->GetCalibrated();
        RunFor(10.0);
        double sumSquares = 0.0;
        long frames = 0;
        uint64_t lastFrame = 0;
        RunFor(kSessionSeconds, 1, [&] {
            const uint64_t frame = SimulatedCamera::FrameNumberAt(clock().PeekMicros());
            if (frame == lastFrame) return;
            lastFrame = frame;
            const SkyStar now = FindStar(star, goalX, goalY);
            const double error = std::hypot(now.x - star.x, now.y - star.y);
            sumSquares += error * error;
            f.worst = std::max(f.worst, error);
            ++frames;
        });
        f.rms = frames > 0 ? std::sqrt(sumSquares / frames) : 0.0;
        Stop();
        unsetenv("XDG_STATE_HOME");
        return f;
    }
};

TEST_F(GuidingBudget, Precise) {
    const Figures f = Run(kPreciseGuidingItem);
    std::printf("precise guiding: calibrated %s, star RMS %.3f px (budget 0.5), worst %.3f px, goal %.3f px from "
                "the star (budget 0.5), goal cross drawn %.3f px from it\n",
                f.calibrated ? "yes" : "NO", f.rms, f.worst, f.goalOffset, f.crossOffset);
}

TEST_F(GuidingBudget, Classic) {
    const Figures f = Run(kClassicGuidingItem);
    std::printf("classic guiding: star RMS %.3f px, worst %.3f px, goal %.3f px from the star\n", f.rms, f.worst,
                f.goalOffset);
}

}  // namespace
