// The port dialog, answered through the headless host: clicks on the pop-ups and on
// OK or Cancel are queued before the dialog runs, and the screen is looked at while
// the dialog waits for them.
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "sim/SimulatedObservatory.h"
#include "tests/control/ControlFixture.h"

namespace {

// Dialog item numbers: OK and Cancel first, then one pop-up per port from item 3 onward.
constexpr int16_t kOK = 1;
constexpr int16_t kCancel = 2;
constexpr int16_t kFirstPopup = 3;

Point Center(const Rect& r) {
    // Built from the midpoint of top and bottom, then of left and right; a box of 230, 150, 242,
    // 250 gives 236 and 200.
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

// What the dialog showed the first time it waited for the observer.
struct DialogView {
    bool seen = false;
    // Each of these three lists gets one entry per port slot, eight in all, whether or not a port
    // is listed there.
    std::vector<bool> popupShown;     // ports 0-7: something drawn in the pop-up's box
    std::vector<int16_t> popupValue;  // ports 0-7
    std::vector<bool> pathDrawn;      // ports 0-7: something drawn left of the pop-up
    std::vector<std::string> paths;
    std::vector<std::string> labels;
};

class PortDialogTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The dialog always opens at the same place: learn its geometry once.
        DialogPtr d = GetNewDialog(SerialInterface::kPortDialogId, nullptr, kInFront);
        ASSERT_NE(d, nullptr);
        origin_ = GetDialogWindow(d)->origin;
        // Items 1 to 10: OK, Cancel and the eight pop-ups; each box is stored at index item minus
        // 1.
        for (int16_t item = 1; item <= kFirstPopup + 7; ++item) {
            Rect box;
            GetDialogItem(d, item, nullptr, nullptr, &box);
            boxes_.push_back(box);
        }
        DisposeDialog(d);
        portMenu_ = GetMenu(kPortUseMenuId);
        ASSERT_NE(portMenu_, nullptr);
    }

    // Item boxes are local to the dialog, so they are shifted by the window origin to give the
    // point where a scripted click lands.
    Rect GlobalBox(int16_t item) const { return OffsetRectCopy(boxes_[item - 1], origin_.h, origin_.v); }

    void Click(int16_t item) { host().PushMouseDown(Center(GlobalBox(item))); }

    // A press on port's pop-up (showing `from`) dragged to item `to` of its menu.
    void Choose(int port, int16_t from, int16_t to) {
        Rect popup = GlobalBox(static_cast<int16_t>(kFirstPopup + port));
        // The target rectangle depends on the item the pop-up shows when pressed, so the caller
        // must pass the current value as `from`.
        Rect target = GetPopUpItemRect(portMenu_, popup.top, popup.left, from, to);
        // The drag is scripted up front and is replayed only when the dialog runs.
        host().ScriptDrag(Center(popup), Center(target));
    }

    // Runs the dialog on the queued input and notes what it showed.
    DialogView Run(SerialInterface& serial) {
        DialogView view;
        // The hook records only the first wait that finds a dialog in front; later waits and waits
        // with no dialog leave the view alone.
        host().onWait = [&] {
            if (view.seen) return;
            DialogPtr d = GetDialogFromWindow(FrontWindow());
            if (d == nullptr) return;
            view.seen = true;
            const GrafPort& port = *GetDialogPort(d);
            for (int i = 0; i < 8; ++i) {
                ControlHandle popup = nullptr;
                GetDialogItem(d, static_cast<int16_t>(kFirstPopup + i), nullptr, &popup, nullptr);
                view.popupValue.push_back(GetControlValue(popup));
                view.popupShown.push_back(AnythingDrawn(port, boxes_[kFirstPopup + i - 1]));
                // Path text sits left of each pop-up, one row per port 30 apart; port 2's box uses
                // 104 and 118 where port 0's uses 44 and 58.
                Rect pathBox = MakeRect(10, 44 + 30 * i, 170, 58 + 30 * i);
                view.pathDrawn.push_back(AnythingDrawn(port, pathBox));
            }
            // Read while the dialog is open, because the path list is emptied once it closes.
            view.paths = serial.GetPortPathList();
            view.labels = serial.GetPortLabelList();
        };
        // Runs the modal dialog; it consumes the clicks, drags and keys queued before the call.
        serial.Configure();
        // The hook captures the local view by reference, so it must be cleared before Run returns
        // and later waits would reach a dead object.
        host().onWait = nullptr;
        EXPECT_TRUE(view.seen);
        EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr) << "the dialog is gone";
        return view;
    }

    // Any pixel other than 0 in the box counts as drawn.
    static bool AnythingDrawn(const GrafPort& port, const Rect& box) { return CountPixelsOtherThan(port, box, 0) > 0; }

    Point origin_;
    std::vector<Rect> boxes_;
    MenuHandle portMenu_ = nullptr;
};

