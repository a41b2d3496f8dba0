// Opening, closing and listing serial ports.
#include <sys/ioctl.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/control/ControlFixture.h"

namespace {

namespace fs = std::filesystem;

using SerialPortsTest = ControlTest;

// Each place's descriptor is read back by index; a place that is not in use reports -1, as the
// failure tests below expect, so a non-negative value here means the port was opened.
TEST_F(SerialPortsTest, OpensExclusivelyInRaw9600EightBitModeWithDtrAndRtsAsserted) {
    PseudoTerminal& terminal = AddTerminalPort();
    SerialInterface serial(dataWindow());
    ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn});
    int fd = serial.GetPortDescriptor(0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kAutoGuideFtn);
    EXPECT_FALSE(serial.NoAutoGuideSerialPort());

    TerminalSettings now;
    // A separate PosixSerialDevice reads the settings straight from the program's descriptor, so
    // what is checked is the line's real state and not what the recorder logged.
    ASSERT_TRUE(PosixSerialDevice().GetSettings(fd, now));
    EXPECT_TRUE(SettingsAreRaw(now));
    EXPECT_EQ(SettingsInputSpeed(now), 9600);
    EXPECT_EQ(SettingsOutputSpeed(now), 9600);
    EXPECT_EQ(SettingsDataBits(now), 8);
    // TIOCGEXCL writes a nonzero value into the int while exclusive mode is set; starting from 0
    // means a query that changed nothing reads as not exclusive.
    int exclusive = 0;
    ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);

    // The recorder keeps every modem-control word written, per descriptor; the first one, written
    // at opening, must carry DTR and RTS raised along with the CTS and DSR bits. The ASSERT comes
    // first so front() is never taken from an empty list.
    ASSERT_FALSE(recorder().ModemWordsOf(fd).empty());
    EXPECT_EQ(recorder().ModemWordsOf(fd).front(),
              kModemLineDTR | kModemLineRTS | kModemLineCTS | kModemLineDSR);
    // DrainTerminal reads whatever reached the device end of the pseudo terminal; an empty string
    // means no byte was written.
    EXPECT_EQ(DrainTerminal(terminal), "");  // a mount port gets nothing until guiding
}

