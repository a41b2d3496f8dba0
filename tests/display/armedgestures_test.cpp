// The gestures window managers take for themselves (Alt-click, Super-drag) and the
// other modifier gestures can be armed from the menus: the next plain press in the
// level-adjusted window then does exactly what the modifier gesture does, once.
#include <gtest/gtest.h>

#include "platform/Menus.h"
#include "tests/support/FramePipelineFixture.h"

namespace {

using Gesture = FrameWindowsGroup::ArmedGesture;

// What the regions are after a gesture.
struct Regions {
    Rect histogram;
    Rect autoGuide;
    Rect longExposure;
    Point target;
    friend bool operator==(const Regions&, const Regions&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

std::ostream& operator<<(std::ostream& out, const Regions& r) {
    return out << "histogram " << r.histogram << " guide " << r.autoGuide << " long exposure " << r.longExposure
               << " target (" << r.target.h << "," << r.target.v << ")";
}

struct ArmedCase {
    const char* what;
    Gesture gesture;
    uint16_t modifier;  // the gesture's modifier
    int16_t menu, item;
    int h, v;
};

class ArmedGesturesTest : public FramePipelineTest {
protected:
    // A fresh pipeline with the menu bar and the mount's port (listed once, given to
    // each new pipeline).
    void Start() {
        Build();
        SetMenuBar(GetNewMBar(128));
        if (!portListed_) {
            GiveMountPort();
            portListed_ = true;
            return;
        }
        const std::vector<int32_t> functions{SerialInterface::kAutoGuideFtn};
        ASSERT_EQ(serial_->BeginPortConfiguration(), 1);
        serial_->FinishPortConfiguration(&functions);
    }
    // A click as a hand makes it: the button stays down for a few polls of the mouse.
    void ClickInLevelAdjustedWindow(int h, int v, uint16_t modifiers = 0) {
        DragInLevelAdjustedWindow(h, v, h, v, modifiers);
    }
    bool portListed_ = false;

    Regions Now() {
        return Regions{group_->GetHistogramBoundsRect(), group_->GetAutoGuideBoundsRect(),
                       processor_->GetAutoDetectLongExposureRect(), group_->GetTarget()};
    }
};

const ArmedCase kCases[] = {
    {"focus square", Gesture::kFocusSquare, controlKey, 132, FrameWindowsGroup::kFocusSquareItem, 300, 200},
    {"guide on a star", Gesture::kGuideStar, shiftKey, 132, FrameWindowsGroup::kGuideStarItem, 320, 240},
    {"long-exposure rectangle", Gesture::kLongExposureRect, cmdKey, 132, FrameWindowsGroup::kLongExposureRectItem,
     200, 150},
    {"target mark", Gesture::kTarget, optionKey, 133, FrameWindowsGroup::kSetTargetMarkItem, 250, 100},
};

TEST_F(ArmedGesturesTest, AnArmedGestureIsThePlainPressOnceAndIsCheckedUntilThen) {
    for (const ArmedCase& c : kCases) {
        Start();
        const Regions before = Now();
        ClickInLevelAdjustedWindow(c.h, c.v, c.modifier);
        const Regions byModifier = Now();
        ASSERT_NE(byModifier, before) << c.what << ": the modifier gesture changes nothing";
        Release();

        Start();
        group_->ArmGesture(c.gesture);
        EXPECT_EQ(group_->GetArmedGesture(), c.gesture) << c.what;
        EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(c.menu), c.item)) << c.what;
        ClickInLevelAdjustedWindow(c.h, c.v);
        EXPECT_EQ(Now(), byModifier) << c.what;
        EXPECT_EQ(group_->GetArmedGesture(), Gesture::kNone) << c.what << ": armed for one press only";
        EXPECT_FALSE(IsMenuItemChecked(GetMenuHandle(c.menu), c.item)) << c.what;
        EXPECT_EQ(host().Beeps(), 0) << c.what;
        Release();
    }
}

TEST_F(ArmedGesturesTest, ArmingAgainDisarmsAndAnotherGestureTakesOver) {
    Start();
    group_->ArmGesture(Gesture::kTarget);
    group_->ArmGesture(Gesture::kTarget);
    EXPECT_EQ(group_->GetArmedGesture(), Gesture::kNone);
    EXPECT_FALSE(IsMenuItemChecked(GetMenuHandle(133), FrameWindowsGroup::kSetTargetMarkItem));
    // With nothing armed a plain press is the histogram rectangle's drag, as always.
    ClickInLevelAdjustedWindow(100, 100);
    EXPECT_EQ(group_->GetTarget(), (Point{-1, -1}));
    EXPECT_EQ(group_->GetHistogramBoundsRect(), MakeRect(100, 100, 100, 100));

    group_->ArmGesture(Gesture::kTarget);
    group_->ArmGesture(Gesture::kFocusSquare);
    EXPECT_FALSE(IsMenuItemChecked(GetMenuHandle(133), FrameWindowsGroup::kSetTargetMarkItem));
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(132), FrameWindowsGroup::kFocusSquareItem));
    ClickInLevelAdjustedWindow(300, 200);
    EXPECT_EQ(group_->GetTarget(), (Point{-1, -1}));
    EXPECT_EQ(RectWidth(group_->GetHistogramBoundsRect()) + 1, group_->GetPow2Dim());
}

// A press with a modifier while a gesture is armed is that modifier's gesture; the
// armed one waits for the next plain press.
TEST_F(ArmedGesturesTest, AModifierPressLeavesTheArmedGestureWaiting) {
    Start();
    group_->ArmGesture(Gesture::kTarget);
    ClickInLevelAdjustedWindow(320, 240, shiftKey);
    EXPECT_NE(group_->GetAutoGuideBoundsRect().left, -1);
    EXPECT_EQ(group_->GetTarget(), (Point{-1, -1}));
    EXPECT_EQ(group_->GetArmedGesture(), Gesture::kTarget);
    ClickInLevelAdjustedWindow(50, 60);
    EXPECT_EQ(group_->GetTarget(), (Point{60, 50}));
}

// A drag after arming the focus square follows the mouse as the right-button drag does.
TEST_F(ArmedGesturesTest, AnArmedFocusSquareFollowsADrag) {
    Start();
    group_->SetPow2Dim(64);
    DragInLevelAdjustedWindow(10, 10, 400, 300, controlKey);
    const Rect byModifier = group_->GetHistogramBoundsRect();
    Release();
    Start();
    group_->SetPow2Dim(64);
    group_->ArmGesture(Gesture::kFocusSquare);
    DragInLevelAdjustedWindow(10, 10, 400, 300);
    EXPECT_EQ(group_->GetHistogramBoundsRect(), byModifier);
    EXPECT_EQ(group_->GetHistogramBoundsRect(), MakeRect(368, 268, 431, 331));
}

}  // namespace

namespace {

// A click released before the drag loop first looks (a quick tap, a scripted click)
// places the focus square as a held click does; a plain drag keeps its rectangle.
TEST_F(ArmedGesturesTest, AQuickClickPlacesTheFocusSquare) {
    Start();
    ClickInLevelAdjustedWindow(300, 200, controlKey);
    const Rect held = group_->GetHistogramBoundsRect();
    Release();
    Start();
    PressInLevelAdjustedWindow(300, 200, controlKey);
    EXPECT_EQ(group_->GetHistogramBoundsRect(), held);
    group_->ArmGesture(Gesture::kFocusSquare);
    PressInLevelAdjustedWindow(400, 300);
    EXPECT_EQ(group_->GetHistogramBoundsRect(), MakeRect(336, 236, 463, 363));
}

}  // namespace
