// The whole program with a mount on a real INDI server: the application object built
// from the command line (--indi, --mount indi:DEVICE) on the headless host and the real
// clock, its own loop taking the arrow keys, indiserver with the telescope simulator on
// a free port. What the simulator does is read back with indi_getprop, apart from the
// program.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/MainObject.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/IndiProgramFixture.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDevice = "Telescope Simulator";
constexpr double kFullCircleArcsec = 360.0 * 3600.0;
// The simulator's slowest slew rate, which a held arrow uses: once sidereal.
constexpr double kSlowestRateArcsecPerSecond = 15.041067;

std::string Property(const std::string& rest) { return std::string(kDevice) + "." + rest; }

class IndiProgramTest : public IndiProgramFixture {
protected:
    void StartServer() {
        server.emplace(std::vector<std::string>{"indi_simulator_telescope"}, kDevice);
        ASSERT_TRUE(server->Running()) << "indiserver did not start; log " << server->Log();
    }

    // Passes of the program's own loop (its wait sleeps on the real clock).
    void Run(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) Pass();
    }

    template <typename Condition>
    bool RunUntil(Condition done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Run(50ms);
            if (done()) return true;
        }
        return false;
    }

    // A key pressed or released, taken by the loop.
    void PressKey(unsigned char c) {
        host_->PushKeyDown(c);
        RunUntil([&] { return host_->PendingInput() == 0; }, 1s);
    }
    void ReleaseKey(unsigned char c) {
        host_->PushKeyUp(c);
        RunUntil([&] { return host_->PendingInput() == 0; }, 1s);
    }

    // Right ascension as arc seconds of hour angle.
    double ReadRaArcsec() const { return server->GetNumber(Property("EQUATORIAL_EOD_COORD.RA")) * 15 * 3600; }
    static double RaChange(double from, double to) { return std::remainder(to - from, kFullCircleArcsec); }

    // Once the program has connected the device: a slew from the park position to
    // declination 80 (the right ascension of the pole jumps as the sky turns), then
    // tracking there, so that the right ascension stands still unless the mount is
    // moved. Polled often, so that short moves are measured finely.
    void PointAndTrack() {
        ASSERT_TRUE(server->Set(Property("POLLING_PERIOD.PERIOD_MS=50")));
        const std::string ra = server->Get(Property("EQUATORIAL_EOD_COORD.RA"));
        ASSERT_TRUE(server->Set(Property("EQUATORIAL_EOD_COORD.RA;DEC=") + ra + ";80"));
        ASSERT_TRUE(RunUntil([&] { return server->Get(Property("EQUATORIAL_EOD_COORD._STATE")) == "Ok"; }, 20s));
        ASSERT_TRUE(server->Set(Property("TELESCOPE_TRACK_STATE.TRACK_ON=On")));
    }

    std::vector<std::string> ServerArgs() const {
        return {"--headless", "--camera",       "test", "--indi", "localhost:" + std::to_string(server->Port()),
                "--mount",    std::string("indi:") + kDevice};
    }

};

TEST_F(IndiProgramTest, TheMountGivenAtStartMovesWhileAnArrowIsHeldAndStopsAtItsRelease) {
    StartServer();
    StartProgram(ServerArgs());
    ASSERT_NE(app->GetIndiMount(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->HoldsMount(); }, 10s))
        << "the simulator never took the mount function";
    PointAndTrack();
    EXPECT_FALSE(app->GetSerialInterface()->NoAutoGuideSerialPort());

    const double before = ReadRaArcsec();
    PressKey(kRightArrowCharCode);
    EXPECT_TRUE(app->GetSerialInterface()->GetGuidingEW());
    Run(1000ms);
    EXPECT_EQ(server->Get(Property("TELESCOPE_MOTION_WE.MOTION_EAST")), "On");
    Run(1000ms);
    ReleaseKey(kRightArrowCharCode);
    EXPECT_FALSE(app->GetSerialInterface()->GetGuidingEW());
    Run(500ms);
    const double released = ReadRaArcsec();
    const double expected = 2.0 * kSlowestRateArcsecPerSecond;
    EXPECT_NEAR(RaChange(before, released), expected, 0.25 * expected);
    EXPECT_EQ(server->Get(Property("TELESCOPE_MOTION_WE.MOTION_EAST")), "Off");
    Run(1000ms);
    EXPECT_NEAR(RaChange(released, ReadRaArcsec()), 0.0, 0.5);
    EXPECT_FALSE(app->GetDataWindow()->GetPortLost(DataWindow::DeviceRows::kGuiding));
}

