// Every camera frame counts once: the loop passes faster than the camera delivers,
// and the frame rate, the cutoff calibration and the autoguider see each camera frame
// exactly once. While a dialog waits or a menu is held open the program keeps
// observing: frames are shown, recorded and guided on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <functional>
#include <string>

#include "platform/Menus.h"
#include "tests/support/FrameAccess.h"
#include "tests/support/SafetyFixture.h"

namespace {

constexpr int16_t kViewMenu = 133;
constexpr int16_t kCameraSettingsItem = 1;

class FreshFrames : public SafetyTest {};

// The test pattern camera delivers a frame every two ticks; the loop passes every
// tick. The frame rate is the camera's, not the loop's.
TEST_F(FreshFrames, TheFrameRateCountsCameraFramesNotPasses) {
    StartObservatory();
    Start(TestPatternOptions());
    RunFor(3.0, 1);
    EXPECT_EQ(app().GetFPS(), 30);
    const long passes = app().GetIdlePasses();
    RunFor(1.0, 1);
    EXPECT_GE(app().GetIdlePasses() - passes, 59) << "the loop passed every tick";
}

// The cutoff calibration takes ten camera frames, however many passes come between.
TEST_F(FreshFrames, TheCalibrationTakesTenCameraFrames) {
    StartObservatory();
    Start(TestPatternOptions());
    RunFor(0.5, 1);
    ClickFrame(Point{240, 320}, cmdKey);
    RawFrameProcessor& processor = *app().GetRawFrameProcessor();
    ASSERT_EQ(processor.GetCalibrationFrames(), 0);
    // Nine camera frames: eighteen passes a tick apart.
    for (int i = 0; i < 18; ++i) {
        clock().AdvanceTicks(1);
        Pass();
    }
    EXPECT_EQ(processor.GetCalibrationFrames(), 9);
    for (int i = 0; i < 2; ++i) {
        clock().AdvanceTicks(1);
        Pass();
    }
    EXPECT_EQ(processor.GetCalibrationFrames(), -1) << "done at the tenth camera frame";
}

// Holds a modal loop open for the given seconds of clock: every wait of the toolbox
// moves the clock a tick; then answer pushes what closes it.
class HeldOpen {
public:
    HeldOpen(VirtualClock& clock, double seconds, std::function<void()> answer)
        : task_([&clock, this, ticks = static_cast<int>(seconds * 60), answer = std::move(answer)] {
              if (done_) return;
              clock.AdvanceTicks(1);
              if (++ticks_ >= ticks) {
                  done_ = true;
                  answer();
              }
          }) {}
    int Ticks() const { return ticks_; }

private:
    int ticks_ = 0;
    bool done_ = false;
    ScopedBackgroundTask task_;
};

class ObservingInModalLoops : public FreshFrames, public ::testing::WithParamInterface<int> {
protected:
    // Opens the about box (0) or the camera settings dialog (1), or holds the File
    // menu open (2), for two seconds of clock.
    void HoldModalLoopOpen() {
        const int kind = GetParam();
        if (kind == 2) {
            // The menu pulled down and held for 120 polls, then released on its title.
            const Point title = CenterOf(GetMenuTitleRect(kFileMenu));
            HeldOpen held(clock(), 2.0, [] {});
            host().ScriptDrag(title, Point{static_cast<int16_t>(title.v + 1), title.h}, 120);
            TakeInput();
            EXPECT_GE(held.Ticks(), 100) << "the menu was held open";
            return;
        }
        std::unique_ptr<HeldOpen> held;
        ChooseMenuItemAnswering(kind == 0 ? kAppleMenu : kViewMenu, kind == 0 ? kAboutItem : kCameraSettingsItem,
                                [&] {
                                    held = std::make_unique<HeldOpen>(clock(), 2.0, [this] {
                                        host().PushKeyDown(kReturnCharCode);
                                    });
                                });
        ASSERT_TRUE(held);
        EXPECT_GE(held->Ticks(), 120) << "the dialog stayed open two seconds";
        EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr) << "and then closed";
    }
};

// During a recording, every camera frame of the two seconds the batch dialog waits
// (opened with its shortcut: a click would end the recording) goes into the movie.
TEST_F(FreshFrames, ARecordingKeepsEveryFrameWhileADialogWaits) {
    StartSession(MountSettings{});
    ChooseMenuItem(kFileMenu, kMovieFolderItem, folder_.path());
    ChooseMenuItem(kFileMenu, kPictureFolderItem, folder_.path());
    ChooseMenuItem(kFileMenu, kRecordMovieItem);
    ASSERT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    RunFor(0.5, 2);
    const int32_t before = app().GetWebcamInterface()->GetMovieFrames();
    HeldOpen held(clock(), 2.0, [this] {
        host().PushKeyDown('a', cmdKey);
        host().PushKeyDown(kBackspaceCharCode);
        host().PushKeyDown('0');
        host().PushKeyDown(kReturnCharCode);  // a count of 0 is refused
        host().PushKeyDown(kEscapeCharCode);
    });
    PressKey('b', cmdKey);
    EXPECT_GE(held.Ticks(), 120) << "the dialog stayed open two seconds";
    ASSERT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    EXPECT_GE(app().GetWebcamInterface()->GetMovieFrames() - before, 58) << "30 frames a second for two seconds";
}

