// The program itself on laptop and desktop screens (Xvfb with a window manager): where
// its windows appear, that they come back where the observer left them, and how large
// its text is on a dense screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/MacTypes.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PpmImage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace std::chrono_literals;

// The program's windows by their titles; the first four are shown at the start.
const char* const kShownAtStart[] = {"Raw Frame", "Level Adjusted Frame", "Channels", "Data"};
const char* const kOpenedLater[] = {"Histograms", "Focus Aid"};

// How far the window manager's title bar reaches above a window's content at most.
constexpr int kTitleBarAllowance = 30;

class ProgramOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ProgramOnPath("Xvfb") || !ProgramOnPath("xdotool") || !ProgramOnPath("xwininfo") ||
            !WindowManager::Installed())
            GTEST_SKIP() << "Xvfb, xdotool, xwininfo or openbox is missing (scripts/setup installs them)";
        if (const char* d = std::getenv("DISPLAY")) savedDisplay_ = d;
        savedConfigHome_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }

    void TearDown() override {
        StopProgram();
        wm_.Stop();
        display_.Stop();
        if (savedDisplay_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", savedDisplay_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
    }

    void StartScreen(int width, int height, int dotsPerInch = 0) {
        std::string error;
        ASSERT_TRUE(display_.Start(width, height, error, dotsPerInch)) << error;
        setenv("DISPLAY", display_.Name().c_str(), 1);
        ASSERT_TRUE(wm_.Start(error)) << error;
        screen_ = MakeRect(0, 0, width, height);
    }

    void StartProgram() {
        pid_ = StartChild({SCOPECAM_BINARY, "--camera", "sim"}, config_ / "program.log");
        ASSERT_GT(pid_, 0);
        for (const char* title : kShownAtStart) ASSERT_TRUE(WindowTitled(title)) << title << "\n" << Log();
        // The windows are placed once the program has its menu bar, and the X server
        // has moved them a moment later.
        ASSERT_TRUE(WindowTitled("Menu bar")) << Log();
        std::this_thread::sleep_for(1s);
    }

    // Quits with Ctrl+Q, as the observer does, and waits for the program to end.
    void QuitProgram() {
        ASSERT_TRUE(Xdotool({"windowactivate", "--sync", *WindowTitled("Data"), "key", "ctrl+q"}));
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = ChildEnded(pid_);
            if (!ended) std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(ended) << "Ctrl+Q did not end the program\n" << Log();
        if (ended) pid_ = -1;
        StopProgram();
    }

    void StopProgram() {
        if (pid_ > 0) StopChild(pid_);
        pid_ = -1;
    }

    // Opens a window from the keyboard (Ctrl+4 the histograms, Ctrl+6 the focus aid).
    void OpenWithKey(const std::string& key, const char* title) {
        ASSERT_TRUE(Xdotool({"windowactivate", "--sync", *WindowTitled("Data"), "key", key}));
        ASSERT_TRUE(WindowTitled(title)) << title;
        std::this_thread::sleep_for(500ms);
    }

    // The X window id of the shown window with that title, waiting a few seconds.
    std::optional<std::string> WindowTitled(const std::string& title) {
        for (int i = 0; i < 50; ++i) {
            ChildResult r = RunChild({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
            std::istringstream ids(r.output);
            std::string id;
            if (r.status == 0 && ids >> id) return id;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // The window's content on the screen, as the X server has it.
    Rect ContentOf(const std::string& title) {
        const std::optional<std::string> id = WindowTitled(title);
        if (!id) {
            ADD_FAILURE() << "no window " << title;
            return Rect{};
        }
        ChildResult r = RunChild({"xwininfo", "-id", *id});
        std::map<std::string, int> values;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string key = line.substr(0, colon);
            key.erase(0, key.find_first_not_of(' '));
            values[key] = std::atoi(line.c_str() + colon + 1);
        }
        const int x = values["Absolute upper-left X"], y = values["Absolute upper-left Y"];
        return MakeRect(x, y, x + values["Width"], y + values["Height"]);
    }

    bool Xdotool(std::initializer_list<std::string> args) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildResult r = RunChild(argv);
        EXPECT_EQ(r.status, 0) << r.output;
        return r.status == 0;
    }

    std::string Log() {
        ChildResult r = RunChild({"cat", config_ / "program.log"});
        return r.output;
    }

    void ExpectInsideTheScreen(const char* title) {
        const Rect c = ContentOf(title);
        EXPECT_GE(c.left, screen_.left) << title;
        EXPECT_GE(c.top - kTitleBarAllowance, screen_.top) << title;
        EXPECT_LE(c.right, screen_.right) << title;
        EXPECT_LE(c.bottom, screen_.bottom) << title;
    }

    XvfbDisplay display_;
    WindowManager wm_;
    TempFolder config_{"scopecam-places"};
    Rect screen_{};
    pid_t pid_ = -1;
    std::string savedDisplay_;
    std::string savedConfigHome_;
};

bool Overlap(const Rect& a, const Rect& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom + kTitleBarAllowance, b.bottom + kTitleBarAllowance) > std::max(a.top, b.top);
}

struct ScreenSize {
    int width;
    int height;
};

class ProgramOnScreens : public ProgramOnScreen, public ::testing::WithParamInterface<ScreenSize> {};

// A laptop's screen and a desktop's: every window of the program, those opened later
// too, lies wholly on the screen, and the windows shown at the start cover each other
// nowhere.
TEST_P(ProgramOnScreens, EveryWindowLiesInsideTheScreen) {
    StartScreen(GetParam().width, GetParam().height);
    StartProgram();
    OpenWithKey("ctrl+4", "Histograms");
    OpenWithKey("ctrl+6", "Focus Aid");
    for (const char* title : kShownAtStart) ExpectInsideTheScreen(title);
    for (const char* title : kOpenedLater) ExpectInsideTheScreen(title);
    for (const char* a : kShownAtStart) {
        for (const char* b : kShownAtStart) {
            if (std::string(a) < b) {
                EXPECT_FALSE(Overlap(ContentOf(a), ContentOf(b))) << a << " and " << b;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgramOnScreens, ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The observer moves the data window and quits; the next run shows it there again,
// to the pixel (the window manager's frame is not counted in twice).
TEST_F(ProgramOnScreen, AMovedWindowIsWhereItWasLeftAfterARestart) {
    StartScreen(1366, 768);
    StartProgram();
    const Rect rawAtStart = ContentOf("Raw Frame");
    ASSERT_TRUE(Xdotool({"windowmove", "--sync", *WindowTitled("Data"), "700", "400"}));
    std::this_thread::sleep_for(500ms);
    const Rect moved = ContentOf("Data");
    ASSERT_NE(moved.left, ContentOf("Raw Frame").left) << "the window manager did not move the window";
    QuitProgram();

    StartProgram();
    EXPECT_EQ(ContentOf("Data"), moved);
    EXPECT_EQ(ContentOf("Raw Frame"), rawAtStart);
    QuitProgram();

    // Once more: a place kept is not shifted by the frame at each run.
    StartProgram();
    EXPECT_EQ(ContentOf("Data"), moved);
}

// Rows of the data window's labels (its left column, where no large figure is) that
// hold red text.
int LabelRowsWithText(const PpmImage& image, int labelColumnWidth) {
    int rows = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < labelColumnWidth && x < image.width; ++x) {
            const auto p = image.At(x, y);
            if (p.r > 100 && p.g < 60 && p.b < 60) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// On a dense screen (192 dots an inch) the program starts at twice the size: the data
// window and its labels are twice as tall as on a screen of 96.
TEST_F(ProgramOnScreen, OnADenseScreenTheLabelsAreTwiceAsTall) {
    const auto measure = [this](int dotsPerInch, int scale) {
        StartScreen(2732, 1536, dotsPerInch);
        StartProgram();
        const Rect data = ContentOf("Data");
        const PpmImage image = CaptureScreen(data);
        EXPECT_TRUE(image.error.empty()) << image.error;
        const int rows = LabelRowsWithText(image, 140 * scale);
        QuitProgram();
        wm_.Stop();
        display_.Stop();
        return std::make_pair(data, rows);
    };
    const auto [plain, plainRows] = measure(96, 1);
    const auto [dense, denseRows] = measure(192, 2);
    EXPECT_EQ(RectWidth(dense), 2 * RectWidth(plain));
    EXPECT_EQ(RectHeight(dense), 2 * RectHeight(plain));
    EXPECT_GT(plainRows, 40);
    EXPECT_EQ(denseRows, 2 * plainRows);
}

}  // namespace