TEST_F(SerialPortsTest, ClosingRestoresTheSettingsAndGivesUpExclusiveUse) {
    PseudoTerminal& terminal = AddTerminalPort();
    // A second opening of the line, made before the program's, sees its settings:
    // a fresh pseudo terminal is cooked, with echo, at 38400 baud.
    PosixSerialDevice posix;
    // This descriptor is opened before the program takes the line for exclusive use; an ordinary
    // open after that would be refused, so it must come first to watch the line throughout.
    int watcher = posix.Open(terminal.PortPath().c_str());
    ASSERT_GE(watcher, 0);
    TerminalSettings before;
    ASSERT_TRUE(posix.GetSettings(watcher, before));
    // The baseline must not be raw, or the raw check made during the program's use would prove
    // nothing.
    ASSERT_FALSE(SettingsAreRaw(before));
    {
        SerialInterface serial(dataWindow());
        ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn});
        ASSERT_GE(serial.GetPortDescriptor(0), 0);
        TerminalSettings during;
        ASSERT_TRUE(posix.GetSettings(watcher, during));
        EXPECT_TRUE(SettingsAreRaw(during));
        // Terminal settings belong to the line, not to one descriptor, so the watcher sees the
        // program's changes through its own descriptor.
        EXPECT_FALSE(SettingsEqual(before, during));
    }
    TerminalSettings after;
    ASSERT_TRUE(posix.GetSettings(watcher, after));
    EXPECT_TRUE(SettingsEqual(before, after));
    // Exclusive use was given up, so the next dialog can open the line again.
    int exclusive = 1;
    ASSERT_EQ(ioctl(watcher, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    posix.Close(watcher);
}

TEST_F(SerialPortsTest, APortThatFailsAnyStepOfOpeningEndsNotInUseAndClosed) {
    using Step = RecordingSerialDevice::Step;
    // Each opening step is made to fail in turn; SCOPED_TRACE tags any failure with the step's
    // number so the failing round can be told apart.
    for (Step step : {Step::kOpen, Step::kExclusive, Step::kGetSettings, Step::kSetSettings}) {
        SCOPED_TRACE(static_cast<int>(step));
        // The given ports are cleared each round so the dialog lists exactly one bad port at place
        // 0 and one good port at place 1.
        SerialPorts().ClearGivenPorts();
        PseudoTerminal& bad = AddTerminalPort();
        PseudoTerminal& good = AddTerminalPort();
        // FailFor makes the recorder fail only this step and only for this path, leaving the good
        // port untouched.
        recorder().FailFor(bad.PortPath(), step);
        // Records are cleared after setup so ClosedDescriptors counts only what this round's
        // opening closed.
        recorder().ClearRecords();
        SerialInterface serial(dataWindow());
        ConfigurePorts(serial, {SerialInterface::kSV203Ftn, SerialInterface::kSV203Ftn});
        EXPECT_EQ(serial.GetPortDescriptor(0), -1);
        EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kNoFtn);
        EXPECT_GE(serial.GetPortDescriptor(1), 0);
        EXPECT_EQ(serial.GetPortFunctions()[1], SerialInterface::kSV203Ftn);
        // Whatever was opened of the failed port was closed again.
        EXPECT_EQ(recorder().ClosedDescriptors().size(), step == Step::kOpen ? 0u : 1u);
        EXPECT_EQ(DrainTerminal(bad), "");
        // The good port still receives the SV203 board's full start-up text, so a failure on one
        // place does not stop the places after it.
        EXPECT_EQ(DrainTerminal(good), "BD0 SV1 M0 PS1 SV8 M0 PS8\rPS8\rPS1\r");
    }
}

TEST_F(SerialPortsTest, AMissingPathEndsNotInUse) {
    // A path that does not exist fails at the open itself, with no failure set up in the recorder.
    SerialPorts().AddGivenPort("/dev/no-such-serial-port");
    SerialInterface serial(dataWindow());
    ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn});
    EXPECT_EQ(serial.GetPortDescriptor(0), -1);
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kNoFtn);
    // With its only port unused, the interface reports that it has no auto-guide port.
    EXPECT_TRUE(serial.NoAutoGuideSerialPort());
}

TEST_F(SerialPortsTest, WriteStringWritesTheTextWithoutItsTerminatingZeroInOneWrite) {
    PseudoTerminal& terminal = AddTerminalPort();
    SerialInterface serial(dataWindow());
    // 2 is not one of the named functions; the port is still opened but gets no start-up text and
    // no commands.
    ConfigurePorts(serial, {2});  // a divider value: opened, never addressed
    int fd = serial.GetPortDescriptor(0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(DrainTerminal(terminal), "");
    // Cleared so the write count below covers only WriteString.
    recorder().ClearRecords();
    serial.WriteString(fd, "#:RG#");
    // Exactly one write, holding the five characters and no terminating zero byte.
    ASSERT_EQ(recorder().Writes().size(), 1u);
    EXPECT_EQ(recorder().Writes()[0].bytes, "#:RG#");
    EXPECT_EQ(DrainTerminal(terminal), "#:RG#");
}

TEST_F(SerialPortsTest, TheFunctionListFollowsThePortCountAndKeepsFunctionsByPlace) {
    PseudoTerminal& first = AddTerminalPort();
    PseudoTerminal& second = AddTerminalPort();
    AddTerminalPort();
    SerialInterface serial(dataWindow());
    // Three places, each given its own function in order.
    ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn, SerialInterface::kAmpDTRFtn, SerialInterface::kSV203Ftn});
    // One port fewer at the next dialog: the list is cut from the end.
    SerialPorts().ClearGivenPorts();
    SerialPorts().AddGivenPort(first.PortPath());
    SerialPorts().AddGivenPort(second.PortPath());
    // BeginPortConfiguration returns the number of listed ports and resizes the function list to
    // it; shrinking from 3 to 2 drops only the last place, so the first two keep their functions.
    EXPECT_EQ(serial.BeginPortConfiguration(), 2);
    ASSERT_EQ(serial.GetPortFunctions().size(), 2u);
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kAutoGuideFtn);
    EXPECT_EQ(serial.GetPortFunctions()[1], SerialInterface::kAmpDTRFtn);
    // nullptr ends the configuration without handing over a new function list.
    serial.FinishPortConfiguration(nullptr);
    // More ports again: the new places start unused.
    AddTerminalPort();
    EXPECT_EQ(serial.BeginPortConfiguration(), 3);
    EXPECT_EQ(serial.GetPortFunctions()[2], SerialInterface::kNoFtn);
    serial.FinishPortConfiguration(nullptr);
}

