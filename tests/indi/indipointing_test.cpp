// The simulated sky's reader of an INDI telescope against the real telescope simulator:
// through a connection of its own it connects the device, asks it to report often,
// places the field at the end of a slew, and follows timed guide pulses sent by
// another client (indi_setprop) at the simulator's guide rate, in the right direction
// on each axis.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <thread>

#include "sim/IndiPointing.h"
#include "tests/support/IndiServer.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDevice = "Telescope Simulator";
constexpr double kSiderealArcsecPerSecond = 15.041067;
constexpr double kDeclination = 20.0;

std::string Property(const std::string& rest) { return std::string(kDevice) + "." + rest; }

class IndiPointingOnAServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!IndiServer::Installed()) GTEST_SKIP() << "indiserver is not installed (Debian package indi-bin)";
        server.emplace(std::vector<std::string>{"indi_simulator_telescope"}, kDevice);
        ASSERT_TRUE(server->Running()) << "indiserver did not start; log " << server->Log();
    }

    // Takes the reports for a while, as the camera's frames would.
    template <typename Condition>
    bool FollowUntil(IndiPointing& pointing, Condition done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pointing.Offset();
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    void FollowFor(IndiPointing& pointing, std::chrono::milliseconds time) {
        FollowUntil(pointing, [] { return false; }, time);
    }

    std::optional<IndiServer> server;
};

TEST_F(IndiPointingOnAServer, ConnectsTheTelescopeAndFollowsItsGuidePulses) {
    EXPECT_EQ(server->Get(Property("CONNECTION.CONNECT")), "Off");
    IndiPointing pointing("localhost", server->Port(), kDevice, 1.0);
    ASSERT_TRUE(FollowUntil(pointing, [&] { return pointing.HasPointing(); }, 10s))
        << "the telescope was not connected or never reported";
    EXPECT_EQ(server->Get(Property("CONNECTION.CONNECT")), "On");
    ASSERT_TRUE(FollowUntil(
        pointing, [&] { return server->GetNumber(Property("POLLING_PERIOD.PERIOD_MS")) == 100.0; }, 5s))
        << "the telescope was not asked to report often";

    // A slew from the pole: followed as it goes, and the field placed afresh at its end.
    const std::string ra = server->Get(Property("EQUATORIAL_EOD_COORD.RA"));
    ASSERT_TRUE(server->Set(Property("EQUATORIAL_EOD_COORD.RA;DEC=") + ra + ";" + std::to_string(kDeclination)));
    ASSERT_TRUE(FollowUntil(pointing, [&] { return pointing.Offset().north < -3600.0; }, 10s));
    ASSERT_TRUE(FollowUntil(
        pointing, [&] { return server->Get(Property("EQUATORIAL_EOD_COORD._STATE")) == "Ok"; }, 30s));
    FollowFor(pointing, 500ms);
    ASSERT_TRUE(server->Set(Property("TELESCOPE_TRACK_STATE.TRACK_ON=On")));
    FollowFor(pointing, 500ms);
    EXPECT_NEAR(pointing.Offset().east, 0.0, 0.5);
    EXPECT_NEAR(pointing.Offset().north, 0.0, 0.5);

    const double rate = server->GetNumber(Property("GUIDE_RATE.GUIDE_RATE_NS"));
    ASSERT_GT(rate, 0.0);
    const double pulseArcsec = rate * kSiderealArcsecPerSecond * 2.0;
    // North moves the field north on either side of the pier; east moves it east,
    // scaled by the declination.
    ASSERT_TRUE(server->Set(Property("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N=2000")));
    FollowFor(pointing, 3s);
    EXPECT_NEAR(pointing.Offset().north, pulseArcsec, 0.15 * pulseArcsec);
    EXPECT_NEAR(pointing.Offset().east, 0.0, 0.5);
    ASSERT_TRUE(server->Set(Property("TELESCOPE_TIMED_GUIDE_WE.TIMED_GUIDE_E=2000")));
    FollowFor(pointing, 3s);
    const double cosDec = std::cos(kDeclination * std::numbers::pi / 180.0);
    EXPECT_NEAR(pointing.Offset().east, pulseArcsec * cosDec, 0.15 * pulseArcsec);
    EXPECT_NEAR(pointing.Offset().north, pulseArcsec, 0.15 * pulseArcsec);
    ASSERT_TRUE(server->Set(Property("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_S=1000")));
    FollowFor(pointing, 2s);
    EXPECT_NEAR(pointing.Offset().north, pulseArcsec / 2, 0.15 * pulseArcsec);
}

}  // namespace
