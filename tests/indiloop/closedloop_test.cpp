// Guiding closed through a real INDI server: the simulated sky follows the telescope
// simulator's pointing and drifts half a pixel a second; the program, on the real
// clock (the simulator runs on it), guides that telescope on a star chosen with a
// shift-click. Beside it a second server's telescope is left alone with a camera on
// the same sky, so that the two three-minute runs go on at once: the guided star stays
// within 4 pixels of its goal, the unguided field drifts far beyond.
//
// Where the star is, is read from the sky itself (its stars at the camera's pointing),
// apart from what the program measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/AutoGuider.h"
#include "sim/IndiPointing.h"
#include "sim/SimulatedCamera.h"
#include "app/FramePointOnScreen.h"
#include "tests/support/IndiProgramFixture.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDevice = "Telescope Simulator";
constexpr long kPreciseGuidingChoice = (132L << 16) | 26;
// Half a pixel a second in all, on both axes so that both are guided.
constexpr double kDriftEast = 0.3;
constexpr double kDriftNorth = 0.4;
constexpr double kDeclination = 20.0;
constexpr auto kHeld = 180s;
constexpr double kMostGuidedError = 4.0;
constexpr double kLeastUnguidedDrift = 40.0;
constexpr int kStarMargin = 60;
// A field whose brightest star has no bright neighbour in the guiding square.
constexpr const char* kSkySeed = "28";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kFullCircleArcsec = 360.0 * 3600.0;

std::string Property(const std::string& rest) { return std::string(kDevice) + "." + rest; }

