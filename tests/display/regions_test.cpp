/*
 * Checks what presses and drags in the level-adjusted window do. A drag sets the histogram
 * rectangle, and control makes it a square of the set power-of-two side. Shift-click places the
 * autoguide square and needs a mount port. Command-click places the long-exposure rectangle and
 * stores its centre in the preferences. Option-click sets the target. Each test builds the frame
 * pipeline through the fixture and reads its results back through the group, the processor, the
 * host's beep and cursor counts, and the PrefFile. A loop that builds once per case calls Release
 * before the next Build.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/DataWindow.h"
#include "app/PrefFile.h"
#include "display/Histogram.h"
#include "platform/Menus.h"
#include "tests/support/FramePipelineFixture.h"
#include "tests/support/PortPixelsCompare.h"

namespace {

// All four edges at -1 mean no rectangle. The getters return this both before a rectangle is
// defined and after it is cleared.
constexpr Rect kUndefined{-1, -1, -1, -1};

class RegionsTest : public FramePipelineTest {
protected:
    WindowPtr Adjusted() { return group_->GetLevelAdjustedFrameWindow(); }
    Rect LongExposureRect() { return processor_->GetAutoDetectLongExposureRect(); }

    // The stored centre of the long-exposure rectangle, (-2, -2) when none.
    Point StoredPoint() {
        int h = -2, v = -2;
        PrefFile prefs;
        prefs.ReadAutoDetectLongExposureRect(h, v);
        return Point{int16_t(v), int16_t(h)};
    }

    // The enabled state of these two items is what the menu-checking tests read. Both start
    // disabled, so a test can see a click turn one on.
    void InstallMenuBar() {
        SetMenuBar(GetNewMBar(128));
        DisableMenuItem(GetMenuHandle(132), 4);
        DisableMenuItem(GetMenuHandle(133), 15);
    }
};

// ---- Histogram rectangle: drags ----

struct DragCase {
    const char* what;
    int frameWidth, frameHeight;
    int windowWidth;  // the level-adjusted window shrunk to this width (0: full size)
    int pow2Dim;
    uint16_t modifiers;
    int fromH, fromV, toH, toV;
    Rect expected;
};

TEST_F(RegionsTest, DragsDefineTheHistogramRectangle) {
    // In a control-drag case the square has the pow2Dim side, is centred on the drag's end and is
    // then pushed inside the frame. For example, the end (300, 200) with 128 gives 236..363 and
    // 136..263, with both edges inclusive. In a half-size window the end (160, 120) becomes buffer
    // (320, 240). The three-quarter window's (240, 180) scales by 640/480 to the same point. A
    // 320x240 frame cannot hold 256, so 128 is used: 36..163 around (100, 100).
    const DragCase cases[] = {
        {"plain drag up and left", 640, 480, 0, 128, 0, 100, 100, 50, 150, MakeRect(50, 100, 100, 150)},
        {"control-drag square", 640, 480, 0, 128, controlKey, 10, 10, 300, 200, MakeRect(236, 136, 363, 263)},
        {"control-drag pushed inside", 640, 480, 0, 128, controlKey, 10, 10, 630, 470,
         MakeRect(512, 352, 639, 479)},
        {"control-drag at the top left", 640, 480, 0, 32, controlKey, 300, 300, 3, 5, MakeRect(0, 0, 31, 31)},
        {"a square taller than the frame gets the largest that fits", 320, 240, 0, 256, controlKey, 10, 10, 100,
         100, MakeRect(36, 36, 163, 163)},
        {"control-drag square in a half-size window, in buffer pixels", 640, 480, 320, 128, controlKey, 10, 10, 160,
         120, MakeRect(256, 176, 383, 303)},
        {"control-drag square in a three-quarter window, in buffer pixels", 640, 480, 480, 128, controlKey, 10, 10,
         240, 180, MakeRect(256, 176, 383, 303)},
        {"plain drag clamped into the window", 640, 480, 0, 128, 0, 600, 400, 700, 520,
         MakeRect(600, 400, 639, 479)},
        {"plain drag in a half-size window", 640, 480, 320, 128, 0, 10, 20, 100, 80,
         MakeRect(20, 40, 200, 160)},
        {"a click without moving", 640, 480, 0, 128, 0, 70, 80, 70, 80, MakeRect(70, 80, 70, 80)},
    };
    for (const DragCase& c : cases) {
        Build(c.frameWidth, c.frameHeight);
        // The height keeps the frame's aspect, for example 320 wide over a 640x480 frame gives
        // 240.
        if (c.windowWidth) SizeWindow(Adjusted(), c.windowWidth, c.windowWidth * c.frameHeight / c.frameWidth, true);
        group_->SetPow2Dim(c.pow2Dim);
        EXPECT_TRUE(DragInLevelAdjustedWindow(c.fromH, c.fromV, c.toH, c.toV, c.modifiers)) << c.what;
        EXPECT_EQ(group_->GetHistogramBoundsRect(), c.expected) << c.what;
        EXPECT_EQ(host().Beeps(), 0) << c.what;
        // Zero is the arrow cursor, so the drag loop must restore the cursor it changed.
        EXPECT_EQ(host().Cursor(), 0) << c.what << ": the arrow is back";
        Release();
    }
}

// A frame too small for the smallest square: the control-drag is refused with a beep.
TEST_F(RegionsTest, AFrameTooSmallForAnySquareRefusesTheControlDrag) {
    Build(24, 18);
    const Rect before = group_->GetHistogramBoundsRect();
    DragInLevelAdjustedWindow(2, 2, 10, 10, controlKey);
    EXPECT_EQ(group_->GetHistogramBoundsRect(), before);
    EXPECT_EQ(host().Beeps(), 1);
}

// The first drag sets a known rectangle. The second press finds the button already up on its first
// poll, and this must leave that rectangle rather than make an empty one.
TEST_F(RegionsTest, ReleaseBeforeTheFirstPollKeepsTheRectangle) {
    Build();
    DragInLevelAdjustedWindow(100, 100, 50, 150);
    // The button is already up when the drag loop looks.
    host().PushMouseDown(GlobalPoint(Adjusted(), 300, 300));
    host().ScriptMouse({{GlobalPoint(Adjusted(), 300, 300), false}});
    DeliverPress(Adjusted());
    EXPECT_EQ(group_->GetHistogramBoundsRect(), MakeRect(50, 100, 100, 150));
}

TEST_F(RegionsTest, DragShowsTheBandAndUpdatesTheHistogramsOfTheNewRectangle) {
    Build();
    ShowHistogramsDialog();
    // The left half of the frame is dark and the right half light, so the histogram shows which
    // part the new rectangle covers.
    FillFrame(*levelAdjusted_, [](int x, int) { return x < 320 ? Rgb{20, 20, 20} : Rgb{200, 200, 200}; });
    group_->DrawLevelAdjustedFrameWindow();
    DragInLevelAdjustedWindow(400, 100, 500, 200);
    // The rectangle 400..500 lies wholly in the light half, so all of bin 200 and none of bin 20
    // is expected.
    EXPECT_DOUBLE_EQ(dialog_->GetHistogram(1).GetBin(200), 1.0);
    EXPECT_DOUBLE_EQ(dialog_->GetHistogram(1).GetBin(20), 0.0);
    // The band is drawn over a fresh copy of the frame.
    const Rgb corner = WindowPixel(Adjusted(), 401, 150);
    // The band's edge at 401 is black or white, while 403, just inside it, keeps the frame's own
    // 200. This shows the band is drawn over a fresh copy and does not pile up on earlier drawing.
    EXPECT_TRUE(corner == (Rgb{0, 0, 0}) || corner == (Rgb{255, 255, 255}));
    EXPECT_EQ(WindowPixel(Adjusted(), 403, 150), (Rgb{200, 200, 200}));
}

// ---- Autoguide rectangle: shift-click ----

struct ShiftClickCase {
    int h, v;
    Rect expected;
};

TEST_F(RegionsTest, ShiftClickPutsTheAutoguideSquareAroundTheClickInsideTheFrame) {
    // A 100-pixel square centred on the click and moved inside the 640x480 frame: (20, 20) is
    // pushed to 0..100, and (630, 470) to 540..640 and 380..480.
    const ShiftClickCase cases[] = {
        {20, 20, MakeRect(0, 0, 100, 100)},
        {630, 470, MakeRect(540, 380, 640, 480)},
        {320, 240, MakeRect(270, 190, 370, 290)},
    };
    Build();
    GiveMountPort();
    for (const ShiftClickCase& c : cases) {
        EXPECT_TRUE(PressInLevelAdjustedWindow(c.h, c.v, shiftKey));
        EXPECT_EQ(group_->GetAutoGuideBoundsRect(), c.expected) << c.h << "," << c.v;
        EXPECT_TRUE(autoGuider_->GetNormalMode());
    }
    EXPECT_EQ(host().Beeps(), 0);
}

// The goal is the star's centroid on the raw frame, not on the level-adjusted one.
TEST_F(RegionsTest, AutoguideGoalComesFromTheRawFrame) {
    Build();
    GiveMountPort();
    FillFrame(*raw_, Rgb{0, 0, 0});
    FillFrame(*levelAdjusted_, Rgb{0, 0, 0});
    // The raw frame has a 5x5 star around (340, 231). The level-adjusted frame has one at (300,
    // 260), which is near the click but must not be the one used.
    for (int y = 229; y <= 233; ++y)
        for (int x = 338; x <= 342; ++x) SetPixel(*raw_, x, y, Rgb{250, 250, 250});
    for (int y = 258; y <= 262; ++y)
        for (int x = 298; x <= 302; ++x) SetPixel(*levelAdjusted_, x, y, Rgb{250, 250, 250});
    SizeWindow(Adjusted(), 320, 240, true);
    // The window is half size, so (160, 120) is buffer (320, 240), giving the square 270..370 and
    // 190..290 that holds only the raw star.
    PressInLevelAdjustedWindow(160, 120, shiftKey);  // buffer (320, 240)
    EXPECT_EQ(group_->GetAutoGuideBoundsRect(), MakeRect(270, 190, 370, 290));
    // Point is {v, h}, so this is the raw star's centre, y 231 and x 340.
    EXPECT_EQ(autoGuider_->GetGoalCentroid(), (Point{231, 340}));
}

// The command-click clears the autoguide square. After that, shift-clicks beep and define nothing
// while the long-exposure rectangle stays.
TEST_F(RegionsTest, ShiftClickIsRefusedWhileALongExposureRectangleExists) {
    Build();
    GiveMountPort();
    PressInLevelAdjustedWindow(100, 100, shiftKey);
    PressInLevelAdjustedWindow(320, 240, cmdKey);
    EXPECT_EQ(group_->GetAutoGuideBoundsRect(), kUndefined);
    host().ResetBeeps();
    PressInLevelAdjustedWindow(400, 300, shiftKey);
    EXPECT_EQ(host().Beeps(), 1);
    EXPECT_EQ(group_->GetAutoGuideBoundsRect(), kUndefined);
    EXPECT_FALSE(autoGuider_->GetNormalMode());
}

TEST_F(RegionsTest, AutoguideRectangleNeedsAMountPortEvenToBeCleared) {
    Build();
    PressInLevelAdjustedWindow(100, 100, shiftKey);
    EXPECT_EQ(host().Beeps(), 1);
    EXPECT_EQ(group_->GetAutoGuideBoundsRect(), kUndefined);
    // Even a clearing request, with no rectangle to clear, beeps without a mount port.
    group_->DefineAutoGuideRect(true);
    EXPECT_EQ(host().Beeps(), 2);
}

// The refused shift-click says why in the data window's port message lines; a refused
// clearing and an accepted shift-click say nothing there.
class RegionsMessageTest : public RegionsTest {
protected:
    // The strip of the data window's port where the port message lines are drawn. Only these
    // pixels are compared.
    static constexpr Rect kMessageLines{296, 0, 324, 320};

    // Whether the data window's message lines show what a data window of its own shows
    // after say.
    bool MessageLinesShow(const std::function<void(DataWindow&)>& say) {
        // A fresh DataWindow, drawn with say, gives the pixels the real window's strip must match.
        DataWindow reference;
        say(reference);
        return SamePortPixels(*GetWindowPort(dataWindow_->GetDataWindow()),
                              *GetWindowPort(reference.GetDataWindow()), kMessageLines);
    }
    // No text: one colour all over.
    bool MessageLinesShowNothing() {
        const GrafPort& port = *GetWindowPort(dataWindow_->GetDataWindow());
        return CountPixelsOtherThan(port, kMessageLines, PortPixelAt(port, kMessageLines.left, kMessageLines.top)) == 0;
    }
};

TEST_F(RegionsMessageTest, ShiftClickWithoutAMountPortSaysWhereToSetOne) {
    const auto noMountPort = [](DataWindow& d) { d.DrawPortMessage("no mount port: Misc > Serial Ports", ""); };
    Build();
    // Without this guard the later check could pass on a window that already showed the message.
    ASSERT_FALSE(MessageLinesShow(noMountPort)) << "the window shows the message already";
    group_->DefineAutoGuideRect(true);
    EXPECT_EQ(host().Beeps(), 1);
    EXPECT_TRUE(MessageLinesShowNothing());

    PressInLevelAdjustedWindow(100, 100, shiftKey);
    EXPECT_EQ(host().Beeps(), 2);
    EXPECT_EQ(group_->GetAutoGuideBoundsRect(), kUndefined);
    EXPECT_TRUE(MessageLinesShow(noMountPort));
}

TEST_F(RegionsMessageTest, ShiftClickWithAMountPortSaysNothing) {
    Build();
    GiveMountPort();
    PressInLevelAdjustedWindow(100, 100, shiftKey);
    EXPECT_EQ(host().Beeps(), 0);
    EXPECT_TRUE(MessageLinesShowNothing());
}

// ---- Long-exposure rectangle: command-click ----

TEST_F(RegionsTest, CommandClickDefinesTheLongExposureRectangleAndStoresItsCentre) {
    Build();
    GiveMountPort();
    PressInLevelAdjustedWindow(100, 100, shiftKey);
    EXPECT_TRUE(autoGuider_->GetNormalMode());
    PressInLevelAdjustedWindow(320, 240, cmdKey);
    // A 10x10 rectangle with the click at 5 from its left and top: (320, 240) gives 315..325 and
    // 235..245. The stored centre comes back as {v, h}.
    EXPECT_EQ(LongExposureRect(), MakeRect(315, 235, 325, 245));
    EXPECT_EQ(StoredPoint(), (Point{240, 320}));
    EXPECT_EQ(group_->GetAutoGuideBoundsRect(), kUndefined) << "guiding and detection exclude each other";
    EXPECT_FALSE(autoGuider_->GetNormalMode());
    EXPECT_EQ(host().Beeps(), 0);
}

struct BandCase {
    int h, v;
    bool accepted;
};

TEST_F(RegionsTest, CommandClickMustLeaveTheRectangleInsideTheFrame) {
    // The click must lie 5 to 634 across and 5 to 474 down. So h 4 (left -1) is refused, and so is
    // h 635, whose right edge would reach 640.
    const BandCase cases[] = {
        {3, 100, false}, {4, 100, false},  {5, 100, true},   {634, 100, true}, {635, 100, false},
        {100, 4, false}, {100, 5, true},   {100, 474, true}, {100, 475, false},
    };
    Build();
    GiveMountPort();
    for (const BandCase& c : cases) {
        // The rectangle is cleared before each case, so an accepted click is seen as one that
        // changes the left edge from -1.
        group_->DefineAutoDetectLongExposureRect(true, Point{-1, -1});
        host().ResetBeeps();
        PressInLevelAdjustedWindow(c.h, c.v, cmdKey);
        EXPECT_EQ(host().Beeps(), c.accepted ? 0 : 1) << c.h << "," << c.v;
        EXPECT_EQ(LongExposureRect().left != -1, c.accepted) << c.h << "," << c.v;
    }
    // A refused click keeps the rectangle there was.
    PressInLevelAdjustedWindow(320, 240, cmdKey);
    PressInLevelAdjustedWindow(3, 100, cmdKey);
    EXPECT_EQ(LongExposureRect(), MakeRect(315, 235, 325, 245));
    EXPECT_EQ(StoredPoint(), (Point{240, 320}));
}

TEST_F(RegionsTest, CommandClickInAShrunkWindowIsConvertedToBufferCoordinates) {
    Build();
    GiveMountPort();
    SizeWindow(Adjusted(), 320, 240, true);
    // (160, 120) in a half-size window converts to buffer (320, 240), the same rectangle and
    // stored point as a full-size click there.
    PressInLevelAdjustedWindow(160, 120, cmdKey);
    EXPECT_EQ(StoredPoint(), (Point{240, 320}));
    EXPECT_EQ(LongExposureRect(), MakeRect(315, 235, 325, 245));
}

TEST_F(RegionsTest, CommandClickIsRefusedWhileAnExposureIsOn) {
    Build();
    // The exposure-DTR port is needed before TurnExposureOn can report an exposure on.
    GivePorts({SerialInterface::kAutoGuideFtn, SerialInterface::kExposureDTRFtn});
    serial_->TurnExposureOn();
    ASSERT_TRUE(serial_->GetExposureOn());
    PressInLevelAdjustedWindow(320, 240, cmdKey);
    EXPECT_EQ(host().Beeps(), 1);
    EXPECT_EQ(LongExposureRect(), kUndefined);
    // Neither the rectangle nor the preferences change: the stored point is still never written.
    EXPECT_EQ(StoredPoint(), (Point{-2, -2}));
}

// Without a mount port the clearing of the autoguide rectangle beeps once.
TEST_F(RegionsTest, CommandClickWithoutAMountPortBeepsOnceFromTheAutoguideClearing) {
    Build();
    // The rectangle is still defined, and the single beep comes from clearing the autoguide square
    // that a command-click does first.
    PressInLevelAdjustedWindow(320, 240, cmdKey);
    EXPECT_EQ(host().Beeps(), 1);
    EXPECT_EQ(LongExposureRect(), MakeRect(315, 235, 325, 245));
}

TEST_F(RegionsTest, ClearThenRetrieve) {
    Build();
    GiveMountPort();
    InstallMenuBar();
    MenuHandle misc = GetMenuHandle(132);
    PressInLevelAdjustedWindow(200, 100, cmdKey);
    EXPECT_TRUE(IsMenuItemEnabled(misc, 4));

    // Clearing writes (-1, -1) to the preferences, so a later retrieve finds nothing to restore
    // and beeps.
    group_->DefineAutoDetectLongExposureRect(true, Point{-1, -1});
    EXPECT_EQ(LongExposureRect(), kUndefined);
    EXPECT_EQ(StoredPoint(), (Point{-1, -1}));
    EXPECT_FALSE(IsMenuItemEnabled(misc, 4));
    // A cleared rectangle is not retrieved.
    group_->RetrieveAutoDetectLongExposureRect();
    EXPECT_EQ(host().Beeps(), 1);
    EXPECT_EQ(LongExposureRect(), kUndefined);
    EXPECT_FALSE(IsMenuItemEnabled(misc, 4));

    // A point from an earlier run is.
    {
        PrefFile prefs;
        prefs.WriteAutoDetectLongExposureRect(50, 60);
    }
    // An autoguide square is set first so that the retrieve can be seen to clear it, as a
    // command-click would.
    PressInLevelAdjustedWindow(10, 10, shiftKey);
    ASSERT_NE(group_->GetAutoGuideBoundsRect(), kUndefined);
    group_->RetrieveAutoDetectLongExposureRect();
    EXPECT_EQ(host().Beeps(), 1);
    // The written (50, 60) is h 50 and v 60, the centre of 45..55 by 55..65. The beep count stays
    // at 1 because this retrieve succeeds.
    EXPECT_EQ(LongExposureRect(), MakeRect(45, 55, 55, 65));
    EXPECT_TRUE(IsMenuItemEnabled(misc, 4));
    EXPECT_EQ(group_->GetAutoGuideBoundsRect(), kUndefined);
    EXPECT_FALSE(autoGuider_->GetNormalMode());
}

TEST_F(RegionsTest, RetrieveIsRefusedWithoutAStoredPointOrDuringAnExposure) {
    Build();
    GivePorts({SerialInterface::kAutoGuideFtn, SerialInterface::kExposureDTRFtn});
    group_->RetrieveAutoDetectLongExposureRect();
    EXPECT_EQ(host().Beeps(), 1);
    EXPECT_EQ(LongExposureRect(), kUndefined);
    {
        PrefFile prefs;
        prefs.WriteAutoDetectLongExposureRect(50, 60);
    }
    // The point is stored, so the beep here comes only from the exposure being on. Once the
    // exposure is off, the same retrieve succeeds.
    serial_->TurnExposureOn();
    group_->RetrieveAutoDetectLongExposureRect();
    EXPECT_EQ(host().Beeps(), 2);
    EXPECT_EQ(LongExposureRect(), kUndefined);
    serial_->TurnExposureOff(true);
    group_->RetrieveAutoDetectLongExposureRect();
    EXPECT_EQ(host().Beeps(), 2);
    EXPECT_EQ(LongExposureRect(), MakeRect(45, 55, 55, 65));
}

// ---- Target ----

TEST_F(RegionsTest, OptionClickSetsTheTargetInWindowCoordinates) {
    Build();
    InstallMenuBar();
    PressInLevelAdjustedWindow(300, 200, optionKey);
    // Unlike the rectangles, the target stays in window pixels, so the half-size click (100, 50)
    // is kept as is and not doubled.
    EXPECT_EQ(group_->GetTarget(), (Point{200, 300}));
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(133), 15));
    SizeWindow(Adjusted(), 320, 240, true);
    PressInLevelAdjustedWindow(100, 50, optionKey);
    EXPECT_EQ(group_->GetTarget(), (Point{50, 100})) << "not converted to buffer coordinates";
    group_->DefineTarget(true);
    EXPECT_EQ(group_->GetTarget(), (Point{-1, -1}));
}

TEST_F(RegionsTest, TargetBrightnessStepsWithinItsRange) {
    Build();
    // The steps go in 4096s. Nine increments reach the 65535 ceiling. Fifteen decrements leave
    // 65535 - 61440 = 4095, and one more is clamped to 0 instead of going negative.
    for (int i = 0; i < 9; ++i) group_->IncreaseTargetBrightness();
    EXPECT_EQ(group_->GetTargetBrightness(), 65535);
    for (int i = 0; i < 15; ++i) group_->DecreaseTargetBrightness();
    EXPECT_EQ(group_->GetTargetBrightness(), 65535 - 15 * 4096);
    group_->DecreaseTargetBrightness();
    EXPECT_EQ(group_->GetTargetBrightness(), 0);
    Release();
    Build();
    for (int i = 0; i < 8; ++i) group_->DecreaseTargetBrightness();
    EXPECT_EQ(group_->GetTargetBrightness(), 0);
}

// ---- The modifier rules ----

struct ModifierCase {
    uint16_t modifiers;
    bool acts;
};

TEST_F(RegionsTest, OnlyTheListedModifierCombinationsAct) {
    // Each listed case holds two or more modifiers. The press is still taken, with true and no
    // beep, but none of the four regions or the target may change.
    const ModifierCase cases[] = {
        {shiftKey | optionKey, false}, {shiftKey | cmdKey, false},   {optionKey | cmdKey, false},
        {controlKey | optionKey, false}, {controlKey | shiftKey, false}, {controlKey | cmdKey, false},
        {shiftKey | optionKey | cmdKey | controlKey, false},
    };
    Build();
    GiveMountPort();
    for (const ModifierCase& c : cases) {
        EXPECT_TRUE(PressInLevelAdjustedWindow(320, 240, c.modifiers));
        EXPECT_EQ(group_->GetHistogramBoundsRect(), MakeRect(0, 0, 640, 480)) << c.modifiers;
        EXPECT_EQ(group_->GetAutoGuideBoundsRect(), kUndefined) << c.modifiers;
        EXPECT_EQ(LongExposureRect(), kUndefined) << c.modifiers;
        EXPECT_EQ(group_->GetTarget(), (Point{-1, -1})) << c.modifiers;
    }
    EXPECT_EQ(host().Beeps(), 0);
}

TEST_F(RegionsTest, OnlyTheLevelAdjustedAndFocusAidWindowsTakePresses) {
    Build();
    // The raw and channels windows reject the press. The focus-aid window takes it, yet the
    // histogram rectangle stays the full frame.
    EXPECT_FALSE(PressIn(group_->GetRawFrameWindow(), 10, 10));
    EXPECT_FALSE(PressIn(group_->GetChannelsWindow(), 10, 10));
    ShowWindow(group_->GetFocusAidWindow());
    EXPECT_TRUE(PressIn(group_->GetFocusAidWindow(), 10, 10));
    EXPECT_EQ(group_->GetHistogramBoundsRect(), MakeRect(0, 0, 640, 480));
}

}  // namespace