TEST_F(SerialPortsTest, NoPortListedOpensNothingAndSendsNothing) {
    SerialInterface serial(dataWindow());
    // With no ports listed the dialog has zero places, and finishing with an empty list must leave
    // the interface with nothing open or sent.
    EXPECT_EQ(serial.BeginPortConfiguration(), 0);
    std::vector<int32_t> none;
    serial.FinishPortConfiguration(&none);
    EXPECT_TRUE(serial.GetPortFunctions().empty());
    EXPECT_TRUE(serial.NoAutoGuideSerialPort());
    EXPECT_TRUE(recorder().Writes().empty());
    EXPECT_TRUE(recorder().ModemWrites().empty());
    // No exposure was started, so the exposure state stays off.
    EXPECT_FALSE(serial.GetExposureOn());
}

// --- Port discovery ------------------------------------------------------------------

class PortDiscoveryTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer;
        // pattern.data() supplies a non-const pointer, and the changed string is then used as the
        // root.
        std::string pattern = (fs::temp_directory_path() / "scopecam-tty-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "class");
        fs::create_directories(root_ / "dev");
        // Discovery is pointed at the fake class and dev folders so the test controls exactly
        // which ttys exist.
        discovery_.SetSystemFolders((root_ / "class").string(), (root_ / "dev").string());
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        fs::remove_all(root_, ignored);
        ControlTest::TearDown();
    }

    // A tty the kernel lists; withDevice: it has hardware behind it; uartType: the
    // 16550 type it reports (-1: no type file); node: /dev holds it.
    void AddTty(const std::string& name, bool withDevice, int uartType = -1, bool node = true) {
        fs::path entry = root_ / "class" / name;
        fs::create_directories(entry);
        if (withDevice) fs::create_directories(entry / "device");
        // The type file holds the number followed by a newline; with uartType below 0 no type file
        // is written.
        if (uartType >= 0) std::ofstream(entry / "type") << uartType << "\n";
        // An empty regular file stands for the device node; only its presence in the dev folder
        // matters to the listing.
        if (node) std::ofstream(root_ / "dev" / name) << "";
    }

    std::vector<std::string> Paths(const std::vector<SerialPortEntry>& ports) const {
        std::vector<std::string> paths;
        // Keeps the name after the last slash; for a path with no slash rfind gives npos, and npos
        // + 1 wraps to 0, so the whole string is kept.
        for (const auto& p : ports) paths.push_back(p.path.substr(p.path.rfind('/') + 1));
        return paths;
    }

    fs::path root_;
    SerialPortDiscovery discovery_;
};

