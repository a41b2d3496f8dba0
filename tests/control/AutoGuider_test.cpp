// The autoguider: directions and threshold in normal mode, timed pulses, the delay
// keys and the three preferences. Pulses are read from the mount's end of the line.
#include "app/PrefFile.h"
#include "control/AutoGuider.h"
#include "tests/control/ControlFixture.h"

namespace {

// Each test gets a pseudo terminal standing for the mount and one serial interface, built on the
// fixture's data window, whose single port has the autoguide function; guiders are made later, per
// test or per case.
class AutoGuiderTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        mount_ = &AddTerminalPort("mount");
        serial_ = std::make_unique<SerialInterface>(dataWindow());
        ConfigurePorts(*serial_, {SerialInterface::kAutoGuideFtn});
    }
    // serial_ is released before the base teardown, the reverse of the order in SetUp.
    void TearDown() override {
        serial_.reset();
        ControlTest::TearDown();
    }

    // The guider gets a raw pointer while the fixture keeps ownership, so every guider in a test
    // talks to the same interface and port.
    std::unique_ptr<AutoGuider> MakeGuider() { return std::make_unique<AutoGuider>(serial_.get()); }

    // One idle pass as the event loop makes it: pulses, then the due messages.
    void IdlePass(AutoGuider& guider) {
        // The guider queues its pulses first; then the false flag, unlike the true of
        // FinishPulses, does not force out stops still pending, so a stop scheduled for a later
        // tick waits for the clock.
        guider.ProcessAutoGuide(dataWindow());
        serial_->ProcessFutureMessages(false);
    }

    // The move commands that reached the mount since last asked ("n", "e", ...).
    std::string Moves() {
        // Draining consumes the terminal's bytes, so each call sees only what came since the last.
        // The loop takes the letter after each #:M, so #:RG##:Mn# gives n, while stops such as
        // #:Qn# are not counted.
        std::string wire = DrainTerminal(*mount_);
        std::string moves;
        for (size_t at = wire.find("#:M"); at != std::string::npos; at = wire.find("#:M", at + 1))
            moves += wire[at + 3];
        return moves;
    }

    // Lets every queued stop go out so that both axes are free.
    void FinishPulses() {
        // true sends every queued message whatever its time; the drain then discards the stop
        // bytes so the next Moves starts empty.
        serial_->ProcessFutureMessages(true);
        DrainTerminal(*mount_);
    }

    PseudoTerminal* mount_ = nullptr;
    std::unique_ptr<SerialInterface> serial_;
};

// Vertical comes first, as in Point{v, h}; a larger v is below the goal, a larger h to its right.
Point At(int v, int h) { return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}; }

