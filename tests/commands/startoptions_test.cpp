// The start-up choices of a run: the mount's port given on the command line, and the
// headless demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/PortAssignment.h"
#include "app/ProgramOptions.h"
#include "tests/support/ObservingFixture.h"
#include "tests/support/TempFolder.h"

namespace {

// Puts the program name in front as argv[0], the shape the parser expects. args is a copy, so the
// caller's list is untouched, and data() hands its pointers over as the argument array.
bool Parse(std::vector<const char*> args, ProgramOptions& options, std::string& error) {
    args.insert(args.begin(), "scopecam");
    return ParseProgramOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// The value after --mount is kept exactly as given.
TEST(StartOptions, MountTakesAPath) {
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--mount", "/dev/ttyUSB0"}, options, error)) << error;
    EXPECT_EQ(options.mountPath, "/dev/ttyUSB0");
    // options is reused from the parse above; only the refusal and its message are checked, not
    // what is left in the fields.
    EXPECT_FALSE(Parse({"--mount"}, options, error));
    EXPECT_NE(error.find("--mount needs a value"), std::string::npos);
}

// The path sim is refused on its own, and the message points at --mount-sim; with --mount-sim
// given before it, the same path is accepted.
TEST(StartOptions, TheSimulatedMountNeedsTheSimulatedObservatory) {
    ProgramOptions options;
    std::string error;
    EXPECT_FALSE(Parse({"--mount", "sim"}, options, error));
    EXPECT_NE(error.find("--mount-sim"), std::string::npos) << error;
    ProgramOptions with;
    EXPECT_TRUE(Parse({"--mount-sim", "--mount", "sim"}, with, error)) << error;
}

// --demo alone fills in a whole headless run on simulated hardware: the camera, the mount flag and
// its path, and a negative black level.
TEST(StartOptions, TheDemoRunsHeadlessOnTheSimulatedObservatory) {
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--demo"}, options, error)) << error;
    EXPECT_TRUE(options.demo);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.mountSim);
    EXPECT_EQ(options.camera, "sim");
    EXPECT_EQ(options.mountPath, kSimulatedMountPath);
    EXPECT_LT(options.sky.blackLevel, 0.0f) << "a black sky, as set for guiding";
    // What follows it still counts.
    ProgramOptions later;
    // The seed 9 given after --demo takes effect, so the values --demo fills in do not overwrite
    // options read after it.
    ASSERT_TRUE(Parse({"--demo", "--sky-seed", "9"}, later, error)) << error;
    EXPECT_EQ(later.sky.seed, 9u);
    // Both options must appear in the usage text; only their presence is checked, not where they
    // appear.
    EXPECT_NE(ProgramUsage().find("--mount PATH"), std::string::npos);
    EXPECT_NE(ProgramUsage().find("--demo"), std::string::npos);
}

// Drift is the pair EAST,NORTH. The good cases cover negatives, zero, the bounds of plus and minus
// 1000 themselves, a leading dot and an exponent (.75,1e1 reads as 0.75 east and 10 north).
TEST(StartOptions, SkyDriftTakesEastAndNorthInPixelsASecond) {
    struct Good {
        const char* value;
        double east, north;
    };
    const Good good[] = {
        {"0.5,-0.25", 0.5, -0.25}, {"-3,2", -3.0, 2.0}, {"0,0", 0.0, 0.0}, {"1000,-1000", 1000.0, -1000.0},
        {".75,1e1", 0.75, 10.0},
    };
    for (const Good& c : good) {
        SCOPED_TRACE(c.value);
        ProgramOptions options;
        std::string error;
        ASSERT_TRUE(Parse({"--sky-drift", c.value}, options, error)) << error;
        EXPECT_TRUE(options.skyDriftGiven);
        EXPECT_DOUBLE_EQ(options.sky.driftEast, c.east);
        EXPECT_DOUBLE_EQ(options.sky.driftNorth, c.north);
    }
    // Each refusal shows one way to fail: one number or an empty side, three numbers, words, a
    // space before the comma, 1001 or -1000.5 just past the bound, nan and inf, a semicolon as
    // separator, and an empty value.
    const char* bad[] = {"0.5", "0.5,", ",0.5", "1,2,3", "east,north", "1 ,2", "1001,0", "0,-1000.5", "nan,0",
                         "inf,0", "1;2", ""};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(Parse({"--sky-drift", value}, options, error));
        // The message is compared whole and quotes the value back, for example ending in not
        // '1;2'.
        EXPECT_EQ(error, "--sky-drift needs EAST,NORTH in pixels a second, -1000 to 1000 each, not '" +
                             std::string(value) + "'");
        // A refused value leaves no trace: the flag stays false and both drift components stay
        // zero, so nothing is half-applied.
        EXPECT_FALSE(options.skyDriftGiven);
        EXPECT_EQ(options.sky.driftEast, 0.0);
        EXPECT_EQ(options.sky.driftNorth, 0.0);
    }
    ProgramOptions options;
    std::string error;
    // A --sky-drift at the end with no value has its own message, distinct from the format error
    // above.
    EXPECT_FALSE(Parse({"--sky-drift"}, options, error));
    EXPECT_NE(error.find("--sky-drift needs a value"), std::string::npos);
    ProgramOptions none;
    // Without the option the flag is false and the drift zero; another option, here --camera sim,
    // must not set them.
    ASSERT_TRUE(Parse({"--camera", "sim"}, none, error)) << error;
    EXPECT_FALSE(none.skyDriftGiven) << "no drift unless asked for";
    EXPECT_EQ(none.sky.driftEast, 0.0);
    EXPECT_NE(ProgramUsage().find("--sky-drift E,N"), std::string::npos);
}

