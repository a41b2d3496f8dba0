// The windows' first places on screens of the sizes observers have, for cameras of
// several frame sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "app/WindowPlaces.h"

namespace {

using W = ProgramWindows;

const char* const kNames[W::kCount] = {"raw", "level-adjusted", "channels", "histograms", "data", "focus aid"};

// The windows' content sizes as the program makes them for a camera frame of
// width x height: the raw window at a quarter, the channels three quarter-size strips.
WindowLayout SizesFor(int width, int height) {
    WindowLayout sizes{};
    sizes[W::kRaw] = MakeRect(0, 0, width / 4, height / 4);
    sizes[W::kLevelAdjusted] = MakeRect(0, 0, width, height);
    sizes[W::kChannels] = MakeRect(0, 0, 160, 360);
    sizes[W::kHistograms] = MakeRect(0, 0, 590, 220);
    sizes[W::kData] = MakeRect(0, 0, 320, 330);
    sizes[W::kFocusAid] = MakeRect(0, 0, 400, 320);
    return sizes;
}

// The window with its desktop frame round it.
Rect Framed(const Rect& c) {
    return MakeRect(c.left - kDesktopFrameEdge, c.top - kDesktopFrameTop, c.right + kDesktopFrameEdge,
                    c.bottom + kDesktopFrameEdge);
}

bool Overlap(const Rect& a, const Rect& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

struct Screen {
    const char* name;
    Rect usable;
    int frameWidth;
    int frameHeight;
    // The level-adjusted frame's width at least (it is shown smaller only where it must).
    int shownWidthAtLeast;
};

// Laptops and desktop screens, one with a panel at the top and a dock on the left.
const Screen kScreens[] = {
    {"1280x720", MakeRect(0, 0, 1280, 720), 640, 480, 480},
    {"1366x768", MakeRect(0, 0, 1366, 768), 640, 480, 480},
    {"1600x900", MakeRect(0, 0, 1600, 900), 640, 480, 640},
    {"1920x1080", MakeRect(0, 0, 1920, 1080), 640, 480, 640},
    {"1920x1080 with panels", MakeRect(64, 28, 1920, 1080), 640, 480, 640},
    {"1366x768 with a 1280x1024 camera", MakeRect(0, 0, 1366, 768), 1280, 1024, 320},
    {"2560x1440 with a 1280x1024 camera", MakeRect(0, 0, 2560, 1440), 1280, 1024, 960},
    {"1280x720 with a 320x240 camera", MakeRect(0, 0, 1280, 720), 320, 240, 320},
};

class WindowLayoutOnScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(WindowLayoutOnScreens, EveryWindowLiesInsideTheUsableAreaBelowTheMenuBar) {
    const Screen& s = GetParam();
    const WindowLayout layout = LayOutWindows(SizesFor(s.frameWidth, s.frameHeight), s.usable, kMenuBarHeight);
    for (int i = 0; i < W::kCount; ++i) {
        const Rect f = Framed(layout[i]);
        EXPECT_GE(f.left, s.usable.left) << kNames[i];
        EXPECT_GE(f.top, std::max<int>(s.usable.top, kMenuBarHeight)) << kNames[i];
        EXPECT_LE(f.right, s.usable.right) << kNames[i];
        EXPECT_LE(f.bottom, s.usable.bottom) << kNames[i];
    }
}

// The windows shown at the start (the two frames, the channels, the data) and the
// histograms, which the level-adjusted frame makes room for, never cover each other.
TEST_P(WindowLayoutOnScreens, TheWindowsShownAtTheStartAndTheHistogramsCoverNoOther) {
    const Screen& s = GetParam();
    const WindowLayout layout = LayOutWindows(SizesFor(s.frameWidth, s.frameHeight), s.usable, kMenuBarHeight);
    const int uncovered[] = {W::kRaw, W::kLevelAdjusted, W::kChannels, W::kData, W::kHistograms};
    for (int a : uncovered) {
        for (int b : uncovered) {
            if (a < b) {
                EXPECT_FALSE(Overlap(Framed(layout[a]), Framed(layout[b]))) << kNames[a] << " and " << kNames[b];
            }
        }
    }
}

TEST_P(WindowLayoutOnScreens, TheLevelAdjustedFrameKeepsItsShapeAndIsShrunkOnlyWhereItMust) {
    const Screen& s = GetParam();
    const Rect la = LayOutWindows(SizesFor(s.frameWidth, s.frameHeight), s.usable, kMenuBarHeight)[W::kLevelAdjusted];
    const int width = la.right - la.left;
    EXPECT_GE(width, s.shownWidthAtLeast);
    EXPECT_LE(width, s.frameWidth);
    EXPECT_EQ(la.bottom - la.top, width * s.frameHeight / s.frameWidth);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowLayoutOnScreens, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// On a big screen every window, the focus aid too, has a place of its own.
TEST(WindowLayout, OnAFullHdScreenNoWindowCoversAnother) {
    const WindowLayout layout = LayOutWindows(SizesFor(640, 480), MakeRect(0, 0, 1920, 1080), kMenuBarHeight);
    for (int a = 0; a < W::kCount; ++a)
        for (int b = a + 1; b < W::kCount; ++b)
            EXPECT_FALSE(Overlap(Framed(layout[a]), Framed(layout[b]))) << kNames[a] << " and " << kNames[b];
}

// A screen smaller than any layout keeps every window's title bar on it.
TEST(WindowLayout, OnATinyScreenTheTitleBarsStayOnIt) {
    const Rect usable = MakeRect(0, 0, 800, 600);
    const WindowLayout layout = LayOutWindows(SizesFor(640, 480), usable, kMenuBarHeight);
    for (int i = 0; i < W::kCount; ++i) EXPECT_TRUE(TitleBarOnScreen(layout[i], usable, kMenuBarHeight)) << kNames[i];
}

struct TitleBarCase {
    const char* what;
    Rect content;
    bool takeable;
};

TEST(WindowLayout, AKeptPlaceCountsWhereItsTitleBarCanBeTaken) {
    const Rect usable = MakeRect(0, 0, 1366, 768);
    const TitleBarCase cases[] = {
        {"well inside", MakeRect(100, 100, 420, 430), true},
        {"partly off the right edge", MakeRect(1200, 100, 1520, 430), true},
        {"off the right edge", MakeRect(1340, 100, 1660, 430), false},
        {"title bar under the menu bar", MakeRect(100, 30, 420, 360), false},
        {"below the screen", MakeRect(100, 800, 420, 1130), false},
        {"left of the screen", MakeRect(-400, 100, -80, 430), false},
    };
    for (const TitleBarCase& c : cases)
        EXPECT_EQ(TitleBarOnScreen(c.content, usable, kMenuBarHeight), c.takeable) << c.what;
}

}  // namespace