// With the goal at (100,100), an error of 3 pixels on an axis gives nothing and 4 gives a pulse,
// so the threshold is strictly beyond 3. With north up, v 104 (below) gives s; with east right, h
// 96 (left) gives w. Each flip reverses its own axis only, and with both axes the north-south
// letter comes first, as in sw.
TEST_F(AutoGuiderTest, NormalModeMovesTowardTheGoalBeyondThreePixels) {
    struct Case {
        const char* name;
        Point centroid;
        bool flipNS;
        bool flipEW;
        const char* moves;  // what one idle pass sends
    };
    const Case cases[] = {
        {"4 below, north up", At(104, 100), false, false, "s"},
        {"3 below: no pulse", At(103, 100), false, false, ""},
        {"3 above: no pulse", At(97, 100), false, false, ""},
        {"4 above, north up", At(96, 100), false, false, "n"},
        {"4 left, east right", At(100, 96), false, false, "w"},
        {"4 right, east right", At(100, 104), false, false, "e"},
        {"4 below, north down", At(104, 100), true, false, "n"},
        {"4 left, east left", At(100, 96), false, true, "e"},
        {"both axes", At(110, 90), false, false, "sw"},
        {"both axes flipped", At(110, 90), true, true, "ne"},
        {"on the goal", At(100, 100), false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flips are written before the guider is made, so each new guider starts from this
        // case's orientation.
        PrefFile().WriteFlipNS(c.flipNS);
        PrefFile().WriteFlipEW(c.flipEW);
        auto guider = MakeGuider();
        guider->InitializeAutoGuideGoalCentroid(At(100, 100));
        guider->UpdateFromNewFrame(c.centroid, dataWindow());
        IdlePass(*guider);
        EXPECT_EQ(Moves(), c.moves);
        // Each case ends with both axes free, so a stop still queued cannot hold back the next
        // case's pulse.
        FinishPulses();
    }
}

// After the pass both boxes show the first flag set; five ticks later the due stop goes out and
// the north-south box turns to the second flag.
TEST_F(AutoGuiderTest, ThePulseOfAFrameIsShownAndAStaleFrameAsksForNoMore) {
    auto guider = MakeGuider();
    guider->InitializeAutoGuideGoalCentroid(At(100, 100));
    guider->UpdateFromNewFrame(At(104, 96), dataWindow());
    IdlePass(*guider);
    EXPECT_TRUE(Shows(kNSStateBox, [](DataWindow& w) { w.DrawAutoGuideNSState(true, false); }));
    EXPECT_TRUE(Shows(kEWStateBox, [](DataWindow& w) { w.DrawAutoGuideEWState(true, false); }));
    // Five ticks is when the stop of a pulse falls due, as the next test also counts.
    clock().AdvanceTicks(5);
    serial_->ProcessFutureMessages(false);
    EXPECT_TRUE(Shows(kNSStateBox, [](DataWindow& w) { w.DrawAutoGuideNSState(false, true); }));
    // No new frame: the pass asks for nothing and the row stays "waiting".
    Moves();
    guider->ProcessAutoGuide(dataWindow());
    EXPECT_EQ(Moves(), "");
    EXPECT_TRUE(Shows(kNSStateBox, [](DataWindow& w) { w.DrawAutoGuideNSState(false, true); }));
}

// One measured frame, one pulse an axis: a frame measured while the axis is still busy
// with the last pulse has its pulse sent once the axis is free; without new frames (a
// recording, a frozen camera) nothing more goes out however many passes come.
TEST_F(AutoGuiderTest, EachMeasuredFrameGivesOnePulse) {
    auto guider = MakeGuider();
    guider->InitializeAutoGuideGoalCentroid(At(100, 100));
    guider->UpdateFromNewFrame(At(100, 110), dataWindow());
    std::vector<int> pulseTicks;
    for (int tick = 0; tick <= 30; ++tick) {
        // A second frame, measured while the first pulse runs.
        if (tick == 2) guider->UpdateFromNewFrame(At(100, 110), dataWindow());
        IdlePass(*guider);
        if (!Moves().empty()) pulseTicks.push_back(tick);
        clock().AdvanceTicks(1);
    }
    // The stop of a pulse goes out on the pass at its fifth tick; the second frame's
    // pulse follows on the pass after that, and then nothing.
    EXPECT_EQ(pulseTicks, (std::vector<int>{0, 6}));
    FinishPulses();
    // An error of 2 pixels is under the threshold, so twelve passes send nothing.
    guider->UpdateFromNewFrame(At(100, 102), dataWindow());
    for (int tick = 0; tick < 12; ++tick) {
        IdlePass(*guider);
        clock().AdvanceTicks(1);
    }
    EXPECT_EQ(Moves(), "");
}

// A frame without the star asks for nothing, also after frames that did, and the data
// window says so until the star is back.
TEST_F(AutoGuiderTest, ALostStarStopsTheCorrectionsUntilItIsBack) {
    // The frame 10 pixels east would pulse, but LoseStar after it cancels the request.
    auto guider = MakeGuider();
    guider->InitializeAutoGuideGoalCentroid(At(100, 100));
    guider->UpdateFromNewFrame(At(100, 110), dataWindow());
    guider->LoseStar(dataWindow());
    EXPECT_TRUE(guider->GetStarLost());
    for (int tick = 0; tick < 12; ++tick) {
        IdlePass(*guider);
        clock().AdvanceTicks(1);
    }
    EXPECT_EQ(Moves(), "");
    EXPECT_TRUE(Shows(kNSStateBox, [](DataWindow& w) { w.DrawAutoGuideStarLost(); }));
    // The next frame with the star clears the lost flag, and its pass sends again.
    guider->UpdateFromNewFrame(At(100, 110), dataWindow());
    EXPECT_FALSE(guider->GetStarLost());
    IdlePass(*guider);
    EXPECT_NE(Moves(), "");
}

// (96,96) is above and to the left, so north is set and east cleared; a frame on the goal changes
// neither direction and leaves both delays at zero.
TEST_F(AutoGuiderTest, AnAxisWithoutErrorKeepsItsLastDirection) {
    auto guider = MakeGuider();
    guider->InitializeAutoGuideGoalCentroid(At(100, 100));
    guider->UpdateFromNewFrame(At(96, 96), dataWindow());
    EXPECT_TRUE(guider->GetGuideNorth());
    EXPECT_FALSE(guider->GetGuideEast());
    guider->UpdateFromNewFrame(At(100, 100), dataWindow());
    EXPECT_TRUE(guider->GetGuideNorth());
    EXPECT_FALSE(guider->GetGuideEast());
    EXPECT_EQ(guider->GetDelayNS(), 0);
    EXPECT_EQ(guider->GetDelayEW(), 0);
}

// 200 pixels off in declination alone sends nothing; adding 20 pixels east sends only e.
TEST_F(AutoGuiderTest, WithDeclinationDisabledOnlyEastWestPulsesGoOut) {
    auto guider = MakeGuider();
    guider->ToggleDecGuiding();
    ASSERT_TRUE(guider->GetDecDisabled());
    guider->InitializeAutoGuideGoalCentroid(At(100, 100));
    guider->UpdateFromNewFrame(At(300, 100), dataWindow());
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "");
    guider->UpdateFromNewFrame(At(300, 120), dataWindow());
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "e");
}

