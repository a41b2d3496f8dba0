// Under a window manager that focuses what it raises (openbox, like most), the focus
// the program answers with a raise must settle: the windows do not pass the focus
// round among themselves, which kept the loop busy (and the front window changing)
// with nothing happening.
#include <gtest/gtest.h>

#include <vector>

#include "tests/gui/DesktopFixture.h"
#include "tests/support/WindowManager.h"

namespace {

class WindowManagerFocusTest : public DesktopTest {
protected:
    void SetUp() override {
        if (!WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(manager_.Start(error)) << error;
    }
    void TearDown() override {
        DesktopTest::TearDown();
        manager_.Stop();
    }

    // How often the front window changed while the loop ran for millis.
    int FrontChangesOver(int millis) {
        int changes = 0;
        WindowPtr front = FrontWindow();
        Collect(
            [&](const auto&) {
                if (FrontWindow() != front) {
                    ++changes;
                    front = FrontWindow();
                }
                return false;
            },
            std::chrono::milliseconds(millis));
        return changes;
    }

    WindowManager manager_;
};

TEST_F(WindowManagerFocusTest, WindowsOpenedInARowLeaveTheLastInFront) {
    std::vector<WindowPtr> windows;
    for (int i = 0; i < 5; ++i) {
        windows.push_back(OpenWindow(MakeRect(40 + 30 * i, 60 + 200 * i, 200 + 30 * i, 240 + 200 * i),
                                     "Window " + std::to_string(i)));
        Settle(30);
    }
    Settle(1000);
    EXPECT_EQ(FrontChangesOver(1500), 0);
    EXPECT_EQ(FrontWindow(), windows.back());
}

TEST_F(WindowManagerFocusTest, AWindowTheObserverFocusesStaysInFront) {
    std::vector<WindowPtr> windows;
    for (int i = 0; i < 4; ++i)
        windows.push_back(OpenWindow(MakeRect(40, 60 + 250 * i, 240, 260 + 250 * i), "Window " + std::to_string(i)));
    Settle(1000);
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", XWindowOf(windows[1])}));
    Collect([&](const auto&) { return FrontWindow() == windows[1]; }, std::chrono::seconds(5));
    ASSERT_EQ(FrontWindow(), windows[1]);
    EXPECT_EQ(FrontChangesOver(1500), 0);
    EXPECT_EQ(FrontWindow(), windows[1]);
}

}  // namespace