// Giving the mount its port at start is the port dialog's OK without the dialog: the
// port opens with the mount function, the other listed ports stay unused.
class MountAssignment : public ObservingTest {};

// Of two terminal ports the second is named. Afterwards index 0 has no function and no descriptor
// (-1), while index 1 has the autoguide function and an open descriptor.
TEST_F(MountAssignment, OpensTheNamedPortForTheMount) {
    PseudoTerminal& other = AddTerminalPort();
    PseudoTerminal& mount = AddTerminalPort();
    Start(TestPatternOptions());
    SerialInterface& serial = *app().GetSerialInterface();
    ASSERT_TRUE(AssignMountPort(serial, mount.PortPath()));
    EXPECT_EQ(serial.GetPortFunctions(),
              (std::vector<SerialInterface::SerialPortFtn>{SerialInterface::kNoFtn, SerialInterface::kAutoGuideFtn}));
    EXPECT_EQ(serial.GetPortDescriptor(0), -1);
    EXPECT_GE(serial.GetPortDescriptor(1), 0);
    EXPECT_FALSE(serial.NoAutoGuideSerialPort());
    // A guide east must reach only the named terminal; the first terminal reads nothing.
    serial.SendIndefiniteGuide(SerialInterface::kEast);
    EXPECT_EQ(mount.ReadAvailable(), "#:RG##:Me#");
    EXPECT_EQ(other.ReadAvailable(), "");
}

// A symlink to the terminal, not itself a listed path, is accepted, so the given path is not only
// compared as text with the listed ones.
TEST_F(MountAssignment, ASecondNameOfTheSameDeviceCounts) {
    PseudoTerminal& mount = AddTerminalPort();
    TempFolder folder("scopecam-mount");
    const std::string link = folder / "mount";
    std::filesystem::create_symlink(mount.PortPath(), link);
    Start(TestPatternOptions());
    EXPECT_TRUE(AssignMountPort(*app().GetSerialInterface(), link));
    EXPECT_FALSE(app().GetSerialInterface()->NoAutoGuideSerialPort());
}

TEST_F(MountAssignment, APortThatIsNotListedOrWillNotOpenIsRefused) {
    PseudoTerminal& listed = AddTerminalPort();
    // This path is listed, but no device exists behind it, so it is refused when it will not open
    // rather than for being unknown.
    SerialPorts().AddGivenPort("/dev/scopecam-no-such-port");
    Start(TestPatternOptions());
    SerialInterface& serial = *app().GetSerialInterface();
    // Each refusal leaves the interface without a mount port and port 0 without a descriptor.
    EXPECT_FALSE(AssignMountPort(serial, "/dev/scopecam-not-listed"));
    EXPECT_TRUE(serial.NoAutoGuideSerialPort());
    EXPECT_FALSE(AssignMountPort(serial, "/dev/scopecam-no-such-port"));
    EXPECT_TRUE(serial.NoAutoGuideSerialPort());
    EXPECT_EQ(serial.GetPortDescriptor(0), -1);
    // A mount port opened before is open again after a path that is not listed.
    ASSERT_TRUE(AssignMountPort(serial, listed.PortPath()));
    // A refused path after a good assignment must not close the port already open: descriptor 0
    // stays valid and a north guide still reaches the terminal.
    EXPECT_FALSE(AssignMountPort(serial, "/dev/scopecam-not-listed"));
    EXPECT_FALSE(serial.NoAutoGuideSerialPort());
    EXPECT_GE(serial.GetPortDescriptor(0), 0);
    serial.SendIndefiniteGuide(SerialInterface::kNorth);
    EXPECT_EQ(listed.ReadAvailable(), "#:RG##:Mn#");
}

}  // namespace