TEST_F(PortDialogTest, WithNoPortOnlyOKAndCancelAreShownAndOKOpensNothing) {
    SerialInterface serial(dataWindow());
    Click(kOK);
    DialogView view = Run(serial);
    // With no listed port, none of the eight pop-ups or path rows draws anything.
    EXPECT_EQ(view.popupShown, std::vector<bool>(8, false));
    EXPECT_EQ(view.pathDrawn, std::vector<bool>(8, false));
    // No function list is kept, no port carries the guiding function, and no line is written or
    // changed.
    EXPECT_TRUE(serial.GetPortFunctions().empty());
    EXPECT_TRUE(serial.NoAutoGuideSerialPort());
    EXPECT_TRUE(recorder().Writes().empty());
    EXPECT_TRUE(recorder().ModemWrites().empty());
}

TEST_F(PortDialogTest, ShowsAPopupAndThePathOfEachListedPortUpToEight) {
    // Eleven ports are listed, but the dialog handles only the first eight.
    for (int i = 0; i < 11; ++i) SerialPorts().AddGivenPort("/dev/scopecam-test-" + std::to_string(i));
    SerialInterface serial(dataWindow());
    Click(kCancel);
    DialogView view = Run(serial);
    EXPECT_EQ(view.popupShown, std::vector<bool>(8, true));
    EXPECT_EQ(view.pathDrawn, std::vector<bool>(8, true));
    // A port never configured shows "not used".
    EXPECT_EQ(view.popupValue, std::vector<int16_t>(8, SerialInterface::kNoFtn));
    ASSERT_EQ(view.paths.size(), 8u);
    EXPECT_EQ(view.paths[7], "/dev/scopecam-test-7");
    // Even after Cancel, one function entry is kept for each of the eight shown ports.
    EXPECT_EQ(serial.GetPortFunctions().size(), 8u);
    // The function list outlives the dialog, but the path list does not.
    EXPECT_TRUE(serial.GetPortPathList().empty()) << "paths are freed when the dialog closes";
}

TEST_F(PortDialogTest, TwoPortsShowTwoPopupsAndHideTheRest) {
    AddTerminalPort();
    AddTerminalPort();
    SerialInterface serial(dataWindow());
    Click(kCancel);
    DialogView view = Run(serial);
    EXPECT_EQ(view.popupShown, (std::vector<bool>{true, true, false, false, false, false, false, false}));
    EXPECT_EQ(view.pathDrawn, (std::vector<bool>{true, true, false, false, false, false, false, false}));
}

TEST_F(PortDialogTest, AFunctionChosenIsKeptForTheNextDialogAndNothingClosesThePort) {
    PseudoTerminal& terminal = AddTerminalPort();
    SerialInterface serial(dataWindow());
    // The pop-up shows "not used" before the first dialog, so the drag starts from that item.
    Choose(0, SerialInterface::kNoFtn, SerialInterface::kAutoGuideFtn);
    Click(kOK);
    Run(serial);
    ASSERT_EQ(serial.GetPortFunctions().size(), 1u);
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kAutoGuideFtn);
    EXPECT_GE(serial.GetPortDescriptor(0), 0);
    EXPECT_FALSE(serial.NoAutoGuideSerialPort());
    serial.SendAutoGuideCorrection(SerialInterface::kNorth);
    // The new guiding port works right away and queues the pulse's stop.
    EXPECT_EQ(DrainTerminal(terminal), "#:RG##:Mn#");

    // The next dialog shows the port's function; choosing "not used" closes it. The
    // pending stop goes out before the port closes.
    Choose(0, SerialInterface::kAutoGuideFtn, SerialInterface::kNoFtn);
    Click(kOK);
    DialogView view = Run(serial);
    // The second dialog opens showing the function saved by the first.
    EXPECT_EQ(view.popupValue[0], SerialInterface::kAutoGuideFtn);
    // Choosing "not used" and OK writes the pending north stop before the port closes.
    EXPECT_EQ(DrainTerminal(terminal), "#:Qn#");
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kNoFtn);
    EXPECT_EQ(serial.GetPortDescriptor(0), -1);
    EXPECT_TRUE(serial.NoAutoGuideSerialPort());
}