TEST_F(IndiProgramTest, AQuitWhileAnArrowIsHeldLeavesTheMountStill) {
    StartServer();
    StartProgram(ServerArgs());
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->HoldsMount(); }, 10s));
    PointAndTrack();
    PressKey(kLeftArrowCharCode);
    Run(700ms);
    ASSERT_EQ(server->Get(Property("TELESCOPE_MOTION_WE.MOTION_WEST")), "On");
    Quit();
    // The stop went out before the connection closed: nothing of the program is left
    // to send it later.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(server->Get(Property("TELESCOPE_MOTION_WE.MOTION_WEST")), "Off");
    const double stopped = ReadRaArcsec();
    std::this_thread::sleep_for(1000ms);
    EXPECT_NEAR(RaChange(stopped, ReadRaArcsec()), 0.0, 0.5);
}

TEST_F(IndiProgramTest, AServerThatDoesNotAnswerIsReportedAndTheProgramRunsOn) {
    const int port = IndiServer::FreeLocalPort();
    ASSERT_GT(port, 0);
    const std::string where = "localhost:" + std::to_string(port);
    StartProgram({"--headless", "--camera", "test", "--indi", where, "--mount", std::string("indi:") + kDevice});
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->GetLost(); }, 10s));
    EXPECT_EQ(app->GetDataWindow()->GetPortMessage(), "could not reach INDI server: " + where);
    EXPECT_TRUE(app->GetDataWindow()->GetPortLost(DataWindow::DeviceRows::kGuiding));
    EXPECT_TRUE(app->GetSerialInterface()->NoAutoGuideSerialPort());
    // The loop goes on: it passes, and an arrow finds no mount to move.
    const long passes = app->GetIdlePasses();
    PressKey(kUpArrowCharCode);
    Run(300ms);
    EXPECT_FALSE(app->GetSerialInterface()->GetGuidingNS());
    EXPECT_GT(app->GetIdlePasses(), passes);
    EXPECT_FALSE(MainObject::quit);
}

// The server killed mid-run: the program says so and goes on, tries the server again
// on its own, and once a server answers on the same port again the mount is taken up
// again and moves.
TEST_F(IndiProgramTest, AKilledServerIsSaidAndTheMountWorksAgainOnceItIsBack) {
    StartServer();
    const int port = server->Port();
    const std::string where = "localhost:" + std::to_string(port);
    StartProgram(ServerArgs());
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->HoldsMount(); }, 10s));
    EXPECT_EQ(app->GetIndiServerLink()->StateText(), "Connected to " + where);

    server->Kill();
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->GetLost(); }, 5s)) << "the loss was never noticed";
    EXPECT_EQ(app->GetDataWindow()->GetPortMessage(), "INDI server gone: " + where);
    EXPECT_TRUE(app->GetDataWindow()->GetPortLost(DataWindow::DeviceRows::kGuiding));
    EXPECT_EQ(app->GetIndiServerLink()->StateText(), "Connection lost: retrying " + where);
    // The loop goes on through several failed attempts, which are not said again.
    const long passes = app->GetIdlePasses();
    Run(std::chrono::milliseconds(2 * IndiServerLink::kRetryTicks * 1000 / 60 + 500));
    EXPECT_GT(app->GetIdlePasses(), passes + 20);
    EXPECT_EQ(app->GetDataWindow()->GetPortMessage(), "INDI server gone: " + where);
    EXPECT_EQ(app->GetIndiServerLink()->GetState(), IndiServerLink::State::kRetrying);
    PressKey(kRightArrowCharCode);
    EXPECT_FALSE(app->GetSerialInterface()->GetGuidingEW());
    ReleaseKey(kRightArrowCharCode);

    server.reset();
    server.emplace(std::vector<std::string>{"indi_simulator_telescope"}, kDevice, port);
    ASSERT_TRUE(server->Running()) << "indiserver did not start again on " << port << "; log " << server->Log();
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->HoldsMount(); }, 15s))
        << "the mount was not taken up again; state: " << app->GetIndiServerLink()->StateText();
    EXPECT_EQ(app->GetIndiServerLink()->StateText(), "Connected to " + where);
    EXPECT_EQ(app->GetDataWindow()->GetPortMessage(), "INDI server back: " + where);
    EXPECT_FALSE(app->GetDataWindow()->GetPortLost(DataWindow::DeviceRows::kGuiding));
    PressKey(kRightArrowCharCode);
    EXPECT_TRUE(app->GetSerialInterface()->GetGuidingEW());
    Run(500ms);
    EXPECT_EQ(server->Get(Property("TELESCOPE_MOTION_WE.MOTION_EAST")), "On");
    ReleaseKey(kRightArrowCharCode);
    Run(500ms);
    EXPECT_EQ(server->Get(Property("TELESCOPE_MOTION_WE.MOTION_EAST")), "Off");
}

