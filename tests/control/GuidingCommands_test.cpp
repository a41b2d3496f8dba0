// The mount's guiding commands as they arrive at the other end of the line.
#include "tests/control/ControlFixture.h"

namespace {

class GuidingCommandsTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        mount_ = &AddTerminalPort("mount");
        serial_ = std::make_unique<SerialInterface>(dataWindow());
        ConfigurePorts(*serial_, {SerialInterface::kAutoGuideFtn});
        ASSERT_GE(serial_->GetPortDescriptor(0), 0);
        // Drop the records left by opening the port, so each test's write and close checks see
        // only what the test itself causes.
        recorder().ClearRecords();
    }
    void TearDown() override {
        serial_.reset();
        ControlTest::TearDown();
    }

    // Returns what the mount's terminal received since the last drain; calling it and ignoring the
    // result empties the line before the part under test.
    std::string Wire() { return DrainTerminal(*mount_); }
    // The texts of the future-message queue in queue order, so a test can compare the whole queue
    // at once.
    std::vector<std::string> QueuedTexts() const {
        std::vector<std::string> texts;
        for (const FutureMessage& m : serial_->GetFutureMessages()) texts.push_back(m.GetText());
        return texts;
    }
    // Compares the data window's north-south value box with a reference window drawn in the given
    // state.
    bool ShowsNS(bool active, bool north) {
        return Shows(kNSStateBox, [&](DataWindow& w) { w.DrawAutoGuideNSState(active, north); });
    }
    bool ShowsEW(bool active, bool east) {
        return Shows(kEWStateBox, [&](DataWindow& w) { w.DrawAutoGuideEWState(active, east); });
    }

    PseudoTerminal* mount_ = nullptr;
    std::unique_ptr<SerialInterface> serial_;
};

TEST_F(GuidingCommandsTest, ACorrectionWritesRateAndMoveAsTwoWritesAndQueuesTheStopFiveTicksAhead) {
    // Read before the correction, because the stop's due tick is counted from this moment.
    uint32_t now = TickCount();
    serial_->SendAutoGuideCorrection(SerialInterface::kNorth);
    // The rate command and the move go out as two separate writes, not one combined buffer.
    ASSERT_EQ(recorder().Writes().size(), 2u);
    EXPECT_EQ(recorder().Writes()[0].bytes, "#:RG#");
    EXPECT_EQ(recorder().Writes()[1].bytes, "#:Mn#");
    EXPECT_EQ(Wire(), "#:RG##:Mn#");
    ASSERT_EQ(serial_->GetFutureMessages().size(), 1u);
    const FutureMessage& stop = serial_->GetFutureMessages().front();
    EXPECT_STREQ(stop.GetText(), "#:Qn#");
    // With the fixture's clock set to tick 10000, this expects the stop due at tick 10005.
    EXPECT_EQ(stop.GetDueTick(), static_cast<int32_t>(now + 5));
    // The queued stop carries the descriptor of the port it must reach, which here is the only
    // mount port.
    EXPECT_EQ(stop.GetPortDescriptor(), serial_->GetPortDescriptor(0));
    EXPECT_TRUE(serial_->GetGuidingNS());
    EXPECT_FALSE(serial_->GetGuidingEW());
}

TEST_F(GuidingCommandsTest, EachDirectionHasItsMoveItsStopAndItsAxis) {
    struct Case {
        SerialInterface::CompassDirection direction;
        const char* move;
        const char* stop;
        bool northSouth;
    };
    const Case cases[] = {
        {SerialInterface::kNorth, "#:Mn#", "#:Qn#", true},
        {SerialInterface::kEast, "#:Me#", "#:Qe#", false},
        {SerialInterface::kSouth, "#:Ms#", "#:Qs#", true},
        {SerialInterface::kWest, "#:Mw#", "#:Qw#", false},
    };
    // Each case flushes its stop at the end, so the next direction starts with both axes free.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        serial_->SendAutoGuideCorrection(c.direction);
        EXPECT_EQ(Wire(), std::string("#:RG#") + c.move);
        EXPECT_EQ(serial_->GetGuidingNS(), c.northSouth);
        EXPECT_EQ(serial_->GetGuidingEW(), !c.northSouth);
        EXPECT_EQ(QueuedTexts(), std::vector<std::string>{c.stop});
        // Passing true sends every queued message now, whether or not it is due.
        serial_->ProcessFutureMessages(true);
        EXPECT_EQ(Wire(), c.stop);
        // Sending the stop frees the axis, so neither flag stays set between cases.
        EXPECT_FALSE(serial_->GetGuidingNS() || serial_->GetGuidingEW());
    }
}