// The options that make the simulated night harder: seeing, a turned camera, and the
// mount's periodic error.
TEST(StartOptions, SeeingRotationAndPeriodicError) {
    ProgramOptions options;
    std::string error;
    // Three options on one line: seeing 0.3 pixels, rotation -30 degrees, and the pair 2,240 split
    // into an amplitude of 2 and a period of 240, which also sets periodicErrorGiven.
    ASSERT_TRUE(Parse({"--sky-seeing", "0.3", "--camera-rotation", "-30", "--periodic-error", "2,240"}, options,
                      error))
        << error;
    EXPECT_DOUBLE_EQ(options.sky.seeingRms, 0.3);
    EXPECT_DOUBLE_EQ(options.sky.cameraRotationDegrees, -30.0);
    EXPECT_TRUE(options.periodicErrorGiven);
    EXPECT_DOUBLE_EQ(options.periodicErrorAmplitude, 2.0);
    EXPECT_DOUBLE_EQ(options.periodicErrorPeriod, 240.0);

    struct Bad {
        const char* option;
        const char* value;
        const char* says;
    };
    // Refused: a negative seeing, a word, a rotation of 400, an amplitude with no period, a zero
    // period and a negative amplitude.
    const Bad bad[] = {
        {"--sky-seeing", "-0.1", "--sky-seeing needs pixels"},
        {"--sky-seeing", "x", "--sky-seeing needs pixels"},
        {"--camera-rotation", "400", "--camera-rotation needs degrees"},
        {"--periodic-error", "2", "--periodic-error needs AMPLITUDE,PERIOD"},
        {"--periodic-error", "2,0", "--periodic-error needs AMPLITUDE,PERIOD"},
        {"--periodic-error", "-1,60", "--periodic-error needs AMPLITUDE,PERIOD"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(std::string(b.option) + " " + b.value);
        ProgramOptions o;
        EXPECT_FALSE(Parse({b.option, b.value}, o, error));
        // rfind starting at 0 can only match at position 0, so this checks that the message begins
        // with the expected text and leaves the rest free.
        EXPECT_EQ(error.rfind(b.says, 0), 0u) << error;
        // The flag stays false for every refusal, including those of the seeing and rotation
        // options.
        EXPECT_FALSE(o.periodicErrorGiven);
    }
    ProgramOptions none;
    ASSERT_TRUE(Parse({"--camera", "sim"}, none, error)) << error;
    // Seeing defaults to zero and the periodic error to not given.
    EXPECT_EQ(none.sky.seeingRms, 0.0) << "still air unless asked for";
    EXPECT_FALSE(none.periodicErrorGiven);
    EXPECT_NE(ProgramUsage().find("--periodic-error A,P"), std::string::npos);
}

// The simulated sky placed by an INDI telescope: the device and scale are read, and
// the combinations that cannot work are refused with the option named.
TEST(StartOptions, TheSkyFollowsAnIndiTelescope) {
    ProgramOptions options;
    std::string error;
    // The device name contains a space and must arrive whole as one argument; 2.5 becomes the arc
    // seconds a pixel.
    ASSERT_TRUE(Parse({"--indi", "localhost:7700", "--camera", "sim", "--sky-follow-indi", "Telescope Simulator",
                       "--sky-scale", "2.5"},
                      options, error))
        << error;
    EXPECT_EQ(options.skyFollowIndiDevice, "Telescope Simulator");
    EXPECT_DOUBLE_EQ(options.skyArcsecPerPixel, 2.5);
    // Without these options the device is empty and the scale is 1.0 arc seconds a pixel.
    ProgramOptions plain;
    ASSERT_TRUE(Parse({"--camera", "sim"}, plain, error)) << error;
    EXPECT_TRUE(plain.skyFollowIndiDevice.empty());
    EXPECT_DOUBLE_EQ(plain.skyArcsecPerPixel, 1.0);

    struct Bad {
        std::vector<const char*> args;
        const char* says;
    };
    // Each case names the option at fault: a device to follow with no --indi (the device is quoted
    // back), an empty device, following together with the simulated mount, and a scale of 0, 101
    // or a word.
    const Bad bad[] = {
        {{"--sky-follow-indi", "Telescope Simulator"}, "--sky-follow-indi Telescope Simulator needs --indi"},
        {{"--indi", "localhost", "--sky-follow-indi", ""}, "--sky-follow-indi needs the INDI telescope's name"},
        {{"--indi", "localhost", "--sky-follow-indi", "T", "--mount-sim"}, "--sky-follow-indi and --mount-sim"},
        {{"--sky-scale", "0"}, "--sky-scale needs arc seconds a pixel"},
        {{"--sky-scale", "101"}, "--sky-scale needs arc seconds a pixel"},
        {{"--sky-scale", "fine"}, "--sky-scale needs arc seconds a pixel"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.says);
        ProgramOptions o;
        EXPECT_FALSE(Parse(b.args, o, error));
        // Only the start of the message is fixed, as with rfind above.
        EXPECT_EQ(error.rfind(b.says, 0), 0u) << error;
    }
    EXPECT_NE(ProgramUsage().find("--sky-follow-indi DEVICE"), std::string::npos);
}
