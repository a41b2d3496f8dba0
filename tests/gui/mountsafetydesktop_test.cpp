// The whole program on the desktop host, the keyboard driven from outside with
// xdotool, a simulated mount on a pseudo terminal that halts only the direction a
// stop names: overlapping arrows, an arrow released while the about box is up and
// guiding cleared while a correction pulse runs all leave the mount still.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/MainObject.h"
#include "app/PortAssignment.h"
#include "display/FrameWindowsGroup.h"
#include "sim/SimulatedMount.h"
#include "tests/gui/ProgramDesktopFixture.h"
#include "tests/support/IsolatedSerialPorts.h"

namespace {

using namespace std::chrono_literals;

constexpr int16_t kAppleMenu = 128;
constexpr int16_t kMiscMenu = 132;
constexpr int16_t kClearAutoGuideRectItem = 7;

class MountSafetyDesktopTest : public ProgramDesktopTest {
protected:
    void SetUp() override {
        ProgramDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ports_.emplace();
        ASSERT_TRUE(mount_.IsOpen()) << mount_.OpenError();
        SerialPorts().AddGivenPort(mount_.PortPath());
        ProgramOptions options;
        options.camera = "sim";
        StartProgram(options);
        ASSERT_TRUE(AssignMountPort(*app_->GetSerialInterface(), mount_.PortPath()));
        mountTask_ = std::make_unique<ScopedBackgroundTask>([this] { mount_.Step(); });
        RunPasses(300ms);
        ASSERT_TRUE(Focus(app_->GetFrameWindowsGroup()->GetLevelAdjustedFrameWindow()));
    }

    void TearDown() override {
        mountTask_.reset();
        ProgramDesktopTest::TearDown();
        ports_.reset();
    }

    bool MountStill() {
        mount_.Step();
        return !(mount_.MovingNorth() || mount_.MovingSouth() || mount_.MovingEast() || mount_.MovingWest());
    }
    // Runs the loop until done says so (at most a few seconds: the sanitizers slow
    // everything down); done's last answer.
    bool RunUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < end) Pass();
        return done();
    }
    bool Moving(bool north, bool south) {
        mount_.Step();
        return mount_.MovingNorth() == north && mount_.MovingSouth() == south;
    }

    SimulatedMount mount_;
    std::optional<IsolatedSerialPorts> ports_;
    std::unique_ptr<ScopedBackgroundTask> mountTask_;
};

TEST_F(MountSafetyDesktopTest, OverlappingArrowsOfOneAxisLeaveTheMountStill) {
    ASSERT_TRUE(Xdotool({"keydown", "Up"}));
    EXPECT_TRUE(RunUntil([&] { return Moving(true, false); }));
    ASSERT_TRUE(Xdotool({"keydown", "Down"}));
    EXPECT_TRUE(RunUntil([&] { return Moving(false, true); })) << "the newest arrow drives the axis";
    ASSERT_TRUE(Xdotool({"keyup", "Down"}));
    EXPECT_TRUE(RunUntil([&] { return Moving(true, false); })) << "back to the arrow still held";
    ASSERT_TRUE(Xdotool({"keyup", "Up"}));
    EXPECT_TRUE(RunUntil([&] { return MountStill(); }));
}

// The about box holds the loop until it is answered; the arrow released meanwhile
// still stops the mount at once.
TEST_F(MountSafetyDesktopTest, AnArrowReleasedWhileTheAboutBoxIsUpStopsTheMount) {
    ASSERT_TRUE(Xdotool({"keydown", "Up"}));
    ASSERT_TRUE(RunUntil([&] { return Moving(true, false); }));
    std::atomic<bool> stillAsTheDialogEnds{false};
    std::thread hand([&] {
        std::this_thread::sleep_for(500ms);
        RunChild({"xdotool", "keyup", "Up"});
        std::this_thread::sleep_for(500ms);
        // The mount is read by the test's own thread only after the dialog; here the
        // pseudo terminal has had time to carry the stop.
        RunChild({"xdotool", "key", "Return"});
    });
    app_->HandleMenuChoice((long(kAppleMenu) << 16) | 1);
    hand.join();
    stillAsTheDialogEnds = MountStill();
    RunPasses(300ms);
    EXPECT_TRUE(stillAsTheDialogEnds.load());
    EXPECT_TRUE(MountStill());
}

TEST_F(MountSafetyDesktopTest, ClearingGuidingDuringAPulseLeavesTheMountStill) {
    FrameWindowsGroup& group = *app_->GetFrameWindowsGroup();
    Rect content;
    GetWindowBounds(group.GetLevelAdjustedFrameWindow(), kWindowContentRgn, &content);
    const std::string h = std::to_string((content.left + content.right) / 2);
    const std::string v = std::to_string((content.top + content.bottom) / 2);
    ASSERT_TRUE(Xdotool({"mousemove", h, v, "keydown", "shift", "click", "1", "keyup", "shift"}));
    RunPasses(300ms);
    ASSERT_NE(group.GetAutoGuideBoundsRect().left, -1) << "the shift-click set a guiding square";
    // A correction pulse under way, as the autoguider starts it.
    if (!app_->GetSerialInterface()->GetGuidingNS()) {
        ASSERT_TRUE(app_->GetSerialInterface()->SendAutoGuideCorrection(SerialInterface::kSouth));
    }
    app_->HandleMenuChoice((long(kMiscMenu) << 16) | kClearAutoGuideRectItem);
    RunPasses(300ms);
    EXPECT_EQ(group.GetAutoGuideBoundsRect().left, -1);
    EXPECT_TRUE(MountStill());
}

}  // namespace
