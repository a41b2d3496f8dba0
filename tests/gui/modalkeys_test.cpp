// The desktop host while a drag loop holds the program (a menu held open, a slider
// dragged): a key released meanwhile reaches the modal key-up handler during the drag,
// or, with no handler, the program's queue after it. The host never drops it.
#include <chrono>
#include <vector>

#include "tests/gui/DesktopFixture.h"

namespace {

using namespace std::chrono_literals;

class ModalKeysTest : public DesktopTest {
protected:
    void TearDown() override {
        SetModalKeyUpHandler(nullptr);
        DesktopTest::TearDown();
    }

    // A key held down, then the mouse pressed in w; both taken by the program.
    void HoldKeyThenPress(WindowPtr w) {
        ASSERT_TRUE(Focus(w));
        ASSERT_TRUE(Xdotool({"keydown", "a"}));
        ASSERT_TRUE(WaitFor(keyDown).has_value());
        ASSERT_TRUE(Xdotool({"mousemove", "150", "200", "mousedown", "1"}));
        ASSERT_TRUE(WaitFor(mouseDown).has_value());
    }

    // Follows the held mouse until done says so or the button is released.
    static void DragUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (StillDown() && !done() && std::chrono::steady_clock::now() < deadline) {
        }
    }
};

TEST_F(ModalKeysTest, AKeyReleasedDuringADragReachesTheHandlerThen) {
    WindowPtr w = OpenWindow(MakeRect(100, 100, 300, 250), "Drag");
    Settle();
    HoldKeyThenPress(w);
    std::vector<EventRecord> handed;
    SetModalKeyUpHandler([&](const EventRecord& e) { handed.push_back(e); });
    ASSERT_TRUE(Xdotool({"keyup", "a"}));
    DragUntil([&] { return !handed.empty(); });
    ASSERT_EQ(handed.size(), 1u) << "the release came during the drag";
    EXPECT_EQ(handed[0].what, keyUp);
    EXPECT_EQ(handed[0].message & charCodeMask, 'a');
    EXPECT_TRUE(Button()) << "still during the drag";

    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    DragUntil([] { return false; });
    const auto after = Collect([](const auto& ev) { return !ev.empty() && ev.back().what == mouseUp; });
    EXPECT_TRUE(KeysOf(after).empty()) << "handed over, not also queued";
}

TEST_F(ModalKeysTest, WithoutAHandlerTheReleaseWaitsForTheProgram) {
    WindowPtr w = OpenWindow(MakeRect(100, 100, 300, 250), "Drag");
    Settle();
    HoldKeyThenPress(w);
    ASSERT_TRUE(Xdotool({"keyup", "a", "mouseup", "1"}));
    DragUntil([] { return false; });
    const auto after = Collect(UntilKeyCount(1));
    ASSERT_EQ(KeysOf(after).size(), 1u);
    EXPECT_EQ(KeysOf(after)[0], (Key{keyUp, 'a', 0}));
}

}  // namespace