// Two decreases from zero give -120: westward, with an interval of 120 ticks.
TEST_F(AutoGuiderTest, TimedModeSendsAPulseEachTimeItsIntervalHasStrictlyPassed) {
    auto guider = MakeGuider();
    guider->SetNormalMode(false);
    guider->DecreaseDelayEW(dataWindow());
    guider->DecreaseDelayEW(dataWindow());
    ASSERT_EQ(guider->GetDelayEW(), -120);
    // The last timed pulse was at tick 0, long ago: the first goes out at once.
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "w");
    FinishPulses();
    // At exactly 120 ticks since the last pulse nothing goes out; one tick more, at 121, the pulse
    // is sent, because the interval must be strictly exceeded.
    clock().AdvanceTicks(120);
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "");  // exactly the interval: not yet
    clock().AdvanceTicks(1);
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "w");
}

// One increase gives 60 ticks northward; since the interval must be strictly exceeded, pulses come
// at 0, 61 and 122 over 131 passes. FinishPulses on every tick keeps the axis free, so only the
// interval decides.
TEST_F(AutoGuiderTest, TimedNorthPulsesAreSixtyOneTicksApart) {
    auto guider = MakeGuider();
    guider->SetNormalMode(false);
    guider->IncreaseDelayNS(dataWindow());
    std::vector<int> pulseTicks;
    for (int tick = 0; tick <= 130; ++tick) {
        guider->ProcessAutoGuide(dataWindow());
        if (!Moves().empty()) pulseTicks.push_back(tick);
        FinishPulses();
        clock().AdvanceTicks(1);
    }
    EXPECT_EQ(pulseTicks, (std::vector<int>{0, 61, 122}));
}

// In timed mode a frame 50 pixels off on both axes sets no delay and sends no pulse.
TEST_F(AutoGuiderTest, TimedModeDoesNotLookAtFrames) {
    auto guider = MakeGuider();
    guider->InitializeAutoGuideGoalCentroid(At(100, 100));
    guider->SetNormalMode(false);
    guider->UpdateFromNewFrame(At(150, 150), dataWindow());
    EXPECT_EQ(guider->GetDelayNS(), 0);
    EXPECT_EQ(guider->GetDelayEW(), 0);
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "");
}

// Leaving timed mode zeroes both delays, so no timed pulse is left to go out.
TEST_F(AutoGuiderTest, BackToNormalModeStopsTimedPulsesAtOnce) {
    auto guider = MakeGuider();
    guider->SetNormalMode(false);
    guider->IncreaseDelayNS(dataWindow());
    guider->IncreaseDelayEW(dataWindow());
    guider->SetNormalMode(true);
    EXPECT_EQ(guider->GetDelayNS(), 0);
    EXPECT_EQ(guider->GetDelayEW(), 0);
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "");
}

