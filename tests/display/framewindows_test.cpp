/*
 * Tests the group of frame windows that the fixture builds: a raw window, a level-adjusted window,
 * a channels window and a hidden focus aid window. Each test calls Build, fills the fixture's
 * frame buffers with known colours, asks the group to draw or resize, and reads the windows'
 * pixels back. HashedFrameAt checks a hashed rectangle against a grey picture. Grow scripts a
 * mouse release and then calls GrowOneWindow. A test that builds more than once calls Release
 * before each new Build.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FramePipelineFixture.h"
#include "tests/support/TextReference.h"

namespace {

// Pixels are compared exactly against these colours, so grey is the fill on which any drawn frame,
// mark or cross shows as a change.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kRed{255, 0, 0};

class FrameWindowsTest : public FramePipelineTest {
protected:
    // Shorthand for the level-adjusted window, which most tests draw into.
    WindowPtr Adjusted() { return group_->GetLevelAdjustedFrameWindow(); }

    // Whether the frame of r (inside its rectangle, one pixel wide) is drawn hashed on
    // a grey picture: every pixel of the ring black or white, neighbours along it
    // different, and the grey left alone just inside and just outside.
    ::testing::AssertionResult HashedFrameAt(WindowPtr w, Rect r) {
        // Only exact black or white counts, so a grey pixel left from the fill fails the ring.
        auto hashed = [&](int h, int v) {
            const Rgb c = WindowPixel(w, h, v);
            return c == kBlack || c == kWhite;
        };
        // Rectangles are half-open, so the last drawn column and row are right - 1 and bottom - 1;
        // only the top and bottom rows are also checked for alternating neighbours.
        for (int h = r.left; h < r.right; ++h) {
            for (int v : {int(r.top), r.bottom - 1}) {
                if (!hashed(h, v)) return ::testing::AssertionFailure() << "(" << h << ", " << v << ") not hashed";
                if (h > r.left && WindowPixel(w, h, v) == WindowPixel(w, h - 1, v))
                    return ::testing::AssertionFailure() << "(" << h << ", " << v << ") repeats its neighbour";
            }
        }
        // The side columns are checked for black or white only, not for alternation.
        for (int v = r.top; v < r.bottom; ++v) {
            for (int h : {int(r.left), r.right - 1}) {
                if (!hashed(h, v)) return ::testing::AssertionFailure() << "(" << h << ", " << v << ") not hashed";
            }
        }
        // Point is built as {v, h}. For the frame (101, 101, 227, 227) the middle is 164, so at v
        // = 164 the pixels at h 100, 102, 227 and 225 must stay grey, and likewise for rows.
        const int midH = (r.left + r.right) / 2, midV = (r.top + r.bottom) / 2;
        const Point untouched[] = {{int16_t(midV), int16_t(r.left - 1)},  {int16_t(midV), int16_t(r.left + 1)},
                                   {int16_t(midV), int16_t(r.right)},     {int16_t(midV), int16_t(r.right - 2)},
                                   {int16_t(r.top - 1), int16_t(midH)},   {int16_t(r.top + 1), int16_t(midH)},
                                   {int16_t(r.bottom), int16_t(midH)},    {int16_t(r.bottom - 2), int16_t(midH)}};
        for (Point p : untouched) {
            if (WindowPixel(w, p.h, p.v) != kGrey)
                return ::testing::AssertionFailure() << "(" << p.h << ", " << p.v << ") was drawn on";
        }
        return ::testing::AssertionSuccess();
    }

    // Grows a window by dragging its grow box by (dh, dv).
    bool Grow(WindowPtr w, int dh, int dv) {
        const Rect size = WindowSize(w);
        // Two pixels in from the window's bottom-right corner, turned into global coordinates,
        // serve as the press point on the grow box.
        const Point start = GlobalPoint(w, size.right - 2, size.bottom - 2);
        // The scripted mouse ends at the press point moved by (dh, dv), in {v, h} order, and
        // GrowOneWindow reads it as the drag.
        host().ScriptMouse({{Point{int16_t(start.v + dv), int16_t(start.h + dh)}, true}});
        // The result reports whether the group handled the window, not whether its size changed.
        return group_->GrowOneWindow(w, start);
    }
};

// Expected sizes for one frame size. The raw window is a quarter of the frame, the adjusted window
// is the full frame, and the channels window is one quarter-width column three quarter-heights
// tall.
struct SizeCase {
    int width, height;
    Rect raw, adjusted, channels;
};

TEST_F(FrameWindowsTest, ConstructionSizesPaintsAndShowsTheFrameWindows) {
    // For 1282 x 722 the quarter sizes round down: 1282 / 4 = 320.5 gives 320 and 722 / 4 = 180.5
    // gives 180, so the channels window is 320 x 540.
    const SizeCase cases[] = {
        {640, 480, MakeRect(0, 0, 160, 120), MakeRect(0, 0, 640, 480), MakeRect(0, 0, 160, 360)},
        {320, 240, MakeRect(0, 0, 80, 60), MakeRect(0, 0, 320, 240), MakeRect(0, 0, 80, 180)},
        {1282, 722, MakeRect(0, 0, 320, 180), MakeRect(0, 0, 1282, 722), MakeRect(0, 0, 320, 540)},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Build(c.width, c.height);
        const WindowPtr windows[] = {group_->GetRawFrameWindow(), Adjusted(), group_->GetChannelsWindow()};
        const Rect sizes[] = {c.raw, c.adjusted, c.channels};
        // Before any frame is drawn, each window is shown and both of its corner pixels are black.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(WindowSize(windows[i]), sizes[i]);
            EXPECT_TRUE(IsWindowVisible(windows[i]));
            EXPECT_EQ(WindowPixel(windows[i], 0, 0), kBlack);
            EXPECT_EQ(WindowPixel(windows[i], sizes[i].right - 1, sizes[i].bottom - 1), kBlack);
        }
        EXPECT_EQ(windows[0]->templateId, 128);
        EXPECT_EQ(windows[1]->templateId, 129);
        EXPECT_EQ(windows[2]->templateId, 130);
        ASSERT_NE(group_->GetFocusAidWindow(), nullptr);
        EXPECT_EQ(group_->GetFocusAidWindow()->templateId, 132);
        EXPECT_FALSE(IsWindowVisible(group_->GetFocusAidWindow()));
        EXPECT_EQ(group_->GetHistogramBoundsRect(), MakeRect(0, 0, c.width, c.height));
        // A rectangle or point of all -1 means no auto-guide rectangle and no target yet.
        EXPECT_EQ(group_->GetAutoGuideBoundsRect(), (Rect{-1, -1, -1, -1}));
        EXPECT_EQ(group_->GetTarget(), (Point{-1, -1}));
        EXPECT_EQ(group_->GetPow2Dim(), 128);
        EXPECT_EQ(group_->GetTargetBrightness(), 32768);
        // Each size builds a fresh group, so the previous one has to be released first.
        Release();
    }
}

TEST_F(FrameWindowsTest, DestructionDisposesOfTheFourWindows) {
    Build();
    int before = 0;
    // The windows are counted before and after the group is destroyed. The difference of four
    // covers the raw, adjusted, channels and focus aid windows.
    for (WindowPtr w = FirstWindow(); w; w = NextWindow(w)) ++before;
    group_.reset();
    int after = 0;
    for (WindowPtr w = FirstWindow(); w; w = NextWindow(w)) ++after;
    EXPECT_EQ(before - after, 4);
}

TEST_F(FrameWindowsTest, HashedRectAtFullAndHalfSize) {
    Build();
    FillFrame(*levelAdjusted_, kGrey);
    group_->DrawLevelAdjustedFrameWindow();
    // At full size the frame of (100, 100, 227, 227) moves in by one on the left and top, while
    // right and bottom are kept.
    group_->DrawHashedRect(Adjusted(), MakeRect(100, 100, 227, 227));
    EXPECT_TRUE(HashedFrameAt(Adjusted(), MakeRect(101, 101, 227, 227)));

    SizeWindow(Adjusted(), 320, 240, true);
    group_->DrawLevelAdjustedFrameWindow();
    group_->DrawHashedRect(Adjusted(), MakeRect(100, 100, 227, 227));
    // At half size, 100 * 0.5 + 1 = 51 and 227 * 0.5 = 113.5, which truncates to 113.
    EXPECT_TRUE(HashedFrameAt(Adjusted(), MakeRect(51, 51, 113, 113)));

    // The raw window at a quarter of the frame: 100 * 0.25 + 1 = 26, 227 * 0.25 = 56.
    FillFrame(*raw_, kGrey);
    group_->DrawRawFrameWindow();
    group_->DrawHashedRect(group_->GetRawFrameWindow(), MakeRect(100, 100, 227, 227));
    EXPECT_TRUE(HashedFrameAt(group_->GetRawFrameWindow(), MakeRect(26, 26, 56, 56)));
}

TEST_F(FrameWindowsTest, HashedRectIsNotDrawnWhenUndefinedOrInAnotherWindow) {
    Build();
    FillFrame(*levelAdjusted_, kGrey);
    group_->DrawLevelAdjustedFrameWindow();
    // An all -1 rectangle is the undefined one, and the channels window is not a target for hashed
    // rectangles, so neither call may change a pixel.
    group_->DrawHashedRect(Adjusted(), Rect{-1, -1, -1, -1});
    group_->DrawHashedRect(group_->GetChannelsWindow(), MakeRect(10, 10, 50, 50));
    // Every seventh pixel, two pixels inside the edges, is sampled; all must still be grey.
    for (int v = 2; v < 478; v += 7)
        for (int h = 2; h < 638; h += 7) ASSERT_EQ(WindowPixel(Adjusted(), h, v), kGrey) << h << "," << v;
    EXPECT_EQ(WindowPixel(group_->GetChannelsWindow(), 10, 10), kBlack);
}

// A rectangle reaching the frame's right and bottom edges is framed on the window's
// last column and row.
TEST_F(FrameWindowsTest, HashedRectOfTheWholeFrameStaysInsideTheWindow) {
    Build(320, 240);
    FillFrame(*levelAdjusted_, kGrey);
    group_->DrawLevelAdjustedFrameWindow();  // draws the histogram rectangle, the whole frame
    // Column 0 stays grey while columns 1 and 319 are drawn, which matches the +1 shift of the
    // left edge seen at full size.
    for (int v : {1, 120, 239}) {
        EXPECT_NE(WindowPixel(Adjusted(), 1, v), kGrey) << v;
        EXPECT_NE(WindowPixel(Adjusted(), 319, v), kGrey) << v;
        EXPECT_EQ(WindowPixel(Adjusted(), 0, v), kGrey) << v;
    }
    for (int h : {2, 160, 318}) {
        EXPECT_NE(WindowPixel(Adjusted(), h, 1), kGrey) << h;
        EXPECT_NE(WindowPixel(Adjusted(), h, 239), kGrey) << h;
        EXPECT_EQ(WindowPixel(Adjusted(), h, 0), kGrey) << h;
    }
}

TEST_F(FrameWindowsTest, HiddenWindowsAreNotDrawnInto) {
    Build(320, 240);
    FillFrame(*raw_, kGrey);
    FillFrame(*levelAdjusted_, kGrey);
    FillFrame(*red_, kGrey);
    FillFrame(*green_, kGrey);
    FillFrame(*blue_, kGrey);
    // Hidden windows keep their initial black even after every draw call.
    for (WindowPtr w : {group_->GetRawFrameWindow(), Adjusted(), group_->GetChannelsWindow()}) HideWindow(w);
    group_->DrawRawFrameWindow();
    group_->DrawLevelAdjustedFrameWindow();
    group_->DrawChannelsWindow();
    EXPECT_EQ(WindowPixel(group_->GetRawFrameWindow(), 40, 30), kBlack);
    EXPECT_EQ(WindowPixel(Adjusted(), 160, 120), kBlack);
    EXPECT_EQ(WindowPixel(group_->GetChannelsWindow(), 40, 30), kBlack);
    // Once the windows are shown again, the same calls copy the grey frames in.
    for (WindowPtr w : {group_->GetRawFrameWindow(), Adjusted(), group_->GetChannelsWindow()}) ShowWindow(w);
    group_->DrawRawFrameWindow();
    group_->DrawLevelAdjustedFrameWindow();
    group_->DrawChannelsWindow();
    EXPECT_EQ(WindowPixel(group_->GetRawFrameWindow(), 40, 30), kGrey);
    EXPECT_EQ(WindowPixel(Adjusted(), 160, 120), kGrey);
    EXPECT_EQ(WindowPixel(group_->GetChannelsWindow(), 40, 30), kGrey);
}

// The channel images go into fixed 160 x 120 slots whatever their own size: the
// 80 x 60 images of a 320 x 240 frame are doubled (and the 80-wide window shows the
// left half of each slot).
TEST_F(FrameWindowsTest, ChannelImagesAreScaledIntoFixedSlots) {
    Build(320, 240);
    // Each pixel holds its own x and y, and blue marks the channel (1 red, 2 green, 3 blue), so a
    // read-back pixel shows which source pixel it came from.
    FillFrame(*red_, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 1}; });
    FillFrame(*green_, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 2}; });
    FillFrame(*blue_, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 3}; });
    group_->DrawChannelsWindow();
    WindowPtr w = group_->GetChannelsWindow();
    // Row 11 of the red slot, halved, is source row 5. Rows above it are covered by the strip's
    // name.
    EXPECT_EQ(WindowPixel(w, 0, 11), (Rgb{0, 5, 1}));  // below the strip's name
    EXPECT_EQ(WindowPixel(w, 79, 119), (Rgb{39, 59, 1}));
    // Row 120 starts the green slot, so the source row returns to 0.
    EXPECT_EQ(WindowPixel(w, 79, 120), (Rgb{39, 0, 2}));
    // Column 10 / 2 = 5, and row 179 - 120 = 59, halved to 29.
    EXPECT_EQ(WindowPixel(w, 10, 179), (Rgb{5, 29, 2}));
}

// Each strip names its colour in its top-left corner, red on a black patch just big
// enough for the name, so that it reads on a bright image; the image shows round it.
TEST_F(FrameWindowsTest, EachChannelStripNamesItsColour) {
    Build();
    for (GWorldWrapper* channel : {red_.get(), green_.get(), blue_.get()}) FillFrame(*channel, kWhite);
    group_->DrawChannelsWindow();
    WindowPtr w = group_->GetChannelsWindow();
    const char* names[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        // Each strip is 120 rows tall, so strip i starts at row 120 * i.
        const int top = 120 * i;
        SetPort(GetWindowPort(w));
        TextSize(9);
        // The patch is measured in the window's port at text size 9, four pixels wider than the
        // name.
        const int patchRight = TextWidthOf(names[i]) + 4;
        // The name is rendered on its own as red on black at (2, top + 9), and the patch's 11 rows
        // must match it pixel for pixel.
        const auto reference = RedTextOnBlack(160, 360, {{names[i], 2, top + 9}}, 9);
        int differing = 0, ink = 0;
        for (int v = top; v < top + 11; ++v)
            for (int h = 0; h < patchRight; ++h) {
                differing += WindowPixel(w, h, v) != GetPixel(*reference, h, v);
                ink += WindowPixel(w, h, v) != kBlack;
            }
        EXPECT_EQ(differing, 0);
        // More than ten non-black pixels shows that text was actually drawn, not just a black
        // patch.
        EXPECT_GT(ink, 10);
        // Just right of the patch, just below it, and the strip's far corner all show the white
        // image.
        for (Point p : {Point{int16_t(top), int16_t(patchRight)}, Point{int16_t(top + 11), 0},
                        Point{int16_t(top + 11), int16_t(patchRight - 1)}, Point{int16_t(top + 119), 159}})
            EXPECT_EQ(WindowPixel(w, p.h, p.v), kWhite) << p.h << "," << p.v;
    }
}

// The level-adjusted window starts smaller than the frame on a laptop's screen: the
// cross must still sit on the guide star there, at the star's place scaled into the
// window like the rectangle round it.
TEST_F(FrameWindowsTest, GoalCrossSitsOnTheGuideStarInAShrunkWindow) {
    Build();
    GiveMountPort();
    FillFrame(*raw_, kBlack);
    for (int y = 148; y <= 152; ++y)
        for (int x = 198; x <= 202; ++x) SetPixel(*raw_, x, y, kWhite);  // a star at (200, 150)
    FillFrame(*levelAdjusted_, kGrey);
    SizeWindow(Adjusted(), 320, 240, true);
    // A shift-press at (100, 75) in the half-size window picks the frame point (200, 150).
    PressInLevelAdjustedWindow(100, 75, shiftKey);
    // The auto-guide rectangle is a 100-pixel square centred on the star.
    EXPECT_EQ(group_->GetAutoGuideBoundsRect(), MakeRect(150, 100, 250, 200));
    // The goal centroid is in {v, h} order, so this is h 200, v 150.
    ASSERT_EQ(autoGuider_->GetGoalCentroid(), (Point{150, 200}));
    group_->DrawLevelAdjustedFrameWindow();
    // The star at (200, 150) of the frame is at (100, 75) of the half-size window.
    for (int d = -5; d <= 5; ++d) {
        EXPECT_EQ(WindowPixel(Adjusted(), 100 + d, 75), kRed) << d;
        EXPECT_EQ(WindowPixel(Adjusted(), 100, 75 + d), kRed) << d;
    }
    // Six pixels from the centre is past the cross's five-pixel arms.
    EXPECT_EQ(WindowPixel(Adjusted(), 94, 75), kGrey);
    EXPECT_EQ(WindowPixel(Adjusted(), 106, 75), kGrey);
    EXPECT_EQ(WindowPixel(Adjusted(), 100, 69), kGrey);
    EXPECT_EQ(WindowPixel(Adjusted(), 100, 81), kGrey);
    // Nothing is drawn at the star's unscaled place any more.
    EXPECT_EQ(WindowPixel(Adjusted(), 200, 150), kGrey);
    // The rectangle itself is scaled: 150 * 0.5 + 1 = 76 .. 250 * 0.5 = 125.
    EXPECT_TRUE(HashedFrameAt(Adjusted(), MakeRect(76, 51, 125, 100)));
}

TEST_F(FrameWindowsTest, TargetMarkIsDrawnInTheTargetsRed) {
    Build();
    FillFrame(*levelAdjusted_, kGrey);
    // An option-press sets the target at frame point (300, 200).
    PressInLevelAdjustedWindow(300, 200, optionKey);
    struct Case {
        int increases;  // negative: decreases
        uint8_t red;
    };
    // 32768 is 128 in eight bits; 0 draws black, 65535 full red.
    const Case cases[] = {{0, 128}, {-8, 0}, {16, 255}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.increases; ++i) group_->IncreaseTargetBrightness();
        for (int i = 0; i < -c.increases; ++i) group_->DecreaseTargetBrightness();
        group_->DrawLevelAdjustedFrameWindow();
        const Rgb mark{c.red, 0, 0};
        // The points are in {v, h} order. They check the horizontal line through v 200 near both
        // window edges and next to the centre, and the vertical line through h 300 near the top
        // and bottom.
        for (Point p : {Point{200, 2}, Point{200, 637}, Point{200, 299}, Point{2, 300}, Point{477, 300}})
            EXPECT_EQ(WindowPixel(Adjusted(), p.h, p.v), mark) << p.h << "," << p.v;
        // The diagonal neighbour of the centre is not on either line.
        EXPECT_EQ(WindowPixel(Adjusted(), 301, 201), kGrey);
        // Thirty rows above the centre the circles of radius 50 and 100 cross the row
        // about 40 and 95 pixels either side of the centre.
        for (int centre : {300 - 40, 300 + 40, 300 - 95, 300 + 95}) {
            bool crossed = false;
            for (int h = centre - 3; h <= centre + 3; ++h) crossed |= WindowPixel(Adjusted(), h, 170) == mark;
            EXPECT_TRUE(crossed) << "circle near h " << centre;
        }
        // h 280 at row 170 lies between the two circles.
        EXPECT_EQ(WindowPixel(Adjusted(), 280, 170), kGrey);
    }
}

struct GrowCase {
    const char* what;
    int dh, dv;
    Rect expected;
};

TEST_F(FrameWindowsTest, GrowKeepsTheFramesAspectRatioWithinItsLimits) {
    Build();
    // Each drag starts from the size the previous case left. From 640, a drag of -320 gives 320
    // with the height fixed by 4:3 at 240; -600 clamps to 40 x 30; +200 gives 240 x 180; +900
    // stops at the frame's 640 x 480.
    const GrowCase cases[] = {
        {"to 320 wide, the height dragged ignored", -320, -100, MakeRect(0, 0, 320, 240)},
        {"below the smallest width", -600, -10, MakeRect(0, 0, 40, 30)},
        {"back up by 200", 200, 0, MakeRect(0, 0, 240, 180)},
        {"beyond the frame's width", 900, 900, MakeRect(0, 0, 640, 480)},
        {"no change at full size", 50, 0, MakeRect(0, 0, 640, 480)},
    };
    for (const GrowCase& c : cases) {
        EXPECT_TRUE(Grow(Adjusted(), c.dh, c.dv)) << c.what;
        EXPECT_EQ(WindowSize(Adjusted()), c.expected) << c.what;
    }
    // The raw window starts at 160 wide, and 40 more gives 200 x 150.
    EXPECT_TRUE(Grow(group_->GetRawFrameWindow(), 40, 0));
    EXPECT_EQ(WindowSize(group_->GetRawFrameWindow()), MakeRect(0, 0, 200, 150));
    // Growing brings the window to the front.
    EXPECT_EQ(FrontWindow(), group_->GetRawFrameWindow());
}

TEST_F(FrameWindowsTest, GrowLeavesTheChannelsAndOtherWindowsAlone) {
    Build();
    // The channels window is handled (true) but its size is kept.
    EXPECT_TRUE(Grow(group_->GetChannelsWindow(), -50, -50));
    EXPECT_EQ(WindowSize(group_->GetChannelsWindow()), MakeRect(0, 0, 160, 360));
    const Rect focus = WindowSize(group_->GetFocusAidWindow());
    // The focus aid window is not handled by grow, and its size is unchanged.
    EXPECT_FALSE(Grow(group_->GetFocusAidWindow(), -50, -50));
    EXPECT_EQ(WindowSize(group_->GetFocusAidWindow()), focus);
    EXPECT_FALSE(group_->GrowOneWindow(dataWindow_->GetDataWindow(), Point{}));
}

TEST_F(FrameWindowsTest, ZoomGoesToTheFullFrameSize) {
    Build();
    EXPECT_TRUE(group_->ZoomOneWindow(group_->GetRawFrameWindow()));
    EXPECT_EQ(WindowSize(group_->GetRawFrameWindow()), MakeRect(0, 0, 640, 480));
    EXPECT_EQ(FrontWindow(), group_->GetRawFrameWindow());
    // The window is shrunk first so that the zoom has something to restore.
    SizeWindow(Adjusted(), 160, 120, true);
    EXPECT_TRUE(group_->ZoomOneWindow(Adjusted()));
    EXPECT_EQ(WindowSize(Adjusted()), MakeRect(0, 0, 640, 480));
    // A second zoom stays at full size.
    EXPECT_TRUE(group_->ZoomOneWindow(Adjusted()));
    EXPECT_EQ(WindowSize(Adjusted()), MakeRect(0, 0, 640, 480));
    // Zooming the channels window is accepted but leaves its fixed size.
    EXPECT_TRUE(group_->ZoomOneWindow(group_->GetChannelsWindow()));
    EXPECT_EQ(WindowSize(group_->GetChannelsWindow()), MakeRect(0, 0, 160, 360));
    EXPECT_FALSE(group_->ZoomOneWindow(group_->GetFocusAidWindow()));
}

}  // namespace