// A server started after the program: the failed first attempt is said once, and
// the attempts that follow find the server and give the device the mount function.
TEST_F(IndiProgramTest, AServerStartedLaterIsFoundByTheAttemptsThatFollow) {
    const int port = IndiServer::FreeLocalPort();
    ASSERT_GT(port, 0);
    const std::string where = "localhost:" + std::to_string(port);
    StartProgram({"--headless", "--camera", "test", "--indi", where, "--mount", std::string("indi:") + kDevice});
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->GetLost(); }, 10s));
    EXPECT_EQ(app->GetIndiServerLink()->StateText(), "Could not reach server: retrying " + where);
    server.emplace(std::vector<std::string>{"indi_simulator_telescope"}, kDevice, port);
    ASSERT_TRUE(server->Running()) << "indiserver did not start; log " << server->Log();
    ASSERT_TRUE(RunUntil([&] { return app->GetIndiMount()->HoldsMount(); }, 15s))
        << "state: " << app->GetIndiServerLink()->StateText();
    EXPECT_EQ(app->GetIndiServerLink()->StateText(), "Connected to " + where);
    EXPECT_FALSE(app->GetDataWindow()->GetPortLost(DataWindow::DeviceRows::kGuiding));
}

// The process: said on stderr, and the run ends as asked, not with an error.
TEST(IndiProgramProcess, AServerThatDoesNotAnswerIsSaidAndTheRunGoesToItsEnd) {
    const int port = IndiServer::FreeLocalPort();
    ASSERT_GT(port, 0);
    const std::string where = "localhost:" + std::to_string(port);
    const ChildResult run =
        RunChild({SCOPECAM_BINARY, "--headless", "--camera", "test", "--frames", "60", "--indi", where}, 30s);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("scopecam: could not reach INDI server: " + where), std::string::npos) << run.output;
}

// --indi and --mount indi: as the command line gives them, and the values refused.
TEST(IndiProgramOptions, ServerAndMountDeviceAreTakenAndBadValuesRefused) {
    ProgramOptions options;
    std::string error;
    const char* good[] = {"scopecam", "--indi", "example.org:7000", "--mount", "indi:EQMod Mount"};
    ASSERT_TRUE(ParseProgramOptions(5, good, options, error)) << error;
    EXPECT_EQ(options.indiHost, "example.org");
    EXPECT_EQ(options.indiPort, 7000);
    EXPECT_EQ(options.indiMountDevice, "EQMod Mount");
    EXPECT_EQ(options.mountPath, "");

    ProgramOptions defaults;
    const char* noPort[] = {"scopecam", "--indi", "localhost"};
    ASSERT_TRUE(ParseProgramOptions(3, noPort, defaults, error)) << error;
    EXPECT_EQ(defaults.indiPort, 7624);

    struct Bad {
        std::vector<const char*> argv;
        const char* says;
    };
    const Bad bad[] = {
        {{"scopecam", "--indi"}, "--indi needs a value"},
        {{"scopecam", "--indi", "localhost:0"}, "--indi needs HOST"},
        {{"scopecam", "--indi", "localhost:70000"}, "--indi needs HOST"},
        {{"scopecam", "--indi", "localhost:port"}, "--indi needs HOST"},
        {{"scopecam", "--indi", ":7624"}, "--indi needs HOST"},
        {{"scopecam", "--indi", "localhost", "--mount", "indi:"}, "needs the INDI device's name"},
        {{"scopecam", "--mount", "indi:Telescope Simulator"}, "needs --indi"},
    };
    for (const Bad& b : bad) {
        ProgramOptions refused;
        error.clear();
        EXPECT_FALSE(ParseProgramOptions(static_cast<int>(b.argv.size()), b.argv.data(), refused, error)) << b.argv[1];
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
    EXPECT_NE(ProgramUsage().find("--indi HOST[:PORT]"), std::string::npos);
    EXPECT_NE(ProgramUsage().find("indi:DEVICE"), std::string::npos);
}

// The usage error of a bad value, as for the other options: exit status 2.
TEST(IndiProgramProcess, ABadServerValueIsAUsageError) {
    const ChildResult run = RunChild({SCOPECAM_BINARY, "--headless", "--indi", "localhost:99999"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage: scopecam"), std::string::npos) << run.output;
}

}  // namespace
