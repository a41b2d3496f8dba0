// The interface scale chosen from the View menu on the desktop: the toolbox's screen
// becomes smaller by the scale, the windows are placed again to lie on it, the choice
// is kept, and going back brings back the places of the screen at the old scale.
#include <gtest/gtest.h>

#include "app/PrefFile.h"
#include "app/WindowPlaces.h"
#include "display/FrameWindowsGroup.h"
#include "display/HistogramsDialog.h"
#include "app/DataWindow.h"
#include "platform/Menus.h"
#include "tests/gui/ProgramDesktopFixture.h"

namespace {

using namespace std::chrono_literals;

// The View menu and its two scale items; HandleMenuChoice takes the menu in the high 16 bits and
// the item in the low 16, as Choose builds it.
constexpr int16_t kViewMenu = 133;
constexpr int16_t kScale1x = 35;
constexpr int16_t kScale2x = 37;

class InterfaceScaleTest : public ProgramDesktopTest {
protected:
    void SetUp() override {
        ProgramDesktopTest::SetUp();
        StartOnTheSimulatedSky();
    }

    // The six windows in a fixed order; the test compares places by index, so both calls must list
    // them in the same order.
    std::vector<WindowPtr> Windows() {
        return {app_->GetFrameWindowsGroup()->GetRawFrameWindow(),
                app_->GetFrameWindowsGroup()->GetLevelAdjustedFrameWindow(),
                app_->GetFrameWindowsGroup()->GetChannelsWindow(),
                GetDialogWindow(app_->GetHistogramsDialog()->GetHistogramsDialog()),
                app_->GetDataWindow()->GetDataWindow(),
                app_->GetFrameWindowsGroup()->GetFocusAidWindow()};
    }

    static Rect Content(WindowPtr w) {
        Rect r;
        GetWindowBounds(w, kWindowContentRgn, &r);
        return r;
    }

    // The choice goes through HandleMenuChoice, then 300 ms of passes let the program place its
    // windows again before the test looks.
    void Choose(int16_t item) {
        app_->HandleMenuChoice((static_cast<long>(kViewMenu) << 16) | item);
        RunPasses(300ms);
    }
};

TEST_F(InterfaceScaleTest, TwiceTheScalePutsEveryWindowOnTheSmallerScreenAndBackAgain) {
    ASSERT_EQ(GetInterfaceScale(), 100);
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(kViewMenu), kScale1x));
    std::vector<Rect> atFirst;
    for (WindowPtr w : Windows()) atFirst.push_back(Content(w));

    Choose(kScale2x);
    ASSERT_EQ(GetInterfaceScale(), 200);
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(kViewMenu), kScale2x));
    EXPECT_FALSE(IsMenuItemChecked(GetMenuHandle(kViewMenu), kScale1x));
    // At 200 percent the screen is half the host's width and half its height.
    const Rect screen = GetMainScreenBounds();
    EXPECT_EQ(screen, MakeRect(0, 0, kScreenWidth / 2, kScreenHeight / 2));
    for (WindowPtr w : Windows())
        EXPECT_TRUE(TitleBarOnScreen(Content(w), screen, kMenuBarHeight)) << w->title;
    int percent = 0;
    // A fresh PrefFile reads back what the choice saved.
    EXPECT_TRUE(PrefFile().ReadInterfaceScale(percent));
    EXPECT_EQ(percent, 200);

    Choose(kScale1x);
    ASSERT_EQ(GetInterfaceScale(), 100);
    const std::vector<WindowPtr> windows = Windows();
    // Going back to 1x must restore each window's exact content rectangle from before the 2x
    // choice.
    for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(Content(windows[i]), atFirst[i]) << windows[i]->title;
}

}  // namespace