// A camera on the lines or a mount controller must not see the lines flicker when
// the dialog is confirmed without changes.
TEST_F(PortDialogTest, OKWithoutChangesLeavesThePortsUntouched) {
    PseudoTerminal& board = AddTerminalPort();
    AddTerminalPort();
    SerialInterface serial(dataWindow());
    // Port 0 becomes the SV203 board and port 1 a camera driven through DTR.
    Choose(0, SerialInterface::kNoFtn, SerialInterface::kSV203Ftn);
    Choose(1, SerialInterface::kNoFtn, SerialInterface::kExposureDTRFtn);
    Click(kOK);
    Run(serial);
    // The first OK starts the board and sets both of its switches.
    EXPECT_EQ(DrainTerminal(board), "BD0 SV1 M0 PS1 SV8 M0 PS8\rPS8\rPS1\r");
    const int boardFd = serial.GetPortDescriptor(0);
    const int cameraFd = serial.GetPortDescriptor(1);
    ASSERT_GE(boardFd, 0);
    ASSERT_GE(cameraFd, 0);
    // The second OK is given no changes, so the empty record lists below show that no port was
    // written, closed or had its lines set.
    recorder().ClearRecords();
    Click(kOK);
    DialogView view = Run(serial);
    EXPECT_EQ(view.popupValue[0], SerialInterface::kSV203Ftn);
    EXPECT_EQ(view.popupValue[1], SerialInterface::kExposureDTRFtn);
    EXPECT_EQ(serial.GetPortDescriptor(0), boardFd);
    EXPECT_EQ(serial.GetPortDescriptor(1), cameraFd);
    EXPECT_EQ(DrainTerminal(board), "");
    EXPECT_TRUE(recorder().Writes().empty());
    EXPECT_TRUE(recorder().ModemWrites().empty());
    EXPECT_TRUE(recorder().EndingCalls().empty());
}

// Only the port whose function changed is closed and opened again; the other keeps
// its descriptor and lines.
TEST_F(PortDialogTest, OnlyThePortWhoseFunctionChangedIsReopenedAndBroughtToRest) {
    PseudoTerminal& board = AddTerminalPort();
    AddTerminalPort();
    SerialInterface serial(dataWindow());
    // Starts from a board on port 0 and a DTR-driven camera on port 1, then changes only the
    // camera's wiring.
    ConfigurePorts(serial, {SerialInterface::kSV203Ftn, SerialInterface::kExposureDTRFtn});
    DrainTerminal(board);
    const int boardFd = serial.GetPortDescriptor(0);
    const int oldCameraFd = serial.GetPortDescriptor(1);
    recorder().ClearRecords();
    Choose(1, SerialInterface::kExposureDTRFtn, SerialInterface::kAmpDTRInvertedFtn);
    Click(kOK);
    Run(serial);
    EXPECT_EQ(serial.GetPortDescriptor(0), boardFd);
    EXPECT_EQ(DrainTerminal(board), "") << "the board is neither started again nor switched";
    EXPECT_TRUE(recorder().ModemWordsOf(boardFd).empty());
    const int cameraFd = serial.GetPortDescriptor(1);
    ASSERT_GE(cameraFd, 0);
    EXPECT_EQ(serial.GetPortFunctions()[1], SerialInterface::kAmpDTRInvertedFtn);
    using Call = RecordingSerialDevice::Call;
    // The old camera descriptor is taken down in this order: output drained, settings applied
    // after output, exclusive access cleared, and then closed.
    EXPECT_EQ(recorder().EndingCalls(),
              (std::vector<RecordingSerialDevice::CallRecord>{{oldCameraFd, Call::kDrainOutput},
                                                              {oldCameraFd, Call::kSetSettingsAfterOutput},
                                                              {oldCameraFd, Call::kClearExclusive},
                                                              {oldCameraFd, Call::kClose}}));
    // Opened with DTR and RTS asserted, then the amplifier on: DTR alone, inverted.
    const int all = kModemLineDTR | kModemLineRTS | kModemLineCTS | kModemLineDSR;
    // The first word is the state written when the port opens: every line set. The second is the
    // amplifier-on state of the inverted wiring: DTR alone.
    EXPECT_EQ(recorder().ModemWordsOf(cameraFd), (std::vector<int>{all, kModemLineDTR}));
}