double Distance(const SkyStar& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// The star of that light nearest to (x, y); none (flux 0) when it is out of view.
SkyStar NearestOfLight(const std::vector<SkyStar>& stars, double flux, double x, double y) {
    SkyStar found;
    double nearest = 1e30;
    for (const SkyStar& s : stars) {
        if (s.flux != flux || Distance(s, x, y) >= nearest) continue;
        nearest = Distance(s, x, y);
        found = s;
    }
    return found;
}

struct Figures {
    double worst = 0.0;
    double sumSquares = 0.0;
    int frames = 0;
    int lostFrames = 0;
    void Add(double error) {
        worst = std::max(worst, error);
        sumSquares += error * error;
        ++frames;
    }
    double Rms() const { return frames > 0 ? std::sqrt(sumSquares / frames) : 0.0; }
    std::string Text() const {
        std::ostringstream s;
        s << "worst " << worst << " px, RMS " << Rms() << " px over " << frames << " frames, star not found in "
          << lostFrames;
        return s.str();
    }
};

// Where the telescopes are sent: hours of right ascension from where the simulator
// points at the pole when connected, and the side of the pier its slew ends on there.
// The simulator turns its declination axis round west of the pier; each side is far
// from where its slews change sides, whatever the time of day.
struct PierCase {
    const char* name;
    double raFromPoleHours;
    bool pierWest;
};

void PrintTo(const PierCase& c, std::ostream* out) { *out << c.name; }

class ClosedLoop : public IndiProgramFixture, public ::testing::WithParamInterface<PierCase> {
protected:
    // Both telescopes connected, sent to the same declination and hour angle and
    // tracking there, at once.
    void PointBothTelescopes() {
        server.emplace(std::vector<std::string>{"indi_simulator_telescope"}, kDevice);
        ASSERT_TRUE(server->Running()) << "indiserver did not start; log " << server->Log();
        unguided.emplace(std::vector<std::string>{"indi_simulator_telescope"}, kDevice);
        ASSERT_TRUE(unguided->Running()) << "the second indiserver did not start; log " << unguided->Log();
        for (IndiServer* s : {&*server, &*unguided}) {
            ASSERT_TRUE(s->Set(Property("CONNECTION.CONNECT=On")));
            ASSERT_TRUE(WaitFor([&] { return !s->Get(Property("EQUATORIAL_EOD_COORD.RA")).empty(); }, 10s));
            ASSERT_TRUE(s->Set(Property("POLLING_PERIOD.PERIOD_MS=50")));
            const double ra = std::fmod(s->GetNumber(Property("EQUATORIAL_EOD_COORD.RA")) + GetParam().raFromPoleHours, 24.0);
            ASSERT_TRUE(s->Set(Property("EQUATORIAL_EOD_COORD.RA;DEC=") + std::to_string(ra) + ";" +
                               std::to_string(kDeclination)));
        }
        for (IndiServer* s : {&*server, &*unguided}) {
            ASSERT_TRUE(WaitFor([&] { return s->Get(Property("EQUATORIAL_EOD_COORD._STATE")) == "Ok"; }, 30s))
                << "the slew did not end";
            ASSERT_TRUE(s->Set(Property("TELESCOPE_TRACK_STATE.TRACK_ON=On")));
            ASSERT_NEAR(s->GetNumber(Property("EQUATORIAL_EOD_COORD.DEC")), kDeclination, 0.01);
            ASSERT_EQ(s->Get(Property("TELESCOPE_PIER_SIDE.PIER_WEST")), GetParam().pierWest ? "On" : "Off");
        }
    }

    template <typename Condition>
    static bool WaitFor(Condition done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }


    std::vector<std::string> ProgramArgs() const {
        std::ostringstream drift;
        drift << kDriftEast << "," << kDriftNorth;
        return {"--headless",         "--camera",    "sim",
                "--indi",             "localhost:" + std::to_string(server->Port()),
                "--mount",            std::string("indi:") + kDevice,
                "--sky-follow-indi",  kDevice,
                "--sky-drift",        drift.str(),
                "--sky-seed",         kSkySeed,
                "--frame-size",       std::to_string(kWidth) + "x" + std::to_string(kHeight)};
    }

    SimulatedCamera& GuidedCamera() { return dynamic_cast<SimulatedCamera&>(*app->GetWebcamInterface()->GetSource()); }

    static uint64_t FrameNow() { return SimulatedCamera::FrameNumberAt(MicrosecondsNow()); }

    SkyStar BrightestStar(SimulatedCamera& camera) {
        SkyStar best;
        for (const SkyStar& star : camera.Sky().StarsInView(camera.PointingAt(FrameNow()))) {
            const bool inside = star.x >= kStarMargin && star.y >= kStarMargin && star.x < kWidth - kStarMargin &&
                                star.y < kHeight - kStarMargin;
            if (inside && star.flux > best.flux) best = star;
        }
        return best;
    }

    void ShiftClick(const SkyStar& star) {
        const Point at{static_cast<int16_t>(std::lround(star.y)), static_cast<int16_t>(std::lround(star.x))};
        host_->PushMouseDown(FramePointOnScreen(*app, at), shiftKey);
        host_->PushMouseUp(FramePointOnScreen(*app, at), shiftKey);
        PassUntil([&] { return host_->PendingInput() == 0; }, 2s);
    }

    // The telescope's move in pixels at the sky's scale of 1 arc second a pixel, east
    // and (as the field's north, the declination's sense turned west of the pier) north.
    MountPosition TelescopeMove(const IndiServer& s, double raHoursBefore, double decBefore) const {
        const double ra = s.GetNumber(Property("EQUATORIAL_EOD_COORD.RA"));
        const double dec = s.GetNumber(Property("EQUATORIAL_EOD_COORD.DEC"));
        const double sense = s.Get(Property("TELESCOPE_PIER_SIDE.PIER_WEST")) == "On" ? -1.0 : 1.0;
        const double raArcsec = std::remainder((ra - raHoursBefore) * 15 * 3600, kFullCircleArcsec);
        return MountPosition{raArcsec * std::cos(dec * std::numbers::pi / 180.0), sense * (dec - decBefore) * 3600};
    }

    std::optional<IndiServer> unguided;
};

TEST_P(ClosedLoop, GuidingThroughTheServerHoldsTheStarWhileTheUnguidedFieldDrifts) {
    PointBothTelescopes();
    if (HasFatalFailure()) return;
    StartProgram(ProgramArgs());
    ASSERT_TRUE(PassUntil([&] { return app->GetIndiMount()->HoldsMount(); }, 10s))
        << "the simulator never took the mount function";
    auto* guidedPointing = dynamic_cast<IndiPointing*>(GuidedCamera().Pointing());
    ASSERT_NE(guidedPointing, nullptr);
    ASSERT_TRUE(PassUntil([&] { return guidedPointing->HasPointing(); }, 10s)) << "the sky never had the pointing";
    PassFor(1s);

    app->HandleMenuChoice(kPreciseGuidingChoice);
    AutoGuider* guider = app->GetAutoGuider();
    ASSERT_TRUE(guider->GetPreciseGuiding());
    const SkyStar star = BrightestStar(GuidedCamera());
    ASSERT_GT(star.flux, 0.0) << "no star to guide on";
    ShiftClick(star);
    ASSERT_TRUE(PassUntil([&] { return guider->GetCalibrating(); }, 5s)) << "the shift-click did not start guiding";
    const double goalX = guider->GetStarGoalX(), goalY = guider->GetStarGoalY();
    EXPECT_LT(Distance(star, goalX, goalY), 1.0) << "the goal is the star clicked";
    ASSERT_TRUE(PassUntil([&] { return !guider->GetCalibrating(); }, 120s)) << "the calibration never ended";
    ASSERT_TRUE(guider->GetCalibrated()) << guider->GetCalibration().Failure();
    // The drift of the calibration's seconds is made good first.
    PassFor(10s);

    // The unguided telescope's camera on the same sky, from now on.
    SkySettings sky = GuidedCamera().Sky().Settings();
    SimulatedCamera still(sky, nullptr, nullptr,
                          std::make_unique<IndiPointing>("localhost", unguided->Port(), kDevice,
                                                         kDefaultSkyArcsecPerPixel));
    auto* stillPointing = dynamic_cast<IndiPointing*>(still.Pointing());
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    const FrameTarget target{pixels.data(), kWidth * 4, kWidth, kHeight};
    ASSERT_TRUE(PassUntil(
        [&] {
            still.DeliverEach(target, [](uint64_t) { return true; });
            return stillPointing->HasPointing();
        },
        10s));
    const MountPosition stillStart = still.PointingAt(FrameNow());

    const double raBefore = server->GetNumber(Property("EQUATORIAL_EOD_COORD.RA"));
    const double decBefore = server->GetNumber(Property("EQUATORIAL_EOD_COORD.DEC"));
    Figures guided;
    double unguidedDrift = 0.0;
    uint64_t lastFrame = FrameNow();
    const auto end = std::chrono::steady_clock::now() + kHeld;
    while (std::chrono::steady_clock::now() < end) {
        Pass();
        still.DeliverEach(target, [](uint64_t) { return true; });
        const uint64_t frame = FrameNow();
        if (frame == lastFrame) continue;
        lastFrame = frame;
        SimulatedCamera& camera = GuidedCamera();
        const SkyStar now = NearestOfLight(camera.Sky().StarsInView(camera.PointingAt(frame)), star.flux, goalX, goalY);
        if (now.flux == 0.0) {
            ++guided.lostFrames;
            continue;
        }
        guided.Add(Distance(now, goalX, goalY));
        const MountPosition stillNow = still.PointingAt(frame);
        unguidedDrift = std::hypot(stillNow.east - stillStart.east, stillNow.north - stillStart.north);
    }
    const MountPosition moved = TelescopeMove(*server, raBefore, decBefore);
    RecordProperty("guidedWorstPixels", std::to_string(guided.worst));
    RecordProperty("guidedRmsPixels", std::to_string(guided.Rms()));
    RecordProperty("unguidedDriftPixels", std::to_string(unguidedDrift));
    std::printf("guided: %s; unguided drift %.1f px; guided telescope moved %.1f px east, %.1f px north\n",
                guided.Text().c_str(), unguidedDrift, moved.east, moved.north);

    EXPECT_EQ(guided.lostFrames, 0) << guided.Text();
    EXPECT_GT(guided.frames, 180 * SimulatedSky::kFramesPerSecond / 2) << guided.Text();
    EXPECT_LE(guided.worst, kMostGuidedError) << guided.Text();
    EXPECT_GT(unguidedDrift, kLeastUnguidedDrift) << "the unguided field hardly drifted";
    EXPECT_FALSE(guider->GetStarLost());
    EXPECT_FALSE(app->GetIndiMount()->GetLost());
    // The pulses went through the server: the guided telescope moved against the
    // sky's drift, about as far as the sky drifted.
    const double seconds = std::chrono::duration<double>(kHeld).count();
    EXPECT_NEAR(moved.east, -kDriftEast * seconds, 0.25 * kDriftEast * seconds + 4.0);
    EXPECT_NEAR(moved.north, -kDriftNorth * seconds, 0.25 * kDriftNorth * seconds + 4.0);
}

INSTANTIATE_TEST_SUITE_P(PierSides, ClosedLoop,
                         ::testing::Values(PierCase{"EastOfThePier", 0.0, false}, PierCase{"WestOfThePier", 12.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