TEST_F(GuidingCommandsTest, ASecondCorrectionOnABusyAxisWritesAndQueuesNothing) {
    serial_->SendAutoGuideCorrection(SerialInterface::kNorth);
    Wire();
    // North and south share one axis, so a repeat north and then a south are both refused while
    // the first pulse runs.
    serial_->SendAutoGuideCorrection(SerialInterface::kNorth);
    serial_->SendAutoGuideCorrection(SerialInterface::kSouth);
    EXPECT_EQ(Wire(), "");
    EXPECT_EQ(QueuedTexts(), std::vector<std::string>{"#:Qn#"});
    // The other axis is free.
    serial_->SendAutoGuideCorrection(SerialInterface::kEast);
    EXPECT_EQ(Wire(), "#:RG##:Me#");
    EXPECT_EQ(QueuedTexts(), (std::vector<std::string>{"#:Qn#", "#:Qe#"}));
    EXPECT_TRUE(serial_->GetGuidingNS());
    EXPECT_TRUE(serial_->GetGuidingEW());
}

// The stop is due five ticks after the move, so it must stay queued at four ticks and go out at
// five.
TEST_F(GuidingCommandsTest, TheStopGoesOutAtFiveTicksNotAtFour) {
    serial_->SendAutoGuideCorrection(SerialInterface::kNorth);
    Wire();
    clock().AdvanceTicks(4);
    serial_->ProcessFutureMessages(false);
    EXPECT_EQ(Wire(), "");
    EXPECT_TRUE(serial_->GetGuidingNS());
    // While the pulse runs, the box does not show the resting "waiting" state.
    EXPECT_FALSE(ShowsNS(false, true));
    clock().AdvanceTicks(1);
    serial_->ProcessFutureMessages(false);
    EXPECT_EQ(Wire(), "#:Qn#");
    EXPECT_FALSE(serial_->GetGuidingNS());
    EXPECT_TRUE(serial_->GetFutureMessages().empty());
    // The box goes back to rest only when the stop is actually written.
    EXPECT_TRUE(ShowsNS(false, true));  // "waiting"
    // The axis is free again for the next pulse.
    serial_->SendAutoGuideCorrection(SerialInterface::kNorth);
    EXPECT_EQ(Wire(), "#:RG##:Mn#");
}

// The queue is scanned from its head and stops at the first message not yet due; it is not sorted
// by due tick.
TEST_F(GuidingCommandsTest, AMessageNotYetDueHoldsBackTheLaterOnes) {
    int fd = serial_->GetPortDescriptor(0);
    uint32_t now = TickCount();
    serial_->CreateFutureMessage(fd, now + 10, "#:Qe#");
    serial_->CreateFutureMessage(fd, now + 1, "#:Qn#");
    clock().AdvanceTicks(2);
    // At +2 the head (due at +10) is not due, so the stop due at +1 behind it waits too.
    serial_->ProcessFutureMessages(false);
    EXPECT_EQ(Wire(), "");
    clock().AdvanceTicks(8);
    serial_->ProcessFutureMessages(false);
    // At +10 both are due and go out in queue order, not in due order.
    EXPECT_EQ(Wire(), "#:Qe##:Qn#");
}

// Two pulses on different axes both queue their stops, and a flush writes them in the order they
// were queued.
TEST_F(GuidingCommandsTest, FlushingSendsEverythingAtOnceInQueueOrder) {
    serial_->SendAutoGuideCorrection(SerialInterface::kEast);
    serial_->SendAutoGuideCorrection(SerialInterface::kSouth);
    Wire();
    serial_->ProcessFutureMessages(true);
    EXPECT_EQ(Wire(), "#:Qe##:Qs#");
    EXPECT_FALSE(serial_->GetGuidingNS());
    EXPECT_FALSE(serial_->GetGuidingEW());
    // After the flush both boxes show the resting state.
    EXPECT_TRUE(ShowsNS(false, true));
    EXPECT_TRUE(ShowsEW(false, true));
}

// A held arrow key starts an open-ended move with no queued stop, and only the key-up writes the
// stop.
TEST_F(GuidingCommandsTest, ArrowKeyDownMovesUntilKeyUpWhichSendsOneStop) {
    serial_->SendIndefiniteGuide(SerialInterface::kNorth);
    EXPECT_EQ(Wire(), "#:RG##:Mn#");
    EXPECT_TRUE(ShowsNS(true, true));  // "guiding north"
    EXPECT_TRUE(serial_->GetFutureMessages().empty());
    clock().AdvanceTicks(100);
    // With nothing queued, even 100 ticks later processing writes nothing.
    serial_->ProcessFutureMessages(false);
    EXPECT_EQ(Wire(), "");
    serial_->KillIndefiniteGuide(SerialInterface::kNorth);
    EXPECT_EQ(Wire(), "#:Qn#");
    EXPECT_TRUE(ShowsNS(false, true));  // "waiting"
    // A second key-up finds the axis already stopped and writes nothing.
    serial_->KillIndefiniteGuide(SerialInterface::kNorth);
    EXPECT_EQ(Wire(), "");
}

