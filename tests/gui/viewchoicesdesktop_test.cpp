// The View menu's display choices on the desktop. The interface scale: the toolbox's screen
// becomes smaller by the scale, the windows are placed again to lie on it, the choice
// is kept, and going back brings back the places of the screen at the old scale.
// Night Vision: every window on the display shows red alone.
#include <gtest/gtest.h>

#include "app/PrefFile.h"
#include "app/WindowPlaces.h"
#include "display/FrameWindowsGroup.h"
#include "display/HistogramsDialog.h"
#include "app/DataWindow.h"
#include "platform/Menus.h"
#include "tests/gui/ProgramDesktopFixture.h"
#include "tests/support/PpmImage.h"

namespace {

using namespace std::chrono_literals;

constexpr int16_t kViewMenu = 133;
constexpr int16_t kScale1x = 35;
constexpr int16_t kScale2x = 37;

class ViewChoicesDesktopTest : public ProgramDesktopTest {
protected:
    void SetUp() override {
        ProgramDesktopTest::SetUp();
        StartOnTheSimulatedSky();
    }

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

    // Whether the menu bar's titles show on the display's top strip of that height.
    static bool MenuBarShown(int height) {
        const PpmImage strip = CaptureScreen(MakeRect(0, 0, kScreenWidth, height));
        EXPECT_EQ(strip.error, "");
        int lit = 0;
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < strip.width; ++x) lit += strip.At(x, y).r > 60;
        return lit > 100;
    }

    void Choose(int16_t item) {
        app_->HandleMenuChoice((static_cast<long>(kViewMenu) << 16) | item);
        RunPasses(300ms);
    }
};

TEST_F(ViewChoicesDesktopTest, TwiceTheScalePutsEveryWindowOnTheSmallerScreenAndBackAgain) {
    ASSERT_EQ(GetInterfaceScale(), 100);
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(kViewMenu), kScale1x));
    std::vector<Rect> atFirst;
    for (WindowPtr w : Windows()) atFirst.push_back(Content(w));

    Choose(kScale2x);
    ASSERT_EQ(GetInterfaceScale(), 200);
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(kViewMenu), kScale2x));
    EXPECT_FALSE(IsMenuItemChecked(GetMenuHandle(kViewMenu), kScale1x));
    const Rect screen = GetMainScreenBounds();
    EXPECT_EQ(screen, MakeRect(0, 0, kScreenWidth / 2, kScreenHeight / 2));
    for (WindowPtr w : Windows())
        EXPECT_TRUE(TitleBarOnScreen(Content(w), screen, kMenuBarHeight)) << w->title;
    EXPECT_TRUE(MenuBarShown(2 * kMenuBarHeight));
    int percent = 0;
    EXPECT_TRUE(PrefFile().ReadInterfaceScale(percent));
    EXPECT_EQ(percent, 200);

    Choose(kScale1x);
    ASSERT_EQ(GetInterfaceScale(), 100);
    // The bar, made anew at its new size, shows its titles again.
    EXPECT_TRUE(MenuBarShown(kMenuBarHeight));
    const std::vector<WindowPtr> windows = Windows();
    for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(Content(windows[i]), atFirst[i]) << windows[i]->title;
}

}  // namespace

namespace {

// With Night Vision on, what the display shows of every window of the program, the
// frames among them and the menu bar, is red alone.
TEST_F(ViewChoicesDesktopTest, WithNightVisionEveryWindowOnTheDisplayIsRedAlone) {
    for (int16_t item = 24; item <= 29; ++item) Choose(item);  // every window shown
    Choose(FrameWindowsGroup::kNightVisionItem);
    RunPasses(500ms);
    std::vector<Rect> areas;
    for (WindowPtr w : Windows()) areas.push_back(Content(w));
    areas.push_back(MakeRect(0, 0, kScreenWidth, kMenuBarHeight));
    for (const Rect& area : areas) {
        const PpmImage shot = CaptureScreen(area);
        ASSERT_EQ(shot.error, "");
        int coloured = 0, lit = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const Rgb p = shot.At(x, y);
                coloured += p.g != 0 || p.b != 0;
                lit += p.r != 0;
            }
        }
        EXPECT_EQ(coloured, 0) << "pixels not red alone in " << area.left << "," << area.top;
        EXPECT_GT(lit, 0) << "nothing shown in " << area.left << "," << area.top;
    }
}

}  // namespace