// A guiding pulse under way when the dialog opens ends on time while the observer
// chooses, and its stop reaches the mount, which stays open.
TEST_F(PortDialogTest, AStopDueWhileTheDialogIsOpenGoesOutOnTime) {
    PseudoTerminal& mount = AddTerminalPort();
    SerialInterface serial(dataWindow());
    ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn});
    const int fd = serial.GetPortDescriptor(0);
    serial.SendAutoGuideCorrection(SerialInterface::kWest);
    EXPECT_EQ(DrainTerminal(mount), "#:RG##:Mw#");
    // Ticks are 1/60 s here, so the stop is due 5 · 1000000 / 60 = 83333 microseconds, rounded
    // down, after this reading.
    const uint64_t due = clock().PeekMicros() + 5 * 1000000 / 60;
    // The observer answers only after the stop was due.
    host().onWait = nullptr;
    int waits = 0;
    std::string seenWhileOpen;
    host().onWait = [&] {
        // The first two waits each move the clock 3 ticks, 6 in all, past the stop due at 5; the
        // third wait checks the line and then answers.
        if (++waits < 3) clock().AdvanceTicks(3);
        if (waits == 3) {
            // Whatever the mount received while the dialog was still open is captured here.
            seenWhileOpen = DrainTerminal(mount);
            Click(kCancel);
        }
    };
    serial.Configure();
    host().onWait = nullptr;
    EXPECT_EQ(seenWhileOpen, "#:Qw#");
    ASSERT_FALSE(recorder().Writes().empty());
    EXPECT_EQ(recorder().Writes().back().bytes, "#:Qw#");
    // The recorder stamps each write with the clock, so this shows the stop went out no earlier
    // than its due time.
    EXPECT_GE(recorder().Writes().back().micros, due);
    EXPECT_FALSE(serial.GetGuidingEW());
    // Cancel leaves the mount on its original descriptor.
    EXPECT_EQ(serial.GetPortDescriptor(0), fd);
}

TEST_F(PortDialogTest, APortThatCannotBeOpenedEndsAsNotInUse) {
    // This path names no device, so opening it fails.
    SerialPorts().AddGivenPort("/dev/no-such-port");
    SerialInterface serial(dataWindow());
    Choose(0, SerialInterface::kNoFtn, SerialInterface::kExposureDTRFtn);
    Click(kOK);
    Run(serial);
    // A port that failed to open is set back to "not used" and keeps no descriptor.
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kNoFtn);
    EXPECT_EQ(serial.GetPortDescriptor(0), -1);
    Click(kCancel);
    DialogView view = Run(serial);
    // The next dialog shows the port as not in use.
    EXPECT_EQ(view.popupValue[0], SerialInterface::kNoFtn);
}

TEST_F(PortDialogTest, CancelLeavesEveryPortAsItWas) {
    PseudoTerminal& mount = AddTerminalPort();
    PseudoTerminal& camera = AddTerminalPort();
    SerialInterface serial(dataWindow());
    ConfigurePorts(serial, {SerialInterface::kAutoGuideFtn, SerialInterface::kExposureDTRAmpRTSFtn});
    const int mountFd = serial.GetPortDescriptor(0);
    const int cameraFd = serial.GetPortDescriptor(1);
    serial.SendAutoGuideCorrection(SerialInterface::kEast);
    DrainTerminal(mount);
    DrainTerminal(camera);
    recorder().ClearRecords();
    // This change is made in the dialog and then thrown away by Cancel.
    Choose(1, SerialInterface::kExposureDTRAmpRTSFtn, SerialInterface::kNoFtn);  // undone by Cancel
    Click(kCancel);
    Run(serial);
    // After Cancel, no port is closed, no line changes, and both descriptors and functions stay as
    // they were.
    EXPECT_TRUE(recorder().EndingCalls().empty()) << "nothing was closed";
    EXPECT_TRUE(recorder().ModemWrites().empty());
    EXPECT_EQ(serial.GetPortDescriptor(0), mountFd);
    EXPECT_EQ(serial.GetPortDescriptor(1), cameraFd);
    EXPECT_EQ(serial.GetPortFunctions()[0], SerialInterface::kAutoGuideFtn);
    EXPECT_EQ(serial.GetPortFunctions()[1], SerialInterface::kExposureDTRAmpRTSFtn);
    // The pulse's stop is still queued (not discarded) and goes out when due.
    ASSERT_EQ(serial.GetFutureMessages().size(), 1u);
    // The stop queued before the dialog is still there and goes out when its time comes.
    clock().AdvanceTicks(SerialInterface::kCorrectionTicks);
    serial.ProcessFutureMessages(false);
    EXPECT_EQ(DrainTerminal(mount), "#:Qe#");
    // The ports go on working.
    serial.TurnExposureOn();
    EXPECT_TRUE(serial.GetExposureOn());
    // Turning the exposure on afterwards writes exactly one line state to the camera.
    EXPECT_EQ(recorder().ModemWordsOf(cameraFd).size(), 1u);
}

