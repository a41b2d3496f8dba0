// A window the desktop gives the keyboard focus to (a click on its title bar, which
// the window manager keeps for itself) becomes the program's front window, so that
// Hide Window and the keys act on the window the observer sees in front.
#include <gtest/gtest.h>

#include "tests/gui/DesktopFixture.h"

namespace {

using FocusFrontTest = DesktopTest;

TEST_F(FocusFrontTest, TheFocusedWindowBecomesTheFrontWindow) {
    WindowPtr first = OpenWindow(MakeRect(40, 60, 240, 200), "First");
    WindowPtr second = OpenWindow(MakeRect(300, 60, 500, 200), "Second");
    Settle(300);
    ASSERT_EQ(FrontWindow(), second);
    ASSERT_TRUE(Focus(first));
    Collect([&](const auto&) { return FrontWindow() == first; }, std::chrono::seconds(5));
    EXPECT_EQ(FrontWindow(), first);
    ASSERT_TRUE(Focus(second));
    Collect([&](const auto&) { return FrontWindow() == second; }, std::chrono::seconds(5));
    EXPECT_EQ(FrontWindow(), second);
}

}  // namespace