// USB ports come first in numeric order, 2 before 10, then ACM, then serial ports that have a
// device and a nonzero type. ttyS1 (type 0), ttyS2 (no device), ttyUSB3 (no node) and the three
// deviceless ttys are left out.
TEST_F(PortDiscoveryTest, ListsUsbAndReal16550PortsInAStableOrderAndLeavesOutPlaceholders) {
    AddTty("ttyS0", true, 4);    // a 16550A
    AddTty("ttyS1", true, 0);    // placeholder: no UART answers
    AddTty("ttyS2", false, 4);   // no device behind it
    AddTty("ttyS10", true, 4);
    AddTty("ttyUSB10", true);
    AddTty("ttyUSB2", true);
    AddTty("ttyACM0", true);
    AddTty("ttyUSB3", true, -1, false);  // gone from /dev
    AddTty("tty5", false);
    AddTty("ttyprintk", false);
    AddTty("console", false);
    EXPECT_EQ(Paths(discovery_.ListMachinePorts()),
              (std::vector<std::string>{"ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS10"}));
    // The listed path is built from the dev folder given to SetSystemFolders, not taken from the
    // class folder.
    EXPECT_EQ(discovery_.ListMachinePorts()[0].path, (root_ / "dev" / "ttyUSB2").string());
}

TEST_F(PortDiscoveryTest, GivenPathsComeFirstThenTheEnvironmentsThenTheMachinesAtMostTheLimit) {
    AddTty("ttyUSB0", true);
    AddTty("ttyS0", true, 4);
    discovery_.AddGivenPort("/dev/pts/7", "simulated mount");
    discovery_.AddGivenPort("/tmp/given");
    // The variable's value is split at colons; the empty piece is dropped, and /tmp/given is left
    // out because it was already given, which leaves env1 and env2 in order.
    setenv(SerialPortDiscovery::kEnvironmentVariable, "/tmp/env1::/tmp/given:/tmp/env2", 1);
    auto ports = discovery_.ListPorts(8);
    EXPECT_EQ(Paths(ports), (std::vector<std::string>{"7", "given", "env1", "env2", "ttyUSB0", "ttyS0"}));
    EXPECT_EQ(ports[0].label, "simulated mount");
    // The limit cuts the combined list from its end, so given paths survive first, then
    // environment paths, then the machine's.
    EXPECT_EQ(Paths(discovery_.ListPorts(3)), (std::vector<std::string>{"7", "given", "env1"}));
    discovery_.SetScanMachine(false);
    // With the machine scan off only the two given and two environment paths remain.
    EXPECT_EQ(discovery_.ListPorts(8).size(), 4u);
}

TEST_F(PortDiscoveryTest, SplitsPathListsAtColonsAndDropsEmptyPieces) {
    EXPECT_EQ(SplitPathList(""), std::vector<std::string>{});
    EXPECT_EQ(SplitPathList(":::"), std::vector<std::string>{});
    EXPECT_EQ(SplitPathList("/a"), std::vector<std::string>{"/a"});
    // Leading, trailing and doubled colons give no pieces, and a piece containing a space is kept
    // whole.
    EXPECT_EQ(SplitPathList(":/a::/b c:"), (std::vector<std::string>{"/a", "/b c"}));
}

TEST_F(SerialPortsTest, TheDialogListsAtMostEightPorts) {
    // Ten given ports, two more than the dialog can show.
    for (int i = 0; i < 10; ++i) SerialPorts().AddGivenPort("/tmp/port" + std::to_string(i));
    SerialInterface serial(dataWindow());
    // The dialog lists only the first eight, so the last listed path is port7, while port8 and
    // port9 are left out.
    EXPECT_EQ(serial.BeginPortConfiguration(), 8);
    EXPECT_EQ(serial.GetPortPathList().back(), "/tmp/port7");
    serial.FinishPortConfiguration(nullptr);
    // Finishing the configuration empties the path list kept for the dialog.
    EXPECT_TRUE(serial.GetPortPathList().empty());
}

}  // namespace