TEST_F(PortDialogTest, EscapeAndReturnAnswerTheDialog) {
    PseudoTerminal& terminal = AddTerminalPort();
    SerialInterface serial(dataWindow());
    Choose(0, SerialInterface::kNoFtn, SerialInterface::kAutoGuideFtn);
    // Escape answers like Cancel, so the chosen function is dropped and the port stays closed.
    host().PushKeyDown(kEscapeCharCode);
    Run(serial);
    EXPECT_EQ(serial.GetPortDescriptor(0), -1);
    Choose(0, SerialInterface::kNoFtn, SerialInterface::kAutoGuideFtn);
    // Return answers like OK and opens the port with the guiding function.
    host().PushKeyDown(kReturnCharCode);
    Run(serial);
    EXPECT_GE(serial.GetPortDescriptor(0), 0);
    // Opening a guiding port writes nothing to it.
    EXPECT_EQ(DrainTerminal(terminal), "");
}

TEST_F(PortDialogTest, OKBringsTheCameraSwitchesToRest) {
    AddTerminalPort();
    SerialInterface serial(dataWindow());
    Choose(0, SerialInterface::kNoFtn, SerialInterface::kExposureDTRAmpRTSInvertedFtn);
    Click(kOK);
    Run(serial);
    int fd = serial.GetPortDescriptor(0);
    ASSERT_GE(fd, 0);
    // Opened with DTR and RTS asserted, then exposure off and amplifier on, forced:
    // with the inverted wiring both lines raised.
    const int all = kModemLineDTR | kModemLineRTS | kModemLineCTS | kModemLineDSR;
    // Three words in all: the open, then exposure off, then amplifier on. With the inverted
    // wiring, each of the three leaves every line set.
    EXPECT_EQ(recorder().ModemWordsOf(fd), (std::vector<int>{all, all, all}));
    EXPECT_FALSE(serial.GetExposureOn());
    EXPECT_FALSE(serial.GetAmpOff());
    // The data window's exposure and amplifier rows show the resting state set at OK.
    EXPECT_TRUE(Shows(kLongExposureBox, [](DataWindow& w) { w.DrawLongExposureState(false); }));
    EXPECT_TRUE(Shows(kAmplifierBox, [](DataWindow& w) { w.DrawAmpStateState(false); }));
}

TEST_F(PortDialogTest, TheSimulatedDevicesAreListedWithTheirLabels) {
    SimulatedObservatory observatory;
    // The simulated mount and board are listed first and second, in that order, with their labels.
    observatory.RegisterPorts(SerialPorts());
    SerialInterface serial(dataWindow());
    Choose(0, SerialInterface::kNoFtn, SerialInterface::kAutoGuideFtn);
    Choose(1, SerialInterface::kNoFtn, SerialInterface::kSV203Ftn);
    Click(kOK);
    DialogView view = Run(serial);
    ASSERT_EQ(view.paths.size(), 2u);
    EXPECT_EQ(view.paths[0], observatory.Mount().PortPath());
    EXPECT_EQ(view.labels[0], "simulated mount");
    EXPECT_EQ(view.paths[1], observatory.Board().PortPath());
    EXPECT_EQ(view.labels[1], "simulated SV203");
    // The program drives both through their lines.
    observatory.Board().Terminal().WaitReadable(1000);
    observatory.Step();
    // The board receives the start-up line without its carriage return.
    EXPECT_EQ(observatory.Board().Lines().front(), "BD0 SV1 M0 PS1 SV8 M0 PS8");
    serial.SendIndefiniteGuide(SerialInterface::kNorth);
    observatory.Mount().Terminal().WaitReadable(1000);
    observatory.Step();
    // The held north key reaches the simulated mount as a north move.
    EXPECT_TRUE(observatory.Mount().MovingNorth());
    serial.TurnExposureOn();
    observatory.Board().Terminal().WaitReadable(1000);
    observatory.Step();
    // Turning the exposure on reaches the board through its switch.
    EXPECT_TRUE(observatory.Board().ExposureOn());
}

}  // namespace