TEST_F(GuidingCommandsTest, KeysShowTheirDirection) {
    serial_->SendIndefiniteGuide(SerialInterface::kSouth);
    EXPECT_TRUE(ShowsNS(true, false));
    serial_->SendIndefiniteGuide(SerialInterface::kWest);
    EXPECT_TRUE(ShowsEW(true, false));
    // Each key-down writes its own rate and move commands, one after the other.
    EXPECT_EQ(Wire(), "#:RG##:Ms##:RG##:Mw#");
    serial_->KillIndefiniteGuide(SerialInterface::kWest);
    serial_->KillIndefiniteGuide(SerialInterface::kSouth);
    // The stops go out in key-up order, west first.
    EXPECT_EQ(Wire(), "#:Qw##:Qs#");
    serial_->SendIndefiniteGuide(SerialInterface::kEast);
    EXPECT_TRUE(ShowsEW(true, true));
}

TEST_F(GuidingCommandsTest, AKeyDownDuringAPendingPulseCancelsOnlyThatAxissStops) {
    serial_->SendAutoGuideCorrection(SerialInterface::kEast);
    serial_->SendAutoGuideCorrection(SerialInterface::kNorth);
    Wire();
    // The key-down on the busy east-west axis writes nothing but removes that axis's queued stop,
    // so only the north stop is left.
    serial_->SendIndefiniteGuide(SerialInterface::kEast);
    EXPECT_EQ(Wire(), "");  // the axis is busy: nothing new
    EXPECT_EQ(QueuedTexts(), std::vector<std::string>{"#:Qn#"});
    EXPECT_TRUE(serial_->GetGuidingEW());
    clock().AdvanceTicks(10);
    serial_->ProcessFutureMessages(false);
    EXPECT_EQ(Wire(), "#:Qn#");
    // Without its queued stop, the east-west move goes on past the pulse's time until the key
    // comes up.
    EXPECT_TRUE(serial_->GetGuidingEW());  // still moving while the key is held
    serial_->KillIndefiniteGuide(SerialInterface::kEast);
    // The key-up writes the east stop that the pulse no longer will.
    EXPECT_EQ(Wire(), "#:Qe#");
    EXPECT_FALSE(serial_->GetGuidingEW());
}

TEST_F(GuidingCommandsTest, AKeyDownRemovesEveryStopOfItsAxisAndNoOther) {
    int fd = serial_->GetPortDescriptor(0);
    uint32_t now = TickCount();
    // Six messages on one port: both "north" stops, one each of south, east and west, and a rate
    // command that is not a stop.
    for (const char* text : {"#:Qn#", "#:Qe#", "#:Qs#", "#:Qw#", "#:Qn#", "#:RG#"})
        serial_->CreateFutureMessage(fd, now + 5, text);
    // North removes both north stops and the south stop, since they share an axis.
    serial_->SendIndefiniteGuide(SerialInterface::kNorth);
    EXPECT_EQ(QueuedTexts(), (std::vector<std::string>{"#:Qe#", "#:Qw#", "#:RG#"}));
    // West then removes the east and west stops; the rate command survives both.
    serial_->SendIndefiniteGuide(SerialInterface::kWest);
    EXPECT_EQ(QueuedTexts(), std::vector<std::string>{"#:RG#"});
}

// Destroying the interface writes the queued stop before closing the port, and only that one
// descriptor is closed.
TEST_F(GuidingCommandsTest, QuittingWithAStopQueuedWritesItBeforeThePortCloses) {
    serial_->SendAutoGuideCorrection(SerialInterface::kWest);
    Wire();
    int fd = serial_->GetPortDescriptor(0);
    serial_.reset();
    EXPECT_EQ(Wire(), "#:Qw#");
    ASSERT_FALSE(recorder().Writes().empty());
    EXPECT_EQ(recorder().Writes().back().bytes, "#:Qw#");
    EXPECT_EQ(recorder().ClosedDescriptors(), std::vector<int>{fd});
}

TEST_F(GuidingCommandsTest, DirectionsOutsideTheCompassDoNothing) {
    // Values 4, -1 and 7 lie outside the four directions and are ignored by all three calls.
    serial_->SendAutoGuideCorrection(static_cast<SerialInterface::CompassDirection>(4));
    serial_->SendIndefiniteGuide(static_cast<SerialInterface::CompassDirection>(-1));
    serial_->KillIndefiniteGuide(static_cast<SerialInterface::CompassDirection>(7));
    EXPECT_EQ(Wire(), "");
    EXPECT_TRUE(serial_->GetFutureMessages().empty());
    EXPECT_FALSE(serial_->GetGuidingNS() || serial_->GetGuidingEW());
}