// In normal mode each of the four keys beeps exactly once and changes neither delay nor the
// default north and east directions; the count is reset before each key.
TEST_F(AutoGuiderTest, DelayKeysAreRefusedWithOneBeepInNormalMode) {
    auto guider = MakeGuider();
    using Key = void (AutoGuider::*)(DataWindow*);
    for (Key key : {&AutoGuider::IncreaseDelayNS, &AutoGuider::DecreaseDelayNS, &AutoGuider::IncreaseDelayEW,
                    &AutoGuider::DecreaseDelayEW}) {
        host().ResetBeeps();
        (guider.get()->*key)(dataWindow());
        EXPECT_EQ(host().Beeps(), 1);
        EXPECT_EQ(guider->GetDelayNS(), 0);
        EXPECT_EQ(guider->GetDelayEW(), 0);
        EXPECT_TRUE(guider->GetGuideNorth());
        EXPECT_TRUE(guider->GetGuideEast());
    }
    // Both delay boxes must look as if nothing had been drawn in them.
    auto nothing = [](DataWindow&) {};
    EXPECT_TRUE(Shows(kNSDelayBox, nothing));
    EXPECT_TRUE(Shows(kEWDelayBox, nothing));
}

// In timed mode with declination off, both north-south keys beep and change nothing, while an
// east-west key works silently, giving 60.
TEST_F(AutoGuiderTest, WithDeclinationDisabledOnlyTheNorthSouthKeysAreRefused) {
    auto guider = MakeGuider();
    guider->SetNormalMode(false);
    guider->ToggleDecGuiding();
    host().ResetBeeps();
    guider->IncreaseDelayNS(dataWindow());
    guider->DecreaseDelayNS(dataWindow());
    EXPECT_EQ(host().Beeps(), 2);
    EXPECT_EQ(guider->GetDelayNS(), 0);
    guider->IncreaseDelayEW(dataWindow());
    EXPECT_EQ(host().Beeps(), 2);
    EXPECT_EQ(guider->GetDelayEW(), 60);
}

// The delay moves by 60 for each key and its sign sets the direction: from 60, a decrease to 0
// already clears north, and -60 and -120 keep it cleared. Each value is also drawn in the box.
TEST_F(AutoGuiderTest, TheSignOfADelayIsItsDirectionAndItsSizeItsInterval) {
    auto guider = MakeGuider();
    guider->SetNormalMode(false);
    struct Step {
        void (AutoGuider::*key)(DataWindow*);
        int delay;
        bool north;
    };
    const Step steps[] = {
        {&AutoGuider::IncreaseDelayNS, 60, true},
        {&AutoGuider::IncreaseDelayNS, 120, true},
        {&AutoGuider::DecreaseDelayNS, 60, true},
        {&AutoGuider::DecreaseDelayNS, 0, false},
        {&AutoGuider::DecreaseDelayNS, -60, false},
        {&AutoGuider::DecreaseDelayNS, -120, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.delay);
        (guider.get()->*s.key)(dataWindow());
        EXPECT_EQ(guider->GetDelayNS(), s.delay);
        EXPECT_EQ(guider->GetGuideNorth(), s.north);
        EXPECT_TRUE(Shows(kNSDelayBox, [&](DataWindow& w) { w.DrawAutoGuideNSDelay(s.delay); }));
    }
    // East-west works likewise: +60, then 0, then -60 ends westward and is drawn as -60.
    guider->IncreaseDelayEW(dataWindow());
    guider->DecreaseDelayEW(dataWindow());
    guider->DecreaseDelayEW(dataWindow());
    EXPECT_EQ(guider->GetDelayEW(), -60);
    EXPECT_FALSE(guider->GetGuideEast());
    EXPECT_TRUE(Shows(kEWDelayBox, [](DataWindow& w) { w.DrawAutoGuideEWDelay(-60); }));
}

// Two increases give 120; disabling declination zeroes it, and enabling it again does not bring
// the 120 back, so no pulse follows.
TEST_F(AutoGuiderTest, DisablingDeclinationDropsTheNorthSouthDelayForGood) {
    auto guider = MakeGuider();
    guider->SetNormalMode(false);
    guider->IncreaseDelayNS(dataWindow());
    guider->IncreaseDelayNS(dataWindow());
    guider->ToggleDecGuiding();
    EXPECT_EQ(guider->GetDelayNS(), 0);
    guider->ToggleDecGuiding();
    EXPECT_FALSE(guider->GetDecDisabled());
    EXPECT_EQ(guider->GetDelayNS(), 0);
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "");
}

