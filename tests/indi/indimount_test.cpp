// The mount function held by a mount on a real INDI server: indiserver with the
// telescope simulator on a free port, reached through the program's INDI client. The
// simulator's coordinates are read back with indi_getprop, apart from the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

#include "app/DataWindow.h"
#include "app/Templates.h"
#include "control/AutoGuider.h"
#include "control/IndiMount.h"
#include "control/SerialInterface.h"
#include "platform/Toolbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "platform/services/IndiClient.h"
#include "tests/support/IndiServer.h"
#include "tests/support/PreferencesFixture.h"

namespace {

using Direction = SerialInterface::CompassDirection;
using namespace std::chrono_literals;

constexpr const char* kDevice = "Telescope Simulator";
constexpr double kSiderealArcsecPerSecond = 15.041067;
// The simulator's slowest slew rate ("1x"), which manual moves use: once sidereal.
constexpr double kSlowestSlewRate = 1.0;

std::string Property(const std::string& rest) { return std::string(kDevice) + "." + rest; }

constexpr double kFullCircleArcsec = 360.0 * 3600.0;

struct Pointing {
    double raArcsec = 0.0;   // right ascension as arc seconds of hour angle (15" a second of time)
    double decArcsec = 0.0;
};

class IndiMountTest : public PreferencesTest {
protected:
    void SetUp() override {
        if (!IndiServer::Installed()) GTEST_SKIP() << "indiserver is not installed (Debian package indi-bin)";
        PreferencesTest::SetUp();
        InitToolbox(std::make_unique<HeadlessHost>(), std::make_unique<MonotonicClock>());
        RegisterAllTemplates();
        server.emplace(std::vector<std::string>{"indi_simulator_telescope"}, kDevice);
        ASSERT_TRUE(server->Running()) << "indiserver did not start; log " << server->Log();
        dataWindow = std::make_unique<DataWindow>();
        client = std::make_unique<IndiClient>();
        mount = std::make_unique<IndiMount>(client.get(), dataWindow.get());
        serial = std::make_unique<SerialInterface>(dataWindow.get());
        serial->SetIndiMount(mount.get());
        client->Connect("localhost", server->Port());
        mount->Assign(kDevice);
        ASSERT_TRUE(PumpUntil([&] { return mount->HoldsMount(); }, 10s)) << "the simulator never took the mount function";
        // Slew from the pole to declination 80 and track there; poll often so that
        // short moves are measured finely. (A sync in place of the slew would leave
        // the simulator on the wrong side of the pier, where its motions run
        // backwards in declination.)
        ASSERT_TRUE(server->Set(Property("POLLING_PERIOD.PERIOD_MS=50")));
        const std::string ra = server->Get(Property("EQUATORIAL_EOD_COORD.RA"));
        ASSERT_TRUE(server->Set(Property("EQUATORIAL_EOD_COORD.RA;DEC=") + ra + ";80"));
        ASSERT_TRUE(PumpUntil([&] { return server->Get(Property("EQUATORIAL_EOD_COORD._STATE")) == "Ok"; }, 20s));
        ASSERT_NEAR(Read().decArcsec, 80 * 3600.0, 1.0);
        ASSERT_TRUE(server->Set(Property("TELESCOPE_TRACK_STATE.TRACK_ON=On")));
        guideRate = server->GetNumber(Property("GUIDE_RATE.GUIDE_RATE_NS"));
        // The slew ends near the meridian's limit, on either side of the pier as the
        // sky turned meanwhile; west of the pier the simulator's declination axis runs
        // the other way, so that a north pulse lowers the declination.
        const std::string west = server->Get(Property("TELESCOPE_PIER_SIDE.PIER_WEST"));
        ASSERT_FALSE(west.empty());
        northSense = west == "On" ? -1.0 : 1.0;
        ASSERT_GT(guideRate, 0.0);
    }

    void TearDown() override {
        if (!IndiServer::Installed()) return;
        if (serial) serial->SetIndiMount(nullptr);
        serial.reset();
        mount.reset();
        client.reset();
        dataWindow.reset();
        server.reset();
        ShutdownToolbox();
        PreferencesTest::TearDown();
    }