// In preview while guiding on a drifting sky, frames keep arriving and the
// autoguider keeps correcting.
TEST_P(ObservingInModalLoops, GuidingGoesOn) {
    MountSettings drift;
    drift.driftEast = 3.0;
    drift.driftNorth = 3.0;
    StartSession(drift);
    GuideOnBrightestStar();
    ASSERT_NE(app().GetFrameWindowsGroup()->GetAutoGuideBoundsRect().left, -1);
    RunFor(2.0, 2);
    const size_t commands = Mount().Commands().size();
    const int fps = app().GetFPS();
    HoldModalLoopOpen();
    Mount().Step();
    EXPECT_GT(Mount().Commands().size(), commands + 4) << "corrections went on";
    EXPECT_GE(app().GetFPS(), fps - 2) << "frames were processed";
    EXPECT_GT(app().GetFPS(), 20);
}

std::string ModalName(const ::testing::TestParamInfo<int>& info) {
    static const char* const kNames[] = {"AboutBox", "CameraSettings", "HeldMenu"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Loops, ObservingInModalLoops, ::testing::Values(0, 1, 2), ModalName);

}  // namespace

namespace {

// A webcam slower than the loop: the simulated sky at 5 frames a second, passes every
// tick. The calibration takes ten camera frames (two seconds), the frame rate shows
// 5, and a batch of 3 with detection saves exactly three distinct long exposures, each
// named with its own seconds.
TEST_F(FreshFrames, ASlowCameraGivesABatchOfThreeDistinctExposures) {
    StartObservatory(MountSettings{});
    ProgramOptions options = SkyOptions();
    options.sky.framesPerSecond = 5;
    options.sky.blackLevel = -3.0f;
    options.frameWidth = 320;
    options.frameHeight = 240;
    Start(options);
    AssignPortsInDialog({{PortIndex(SimulatedObservatory::kBoardLabel), SerialInterface::kSV203Ftn}});
    ChooseMenuItem(kFileMenu, kPictureFolderItem, folder_.path());
    RunFor(2.5, 1);
    EXPECT_EQ(app().GetFPS(), 5);

    // The detection rectangle on a faint star (its peak well below full scale, so that
    // the calibrated cutoffs lie above every ordinary frame), which a long exposure
    // makes far brighter.
    Point faint{-1, -1};
    GWorldWrapper& raw = *app().GetRawFrame();
    for (const SkyStar& star : SkyCamera().Sky().StarsInView(observatory().Mount().Position())) {
        if (star.x < 40 || star.y < 40 || star.x > 280 || star.y > 200) continue;
        int peak = 0;
        for (int v = static_cast<int>(star.y) - 2; v <= static_cast<int>(star.y) + 2; ++v)
            for (int h = static_cast<int>(star.x) - 2; h <= static_cast<int>(star.x) + 2; ++h)
                peak = std::max<int>(peak, GetPixel(raw, h, v).g);
        if (peak >= 60 && peak <= 180) {
            faint = Point{static_cast<int16_t>(star.y), static_cast<int16_t>(star.x)};
            break;
        }
    }
    ASSERT_NE(faint.h, -1) << "a faint star in the field";
    ClickFrame(faint, cmdKey);
    RawFrameProcessor& processor = *app().GetRawFrameProcessor();
    RunFor(1.5, 1);
    EXPECT_GE(processor.GetCalibrationFrames(), 6) << "seven or eight camera frames in 1.5 s";
    EXPECT_LE(processor.GetCalibrationFrames(), 8);
    RunFor(1.0, 1);
    ASSERT_EQ(processor.GetCalibrationFrames(), -1) << "done after ten camera frames";

    for (int i = 0; i < 10; ++i) PressKey('.');
    ASSERT_NEAR(app().GetStopWatch()->GetAlarmTrigger(), 2.0, 1e-9);
    ChooseMenuItem(kFileMenu, kBatchItem, "3");
    ASSERT_EQ(processor.GetBatchSize(), 3);
    RunFor(16.0, 1);
    EXPECT_EQ(processor.GetBatchSize(), 0);
    const std::vector<std::string> names = folder_.PictNames();
    ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
    for (const std::string& name : names) EXPECT_NE(name.find("secs"), std::string::npos) << name;
    std::vector<std::vector<uint8_t>> contents;
    for (const std::string& name : names) {
        std::ifstream in(folder_ / name, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(contents[0], contents[1]);
    EXPECT_NE(contents[1], contents[2]);
}

}  // namespace