// Without a mount port nothing goes out, and the data window does not claim that it
// guides.
TEST_F(AutoGuiderTest, WithoutAMountPortNothingIsSentOrShownAsGuiding) {
    // After Close(-1) the guider has no mount port, and a frame 10 pixels north then sends
    // nothing.
    serial_->Close(-1);
    auto guider = MakeGuider();
    guider->InitializeAutoGuideGoalCentroid(At(100, 100));
    guider->UpdateFromNewFrame(At(90, 100), dataWindow());
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "");
    // The north-south box must not show the drawing with both flags set.
    EXPECT_FALSE(Shows(kNSStateBox, [](DataWindow& w) { w.DrawAutoGuideNSState(true, true); }));
}

// --- Preferences ----------------------------------------------------------------------

TEST_F(AutoGuiderTest, StartsNorthUpEastRightWithDeclinationWhenNothingIsStored) {
    // With no stored preferences the guider starts with north up, east right, declination guided
    // and normal mode.
    auto guider = MakeGuider();
    EXPECT_TRUE(guider->GetNorthIsUp());
    EXPECT_TRUE(guider->GetEastIsRight());
    EXPECT_FALSE(guider->GetDecDisabled());
    EXPECT_TRUE(guider->GetNormalMode());
}

TEST_F(AutoGuiderTest, ReadsTheStoredOrientationAndDeclinationSetting) {
    // StartNewRun makes the next guider read the file just written; the 1s flip both axes and
    // disable declination.
    WritePrefsText("flipNS = 1\nflipEW = 1\ndisableDec = 1\n");
    StartNewRun();
    auto guider = MakeGuider();
    EXPECT_FALSE(guider->GetNorthIsUp());
    EXPECT_FALSE(guider->GetEastIsRight());
    EXPECT_TRUE(guider->GetDecDisabled());

    // flipNS 0 reads as not flipped, flipEW -2 is ignored as if absent, and the missing disableDec
    // key leaves declination on.
    WritePrefsText("flipNS = 0\nflipEW = -2\n");
    StartNewRun();
    guider = MakeGuider();
    EXPECT_TRUE(guider->GetNorthIsUp());
    EXPECT_TRUE(guider->GetEastIsRight());  // -2 reads as absent
    EXPECT_FALSE(guider->GetDecDisabled());
}

TEST_F(AutoGuiderTest, EachFlipAndToggleIsWrittenAtOnce) {
    auto guider = MakeGuider();
    struct Change {
        void (AutoGuider::*change)();
        bool (PrefFile::*read)(bool&);
        bool stored;
    };
    // Each change runs twice, so each setting is stored as true, then as false again, ending on
    // the defaults.
    const Change changes[] = {
        {&AutoGuider::FlipAutoGuideNS, &PrefFile::ReadFlipNS, true},
        {&AutoGuider::FlipAutoGuideNS, &PrefFile::ReadFlipNS, false},
        {&AutoGuider::FlipAutoGuideEW, &PrefFile::ReadFlipEW, true},
        {&AutoGuider::FlipAutoGuideEW, &PrefFile::ReadFlipEW, false},
        {&AutoGuider::ToggleDecGuiding, &PrefFile::ReadDisableDecGuiding, true},
        {&AutoGuider::ToggleDecGuiding, &PrefFile::ReadDisableDecGuiding, false},
    };
    for (const Change& c : changes) {
        (guider.get()->*c.change)();
        StartNewRun();  // read back from the file, not from memory
        // stored starts opposite to the expected value, so the check passes only if the read
        // really wrote it.
        bool stored = !c.stored;
        EXPECT_TRUE((PrefFile().*c.read)(stored));
        EXPECT_EQ(stored, c.stored);
    }
    EXPECT_TRUE(guider->GetNorthIsUp());
    EXPECT_TRUE(guider->GetEastIsRight());
    EXPECT_FALSE(guider->GetDecDisabled());
}

// The frame 10 pixels below decides s before the flip, and that pulse goes out unchanged; the flip
// applies from the next frame, which with north down gives n.
TEST_F(AutoGuiderTest, AFlipTakesEffectAtTheNextFrame) {
    auto guider = MakeGuider();
    guider->InitializeAutoGuideGoalCentroid(At(100, 100));
    guider->UpdateFromNewFrame(At(110, 100), dataWindow());
    guider->FlipAutoGuideNS();
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "s");  // decided before the flip
    FinishPulses();
    guider->UpdateFromNewFrame(At(110, 100), dataWindow());
    IdlePass(*guider);
    EXPECT_EQ(Moves(), "n");
}

}  // namespace