    // Runs the program's share of the loop: the server's news and the due pulses.
    void Pump(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        do {
            mount->HandleEvents();
            serial->ProcessFutureMessages(false);
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < end);
    }

    // Whether the simulator has finished both axes' timed pulses.
    bool PulsesDone() {
        return server->Get(Property("TELESCOPE_TIMED_GUIDE_NS._STATE")) != "Busy" &&
               server->Get(Property("TELESCOPE_TIMED_GUIDE_WE._STATE")) != "Busy";
    }
    template <typename Condition>
    bool PumpUntil(Condition done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Pump(20ms);
            if (done()) return true;
        }
        return false;
    }

    Pointing Read() const {
        return {server->GetNumber(Property("EQUATORIAL_EOD_COORD.RA")) * 15 * 3600,
                server->GetNumber(Property("EQUATORIAL_EOD_COORD.DEC")) * 3600};
    }

    // The change of right ascension, across 0h too.
    static double RaChange(const Pointing& from, const Pointing& to) {
        return std::remainder(to.raArcsec - from.raArcsec, kFullCircleArcsec);
    }

    // What one correction pulse moves at the guide rate.
    double PulseArcsec() const {
        return guideRate * kSiderealArcsecPerSecond * SerialInterface::kCorrectionTicks / 60.0;
    }

    std::optional<IndiServer> server;
    std::unique_ptr<DataWindow> dataWindow;
    std::unique_ptr<IndiClient> client;
    std::unique_ptr<IndiMount> mount;
    std::unique_ptr<SerialInterface> serial;
    double guideRate = 0.0;
    // The sign of the declination's change for a north pulse.
    double northSense = 1.0;
};

// East raises the right ascension. In declination the simulator's motions follow
// its mechanical axis, whose sense depends on the side of the pier, so a north or
// south arrow is checked by the motion it asks of the driver and by the distance.
struct ArrowCase {
    Direction direction;
    double raSign;
    double decSign;
    const char* motion;  // the driver's motion switch that is on while the key is held
};

class IndiArrowTest : public IndiMountTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(IndiArrowTest, AHeldArrowMovesAtTheSlowestRateUntilItsRelease) {
    const ArrowCase c = GetParam();
    const Pointing before = Read();
    serial->SendIndefiniteGuide(c.direction);
    EXPECT_TRUE(c.decSign != 0 ? serial->GetGuidingNS() : serial->GetGuidingEW());
    Pump(1000ms);
    EXPECT_EQ(server->Get(Property(c.motion)), "On");
    Pump(1000ms);
    serial->KillIndefiniteGuide(c.direction);
    EXPECT_FALSE(serial->GetGuidingNS() || serial->GetGuidingEW());
    Pump(500ms);
    const Pointing released = Read();
    const double expected = kSlowestSlewRate * kSiderealArcsecPerSecond * 2.0;
    EXPECT_NEAR(std::abs(released.decArcsec - before.decArcsec), c.decSign * expected, 0.2 * expected);
    EXPECT_NEAR(RaChange(before, released), c.raSign * expected, 0.2 * expected);
    // Released: the mount stays where it is.
    Pump(1000ms);
    const Pointing later = Read();
    EXPECT_NEAR(later.decArcsec, released.decArcsec, 0.5);
    EXPECT_NEAR(RaChange(released, later), 0.0, 0.5);
    EXPECT_EQ(server->Get(Property(c.motion)), "Off");
    EXPECT_FALSE(dataWindow->GetPortLost(DataWindow::DeviceRows::kGuiding));
}

INSTANTIATE_TEST_SUITE_P(FourArrows, IndiArrowTest,
                         ::testing::Values(ArrowCase{SerialInterface::kNorth, 0, 1, "TELESCOPE_MOTION_NS.MOTION_NORTH"},
                                           ArrowCase{SerialInterface::kSouth, 0, 1, "TELESCOPE_MOTION_NS.MOTION_SOUTH"},
                                           ArrowCase{SerialInterface::kEast, 1, 0, "TELESCOPE_MOTION_WE.MOTION_EAST"},
                                           ArrowCase{SerialInterface::kWest, -1, 0, "TELESCOPE_MOTION_WE.MOTION_WEST"}));