namespace {

// A port another program left with two stop bits, RTS/CTS and XOFF flow control and
// the modem-status lines obeyed is opened 8N1 without flow control, as a local line.
TEST_F(SerialPortsTest, OpeningOverridesTheLineFormatAnEarlierProgramLeft) {
    PseudoTerminal& terminal = AddTerminalPort();
    PosixSerialDevice posix;
    int watcher = posix.Open(terminal.PortPath().c_str());
    ASSERT_GE(watcher, 0);
    TerminalSettings left;
    ASSERT_TRUE(posix.GetSettings(watcher, left));
    // The format is read back after setting so the asserts below confirm that the pseudo terminal
    // kept every part of it before the program opens the line.
    SetSettingsLineFormat(left, true, true, true, false);
    ASSERT_TRUE(posix.SetSettings(watcher, left));
    ASSERT_TRUE(posix.GetSettings(watcher, left));
    ASSERT_EQ(SettingsStopBits(left), 2);
    ASSERT_TRUE(SettingsHaveHardwareFlowControl(left));
    ASSERT_TRUE(SettingsHaveSoftwareFlowControl(left));
    ASSERT_FALSE(SettingsIgnoreModemStatus(left));

    SerialInterface serial(dataWindow());
    // OpenPort opens a path directly into place 0, bypassing the dialog.
    ASSERT_TRUE(serial.OpenPort(terminal.PortPath().c_str(), 0));
    TerminalSettings now;
    ASSERT_TRUE(PosixSerialDevice().GetSettings(serial.GetPortDescriptor(0), now));
    EXPECT_EQ(SettingsDataBits(now), 8);
    EXPECT_FALSE(SettingsHaveParity(now));
    EXPECT_EQ(SettingsStopBits(now), 1);
    EXPECT_FALSE(SettingsHaveHardwareFlowControl(now));
    EXPECT_FALSE(SettingsHaveSoftwareFlowControl(now));
    EXPECT_TRUE(SettingsIgnoreModemStatus(now));
    EXPECT_TRUE(SettingsAreRaw(now));
    EXPECT_EQ(SettingsOutputSpeed(now), 9600);
    // After Close the watcher must find exactly the format it had set, not the program's 8N1 raw
    // settings.
    serial.Close(-1);
    // What the earlier program left is what it finds again.
    TerminalSettings after;
    ASSERT_TRUE(posix.GetSettings(watcher, after));
    EXPECT_TRUE(SettingsEqual(left, after));
    posix.Close(watcher);
}

// The last command written (a guiding stop at quit) leaves before the settings are
// put back and the port is closed.
TEST_F(SerialPortsTest, ClosingDrainsThenRestoresAfterTheOutputThenClosesInThatOrder) {
    PseudoTerminal& mount = AddTerminalPort();
    // Held in a unique_ptr so reset() can destroy it after the records are cleared, leaving only
    // the closing calls in the recorder.
    auto serial = std::make_unique<SerialInterface>(dataWindow());
    ConfigurePorts(*serial, {SerialInterface::kAutoGuideFtn});
    const int fd = serial->GetPortDescriptor(0);
    // A correction is sent before closing, so the mount has its text in the line ahead of what
    // closing writes.
    serial->SendAutoGuideCorrection(SerialInterface::kNorth);
    recorder().ClearRecords();
    serial.reset();
    using Call = RecordingSerialDevice::Call;
    // Output is drained first, the settings are put back only after the output has left, then
    // exclusive use is cleared and the descriptor closed.
    EXPECT_EQ(recorder().EndingCalls(),
              (std::vector<RecordingSerialDevice::CallRecord>{{fd, Call::kDrainOutput},
                                                              {fd, Call::kSetSettingsAfterOutput},
                                                              {fd, Call::kClearExclusive},
                                                              {fd, Call::kClose}}));
    // The single write recorded since the clear is the one made while closing; the terminal shows
    // it after the correction's text.
    ASSERT_EQ(recorder().Writes().size(), 1u);
    EXPECT_EQ(DrainTerminal(mount), "#:RG##:Mn##:Qn#");
}

// --- Ports that cannot be opened ----------------------------------------------------

struct OpenFailureCase {
    const char* name;
    int error;  // made to fail with this; 0: a path that does not exist
    const char* reason;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const OpenFailureCase& c, std::ostream* out) { *out << c.name; }

class OpenFailureTest : public ControlTest, public ::testing::WithParamInterface<OpenFailureCase> {};

// The observer learns which port and why, in the data window and on standard error;
// the port ends unused as before.
TEST_P(OpenFailureTest, IsReportedWithItsReasonAndEndsUnused) {
    const OpenFailureCase& c = GetParam();
    std::string path = "/dev/no-such-serial-port";
    // A nonzero error uses a real pseudo terminal whose open is made to fail with that errno; zero
    // uses a path that truly does not exist.
    if (c.error != 0) {
        path = AddTerminalPort().PortPath();
        recorder().FailFor(path, RecordingSerialDevice::Step::kOpen, c.error);
    } else {
        SerialPorts().AddGivenPort(path);
    }
    PseudoTerminal& good = AddTerminalPort();
    SerialInterface serial(dataWindow());
    // Capture starts before configuring so the report line written while opening is caught.
    testing::internal::CaptureStderr();
    ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn, SerialInterface::kSV203Ftn});
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kNoFtn);
    EXPECT_EQ(serial.GetPortDescriptor(0), -1);
    EXPECT_GE(serial.GetPortDescriptor(1), 0) << "the other port opens";
    EXPECT_NE(DrainTerminal(good), "");
    // The message box's first line names the path; the reason is passed as its second line.
    const std::string first = "could not open " + path + ":";
    // EACCES and EPERM both get the dialout advice, while the other errors read as the system's
    // own error text.
    EXPECT_EQ(stderrText, "scopecam: could not open " + path + ": " + c.reason + "\n");
    // Shows compares the box with a drawing made by the callback; the second check makes sure the
    // box is not simply showing an empty message.
    EXPECT_TRUE(Shows(kPortMessageBox, [&](DataWindow& w) { w.DrawPortMessage(first, c.reason); }));
    EXPECT_FALSE(Shows(kPortMessageBox, [&](DataWindow& w) { w.DrawPortMessage("", ""); }));
}

