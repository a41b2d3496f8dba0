// Hide Window (Ctrl+W) hides the window in front, whichever it is: a frame window,
// the data window or the histograms dialog, each brought to the front by a click in
// it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ObservingFixture.h"

namespace {

class HideWindow : public ObservingTest, public ::testing::WithParamInterface<int> {};

TEST_P(HideWindow, HidesTheWindowClickedLast) {
    Start(TestPatternOptions());
    // Every window shown: View menu, Ctrl+1 .. Ctrl+5.
    for (char c : std::string("12345")) PressKey(static_cast<unsigned char>(c), cmdKey);
    MainObject& a = app();
    WindowPtr windows[] = {a.GetFrameWindowsGroup()->GetRawFrameWindow(), a.GetDataWindow()->GetDataWindow(),
                           GetDialogWindow(a.GetHistogramsDialog()->GetHistogramsDialog()),
                           a.GetFrameWindowsGroup()->GetChannelsWindow()};
    WindowPtr target = windows[GetParam()];
    for (WindowPtr w : windows) ASSERT_TRUE(IsWindowVisible(w));
    // A click on the target's title bar (above its content) brings it to the front.
    Rect content;
    GetWindowBounds(target, kWindowContentRgn, &content);
    const Point where{static_cast<int16_t>(content.top - 5), static_cast<int16_t>(content.left + 30)};
    host().PushMouseDown(where);
    host().PushMouseUp(where);
    TakeInput();
    ASSERT_EQ(FrontWindow(), target);
    PressKey('w', cmdKey);
    EXPECT_FALSE(IsWindowVisible(target));
    for (WindowPtr w : windows) {
        if (w != target) {
            EXPECT_TRUE(IsWindowVisible(w));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HideWindow, ::testing::Values(0, 1, 2, 3));

}  // namespace