// The autoguider's corrections for a star off the goal, with the flips: each is one
// timed pulse of the correction's length at the guide rate.
struct CorrectionCase {
    bool flipNS;
    bool flipEW;
    bool decDisabled;
    Point starOffset;  // the star's place from the goal (h right, v down)
    double raSign;
    double decSign;
};

class IndiCorrectionTest : public IndiMountTest, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(IndiCorrectionTest, CorrectionsArePulsesOfTheGuideRateTimesTheirLength) {
    const CorrectionCase c = GetParam();
    AutoGuider guider(serial.get());
    if (c.flipNS) guider.FlipAutoGuideNS();
    if (c.flipEW) guider.FlipAutoGuideEW();
    if (c.decDisabled) guider.ToggleDecGuiding();
    guider.InitializeAutoGuideGoalCentroid(Point{100, 100});
    const Point star{static_cast<int16_t>(100 + c.starOffset.v), static_cast<int16_t>(100 + c.starOffset.h)};
    constexpr int kPulses = 12;
    const Pointing before = Read();
    int sent = 0;
    for (int frame = 0; frame < kPulses; ++frame) {
        guider.UpdateFromNewFrame(star, dataWindow.get());
        guider.ProcessAutoGuide(dataWindow.get());
        // Both axes are busy for the pulse's length, then free for the next frame.
        sent += serial->GetGuidingNS() || serial->GetGuidingEW();
        ASSERT_TRUE(PumpUntil([&] { return !serial->GetGuidingNS() && !serial->GetGuidingEW(); }, 1s));
        // The simulator times the pulse on its own clock, which runs late on a busy
        // machine; a pulse sent while the last one still runs would replace it.
        ASSERT_TRUE(PumpUntil([&] { return PulsesDone(); }, 3s)) << "the simulator still pulses";
    }
    EXPECT_EQ(sent, kPulses);
    Pump(500ms);
    const Pointing after = Read();
    const double expected = kPulses * PulseArcsec();
    EXPECT_NEAR(after.decArcsec - before.decArcsec, northSense * c.decSign * expected, 0.25 * expected + 0.3);
    EXPECT_NEAR(RaChange(before, after), c.raSign * expected, 0.25 * expected + 0.3);
}

// A star below and right of the goal: south and east when north is up and east right
// (pointing south moves the field up, toward the goal). decSign is the declination's
// sense for a mount whose north raises it.
INSTANTIATE_TEST_SUITE_P(
    Flips, IndiCorrectionTest,
    ::testing::Values(CorrectionCase{false, false, false, Point{10, 10}, 1, -1},
                      CorrectionCase{true, false, false, Point{10, 10}, 1, 1},
                      CorrectionCase{false, true, false, Point{10, 10}, -1, -1},
                      CorrectionCase{false, false, false, Point{-10, -10}, -1, 1},
                      CorrectionCase{false, false, true, Point{10, 10}, 1, 0}));

// Timed (drift) guiding: without a star, each axis gets one pulse in its set
// direction whenever its interval has passed: north every 2 s and west every second
// here. Each is a timed pulse of the correction's length, as with a serial mount.
TEST_F(IndiMountTest, TimedModeSendsOnePulseAnIntervalInTheSetDirections) {
    AutoGuider guider(serial.get());
    guider.SetNormalMode(false);
    guider.IncreaseDelayNS(dataWindow.get());
    guider.IncreaseDelayNS(dataWindow.get());
    guider.DecreaseDelayEW(dataWindow.get());
    const Pointing before = Read();
    int pulsesNS = 0, pulsesEW = 0;
    bool wasNS = false, wasEW = false;
    const auto end = std::chrono::steady_clock::now() + 8s;
    while (std::chrono::steady_clock::now() < end) {
        guider.ProcessAutoGuide(dataWindow.get());
        pulsesNS += serial->GetGuidingNS() && !wasNS;
        pulsesEW += serial->GetGuidingEW() && !wasEW;
        wasNS = serial->GetGuidingNS();
        wasEW = serial->GetGuidingEW();
        Pump(5ms);
    }
    Pump(500ms);
    const Pointing after = Read();
    // A pulse goes out once its interval has passed strictly: 8 s hold 3 or 4 of the
    // 2 s intervals and 7 or 8 of the 1 s ones.
    EXPECT_GE(pulsesNS, 3);
    EXPECT_LE(pulsesNS, 4);
    EXPECT_GE(pulsesEW, 7);
    EXPECT_LE(pulsesEW, 8);
    EXPECT_NEAR(after.decArcsec - before.decArcsec, northSense * pulsesNS * PulseArcsec(),
                0.25 * pulsesNS * PulseArcsec() + 0.3);
    EXPECT_NEAR(RaChange(before, after), -pulsesEW * PulseArcsec(), 0.25 * pulsesEW * PulseArcsec() + 0.3);
}