// The generator names each instance after its case, so results read as Missing, Refused,
// NotPermitted and Busy.
INSTANTIATE_TEST_SUITE_P(
    Errors, OpenFailureTest,
    ::testing::Values(OpenFailureCase{"Missing", 0, "No such file or directory"},
                      OpenFailureCase{"Refused", EACCES, "permission denied: add yourself to the dialout group"},
                      OpenFailureCase{"NotPermitted", EPERM, "permission denied: add yourself to the dialout group"},
                      OpenFailureCase{"Busy", EBUSY, "Device or resource busy"}),
    [](const ::testing::TestParamInfo<OpenFailureCase>& info) { return std::string(info.param.name); });

// A busy error from the exclusive-use step is reported in the same form as a failed open.
TEST_F(SerialPortsTest, AFailureAtALaterStepIsReportedWithThatStepsReason) {
    PseudoTerminal& bad = AddTerminalPort();
    recorder().FailFor(bad.PortPath(), RecordingSerialDevice::Step::kExclusive, EBUSY);
    SerialInterface serial(dataWindow());
    testing::internal::CaptureStderr();
    ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "scopecam: could not open " + bad.PortPath() + ": Device or resource busy\n");
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kNoFtn);
}

// A later OK that opens everything clears the message.
TEST_F(SerialPortsTest, AnOKWithoutFailuresClearsTheMessage) {
    SerialPorts().AddGivenPort("/dev/no-such-serial-port");
    SerialInterface serial(dataWindow());
    testing::internal::CaptureStderr();
    ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn});
    // The captured text is thrown away; capturing only keeps the report off the console.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Shows(kPortMessageBox, [](DataWindow& w) { w.DrawPortMessage("", ""); }));
    // With the place set to no function this OK meets no failure, and the box goes back to an
    // empty message.
    ConfigurePorts(serial, {SerialInterface::kNoFtn});
    EXPECT_TRUE(Shows(kPortMessageBox, [](DataWindow& w) { w.DrawPortMessage("", ""); }));
}