TEST_F(GuidingCommandsTest, OnlyTheFirstOpenMountPortGetsTheCommands) {
    PseudoTerminal& second = AddTerminalPort();
    // Both listed ports get the guiding function, but only the first open one receives the
    // commands.
    ConfigurePorts(*serial_, {SerialInterface::kAutoGuideFtn, SerialInterface::kAutoGuideFtn});
    serial_->SendAutoGuideCorrection(SerialInterface::kNorth);
    // The flush is part of the expected stream: the north stop is written before the east
    // key-down.
    serial_->ProcessFutureMessages(true);
    serial_->SendIndefiniteGuide(SerialInterface::kEast);
    serial_->KillIndefiniteGuide(SerialInterface::kEast);
    EXPECT_EQ(Wire(), "#:RG##:Mn##:Qn##:RG##:Me##:Qe#");
    EXPECT_EQ(DrainTerminal(second), "");
}

TEST_F(GuidingCommandsTest, WithoutAnOpenMountPortNothingIsWrittenOrQueued) {
    // Every port closed, the functions kept.
    serial_->Close(-1);
    EXPECT_FALSE(serial_->NoAutoGuideSerialPort());
    EXPECT_EQ(serial_->GetPortDescriptor(0), -1);
    recorder().ClearRecords();
    // With no open descriptor, no direction is marked as guiding and nothing is queued.
    serial_->SendAutoGuideCorrection(SerialInterface::kNorth);
    serial_->SendIndefiniteGuide(SerialInterface::kEast);
    serial_->KillIndefiniteGuide(SerialInterface::kEast);
    EXPECT_TRUE(recorder().Writes().empty());
    EXPECT_TRUE(serial_->GetFutureMessages().empty());
    EXPECT_FALSE(serial_->GetGuidingNS() || serial_->GetGuidingEW());
    EXPECT_EQ(Wire(), "");
}

TEST_F(GuidingCommandsTest, ReassigningTheMountPortSendsItsQueueBeforeClosingIt) {
    serial_->SendAutoGuideCorrection(SerialInterface::kSouth);
    Wire();
    // Opening the configuration step leaves the mount open and its stop still queued.
    serial_->BeginPortConfiguration();
    EXPECT_EQ(Wire(), "") << "the port stays open through the dialog";
    std::vector<int32_t> unused{SerialInterface::kNoFtn};
    // Setting the only port to "not used" writes the queued stop, empties the queue and only then
    // closes the port.
    serial_->FinishPortConfiguration(&unused);
    EXPECT_EQ(Wire(), "#:Qs#");
    EXPECT_FALSE(serial_->GetGuidingNS());
    EXPECT_TRUE(serial_->GetFutureMessages().empty());
    EXPECT_EQ(serial_->GetPortDescriptor(0), -1);
}

// No port closes on a moving mount: a queued stop goes out first, and a move that has
// no queued stop (a key held) gets its own.
TEST_F(GuidingCommandsTest, ClosingStopsTheMountFirst) {
    // The south pulse has a queued stop; the held west key has none.
    serial_->SendAutoGuideCorrection(SerialInterface::kSouth);
    serial_->SendIndefiniteGuide(SerialInterface::kWest);
    Wire();
    // Closing writes the queued south stop first, then a stop of its own for the held west move.
    serial_->Close(-1);
    EXPECT_TRUE(serial_->GetFutureMessages().empty());
    EXPECT_EQ(Wire(), "#:Qs##:Qw#");
    EXPECT_FALSE(serial_->GetGuidingNS() || serial_->GetGuidingEW());
}

TEST_F(GuidingCommandsTest, SV203InitialisationGoesToEverySV203PortOnly) {
    // Two more ports join the mount and are set up as SV203 boards by the reconfiguration below.
    PseudoTerminal& board = AddTerminalPort();
    PseudoTerminal& board2 = AddTerminalPort();
    ConfigurePorts(*serial_, {SerialInterface::kAutoGuideFtn, SerialInterface::kSV203Ftn, SerialInterface::kSV203Ftn});
    // At OK: the start-up line, then the resting state of both switches.
    const std::string atOK = "BD0 SV1 M0 PS1 SV8 M0 PS8\rPS8\rPS1\r";
    // Each board gets the full text at OK, and the mount gets nothing.
    EXPECT_EQ(DrainTerminal(board), atOK);
    EXPECT_EQ(DrainTerminal(board2), atOK);
    // A later initialisation sends only the start-up line again, without the two switch lines.
    serial_->InitializeSV203();
    EXPECT_EQ(DrainTerminal(board), "BD0 SV1 M0 PS1 SV8 M0 PS8\r");
    EXPECT_EQ(Wire(), "");
}

}  // namespace