TEST_F(IndiMountTest, AMountStoppedByTheEndOfTheRunStandsStill) {
    serial->SendIndefiniteGuide(SerialInterface::kNorth);
    serial->SendIndefiniteGuide(SerialInterface::kWest);
    Pump(500ms);
    serial->StopAllMotion();
    client->FinishRequests();
    Pump(500ms);
    const Pointing stopped = Read();
    Pump(1000ms);
    const Pointing later = Read();
    EXPECT_NEAR(later.decArcsec, stopped.decArcsec, 0.5);
    EXPECT_NEAR(RaChange(stopped, later), 0.0, 0.5);
    EXPECT_EQ(server->Get(Property("TELESCOPE_MOTION_NS.MOTION_NORTH")), "Off");
    EXPECT_EQ(server->Get(Property("TELESCOPE_MOTION_WE.MOTION_WEST")), "Off");
}

TEST_F(IndiMountTest, TheServerKilledMidRunMarksTheMountLostAndTheProgramGoesOn) {
    serial->SendIndefiniteGuide(SerialInterface::kNorth);
    Pump(200ms);
    server->Kill();
    ASSERT_TRUE(PumpUntil([&] { return mount->GetLost(); }, 5s));
    EXPECT_TRUE(dataWindow->GetPortLost(DataWindow::DeviceRows::kGuiding));
    EXPECT_NE(dataWindow->GetPortMessage().find("INDI server gone"), std::string::npos) << dataWindow->GetPortMessage();
    EXPECT_FALSE(serial->GetGuidingNS());
    EXPECT_TRUE(serial->NoAutoGuideSerialPort());
    // Commands find no mount; nothing waits on the network.
    const auto start = std::chrono::steady_clock::now();
    serial->KillIndefiniteGuide(SerialInterface::kNorth);
    EXPECT_FALSE(serial->SendAutoGuideCorrection(SerialInterface::kEast));
    serial->SendIndefiniteGuide(SerialInterface::kSouth);
    serial->StopAllMotion();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(serial->GetGuidingNS() || serial->GetGuidingEW());
}

TEST_F(IndiMountTest, TheDeviceDisconnectedMarksTheMountLost) {
    ASSERT_TRUE(server->Set(Property("CONNECTION.DISCONNECT=On")));
    ASSERT_TRUE(PumpUntil([&] { return mount->GetLost(); }, 5s));
    EXPECT_TRUE(dataWindow->GetPortLost(DataWindow::DeviceRows::kGuiding));
    EXPECT_NE(dataWindow->GetPortMessage().find("INDI device disconnected: Telescope Simulator"), std::string::npos)
        << dataWindow->GetPortMessage();
    EXPECT_FALSE(serial->SendAutoGuideCorrection(SerialInterface::kNorth));
    // Assigned again, the device is connected again and guides.
    mount->Assign(kDevice);
    ASSERT_TRUE(PumpUntil([&] { return mount->HoldsMount(); }, 10s));
    EXPECT_FALSE(dataWindow->GetPortLost(DataWindow::DeviceRows::kGuiding));
    EXPECT_TRUE(serial->SendAutoGuideCorrection(SerialInterface::kNorth));
}

TEST_F(IndiMountTest, TheSimulatorIsListedAsAGuidingDevice) {
    EXPECT_EQ(mount->GuidingDevices(), std::vector<std::string>{kDevice});
}

}  // namespace