// --- Lost ports ------------------------------------------------------------------------

// A function, the command that finds its port gone, and the rows that then say so.
struct LostCase {
    const char* name;
    SerialInterface::SerialPortFtn function;
    // The command that is run first to find the port gone, then run again to show it writes
    // nothing more.
    std::function<void(SerialInterface&)> command;
    std::vector<Rect> lostBoxes;
    std::vector<Rect> otherBoxes;
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class LostPortTest : public ControlTest, public ::testing::WithParamInterface<LostCase> {
protected:
    // Compares a box with a drawing where all three row groups are marked lost, so a box matches
    // only when its own rows show the port as lost.
    bool ShowsLost(const Rect& box) {
        return Shows(box, [](DataWindow& w) {
            for (auto rows : {DataWindow::DeviceRows::kGuiding, DataWindow::DeviceRows::kLongExposure,
                              DataWindow::DeviceRows::kAmplifier})
                w.SetPortLost(rows, true);
        });
    }
};

// The other end of the line goes away mid-run (a pseudo terminal's device end closed,
// as a USB adapter pulled out): the next command finds out.
TEST_P(LostPortTest, APortWhoseDeviceWentAwayIsMarkedLostOnceAndNotWrittenAgain) {
    const LostCase& c = GetParam();
    PseudoTerminal& terminal = AddTerminalPort();
    SerialInterface serial(dataWindow());
    ConfigurePorts(serial, {c.function});
    ASSERT_GE(serial.GetPortDescriptor(0), 0);
    DrainTerminal(terminal);
    host().ResetBeeps();
    recorder().ClearRecords();

    // Closing the device end makes the program's next write on the line fail.
    terminal.CloseDevice();
    c.command(serial);
    EXPECT_TRUE(serial.GetPortLost(0));
    EXPECT_EQ(serial.GetPortDescriptor(0), -1);
    // The loss is announced with exactly one beep.
    EXPECT_EQ(host().Beeps(), 1);
    for (const Rect& box : c.lostBoxes) EXPECT_TRUE(ShowsLost(box));
    for (const Rect& box : c.otherBoxes) EXPECT_FALSE(ShowsLost(box));
    const size_t attempts = recorder().Writes().size();
    // Only the write that failed is recorded; nothing is retried after the loss.
    EXPECT_EQ(attempts, 1u) << "the first failed write is the last";

    // Whatever comes next writes nothing, beeps no more and keeps the rows.
    c.command(serial);
    serial.SendAutoGuideCorrection(SerialInterface::kNorth);
    serial.TurnExposureOn();
    serial.TurnAmpOff();
    // Advancing the clock lets any timed messages fall due, so ProcessFutureMessages gets a chance
    // to write if the port were still in use.
    clock().AdvanceTicks(10);
    serial.ProcessFutureMessages(false);
    EXPECT_EQ(recorder().Writes().size(), attempts);
    EXPECT_TRUE(recorder().ModemWrites().empty());
    EXPECT_EQ(host().Beeps(), 1);
    for (const Rect& box : c.lostBoxes) EXPECT_TRUE(ShowsLost(box));
    // The function stays at its place after the loss, so the next dialog still shows what the port
    // was used for.
    EXPECT_EQ(serial.GetPortFunctions()[0], c.function) << "the next dialog shows what the port was";
}

INSTANTIATE_TEST_SUITE_P(
    Functions, LostPortTest,
    ::testing::Values(
        LostCase{"Mount",
                 SerialInterface::kAutoGuideFtn,
                 [](SerialInterface& s) { s.SendIndefiniteGuide(SerialInterface::kNorth); },
                 {ControlTest::kNSStateBox, ControlTest::kEWStateBox},
                 {ControlTest::kLongExposureBox, ControlTest::kAmplifierBox}},
        LostCase{"SV203Board",
                 SerialInterface::kSV203Ftn,
                 [](SerialInterface& s) { s.TurnAmpOff(); },
                 {ControlTest::kLongExposureBox, ControlTest::kAmplifierBox},
                 {ControlTest::kNSStateBox, ControlTest::kEWStateBox}}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

// Line changes fail the same way on a real adapter that is pulled out; other errors
// (a driver without modem lines) do not mean the port is gone.
TEST_F(SerialPortsTest, ALineChangeFailingWithEioOrEnxioMarksTheLinePortLost) {
    struct Case {
        int error;
        bool lost;
    };
    // EIO and ENXIO mark the port lost; EINVAL and ENOTTY fail the line change without it.
    for (Case c : {Case{EIO, true}, Case{ENXIO, true}, Case{EINVAL, false}, Case{ENOTTY, false}}) {
        SCOPED_TRACE(c.error);
        // Each round lists only its own fresh port so place 0 is always this round's camera line.
        SerialPorts().ClearGivenPorts();
        PseudoTerminal& camera = AddTerminalPort();
        SerialInterface serial(dataWindow());
        ConfigurePorts(serial, {SerialInterface::kAmpDTRFtn});
        recorder().FailFor(camera.PortPath(), RecordingSerialDevice::Step::kSetModemLines, c.error);
        host().ResetBeeps();
        serial.TurnAmpOff();
        EXPECT_EQ(serial.GetPortLost(0), c.lost);
        EXPECT_EQ(host().Beeps(), c.lost ? 1 : 0);
        EXPECT_EQ(Shows(kAmplifierBox, [](DataWindow& w) { w.SetPortLost(DataWindow::DeviceRows::kAmplifier, true); }),
                  c.lost);
        // Failures are cleared so none is left set for the next round.
        recorder().ClearFailures();
    }
}

// Once the device is back the port dialog assigns the port afresh: a new descriptor,
// the rows show the state again, and the commands reach it.
TEST_F(SerialPortsTest, ALostPortIsOpenedAfreshWhenTheDialogAssignsItAgain) {
    PseudoTerminal& camera = AddTerminalPort();
    SerialInterface serial(dataWindow());
    ConfigurePorts(serial, {SerialInterface::kExposureDTRFtn});
    const int oldFd = serial.GetPortDescriptor(0);
    // An ENXIO on the next modem-line change makes TurnExposureOn find the port lost.
    recorder().FailFor(camera.PortPath(), RecordingSerialDevice::Step::kSetModemLines, ENXIO);
    serial.TurnExposureOn();
    ASSERT_TRUE(serial.GetPortLost(0));
    recorder().ClearFailures();
    recorder().ClearRecords();

    // Confirming the same function opens the port again because it was lost.
    ConfigurePorts(serial, {SerialInterface::kExposureDTRFtn});  // the same function, confirmed
    EXPECT_FALSE(serial.GetPortLost(0));
    const int fd = serial.GetPortDescriptor(0);
    ASSERT_GE(fd, 0);
    ASSERT_FALSE(recorder().ClosedDescriptors().empty());
    // The old descriptor is closed first, before the fresh one takes its place.
    EXPECT_EQ(recorder().ClosedDescriptors().front(), oldFd);
    // The long-exposure rows are redrawn showing the exposure off.
    EXPECT_TRUE(Shows(kLongExposureBox, [](DataWindow& w) { w.DrawLongExposureState(false); }));
    serial.TurnExposureOn();
    // For this function turning the exposure on raises DTR alone on the new descriptor.
    EXPECT_EQ(recorder().ModemWordsOf(fd).back(), kModemLineDTR);
    EXPECT_TRUE(Shows(kLongExposureBox, [](DataWindow& w) { w.DrawLongExposureState(true); }));
}

}  // namespace
