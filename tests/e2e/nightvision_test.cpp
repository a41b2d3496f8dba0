// Night vision at the telescope: off at the start of a first run, so that the frames
// keep their colours; View > Night Vision turns every pixel the program shows red
// (the frames by their luminance, the focus aid's frame and cutoff lines in the
// palette's reds, the overlays and a saved picture's notice too), while the frame
// buffers and the saved pictures keep their colours; the choice lasts to the next run.
// Whatever the choice, the windows the program draws on black (menu bar, data window,
// histograms) hold nothing but the night palette's reds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/HistogramsDialog.h"
#include "platform/Menus.h"
#include "platform/NightPalette.h"
#include "tests/support/Contrast.h"
#include "tests/support/FrameAccess.h"
#include "tests/support/PictParser.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ObservingFixture.h"

namespace {

constexpr int16_t kFileMenu = 129;
constexpr int16_t kPictureFolderItem = 7;
constexpr int16_t kSavePictureItem = 9;
constexpr int16_t kMiscMenu = 132;
constexpr int16_t kViewMenu = 133;
constexpr int16_t kNightVisionItem = 33;

// What a window's pixels hold.
struct Ink {
    int lit = 0;         // pixels not black
    int notRed = 0;      // pixels with green or blue
    int green = 0;       // pixels with green alone (the focus aid's cutoff lines)
    int brightest = 0;   // the largest red byte
};

Ink InkOf(WindowPtr w) {
    Ink ink;
    const PixMap& pm = w->pixMap;
    for (int v = 0; v < RectHeight(w->portRect); ++v) {
        const uint8_t* row = pm.baseAddr + static_cast<ptrdiff_t>(v) * pm.RowBytes();
        for (int h = 0; h < RectWidth(w->portRect); ++h) {
            const uint8_t* p = row + 4 * h;
            ink.lit += (p[1] | p[2] | p[3]) != 0;
            ink.notRed += (p[2] | p[3]) != 0;
            ink.green += p[1] == 0 && p[2] != 0 && p[3] == 0;
            ink.brightest = std::max<int>(ink.brightest, p[1]);
        }
    }
    return ink;
}

std::string TitleOf(WindowPtr w) {
    Str255 title;
    GetWTitle(w, title);
    return PascalToString(title);
}

class NightVisionSession : public ObservingTest {
protected:
    // Every window shown (View menu, Ctrl+1 .. Ctrl+6), a 64-pixel focus square on the
    // pattern (Misc > Focus Square, then a click), the long-exposure rectangle and the
    // target mark set, and frames run through them all.
    void ShowEverything() {
        for (char c : std::string("123456")) PressKey(static_cast<unsigned char>(c), cmdKey);
        ChooseMenuItem(kMiscMenu, 15);  // a 64-pixel square
        ChooseMenuItem(kMiscMenu, FrameWindowsGroup::kFocusSquareItem);
        ClickFrame(Point{240, 320});
        ChooseMenuItem(kMiscMenu, FrameWindowsGroup::kLongExposureRectItem);
        ClickFrame(Point{100, 100});
        ChooseMenuItem(kViewMenu, FrameWindowsGroup::kSetTargetMarkItem);
        ClickFrame(Point{300, 500});
        RunFor(0.5);
        group().DrawFocusAidWindowAxes();
        ASSERT_EQ(RectWidth(group().GetHistogramBoundsRect()), 63) << "a focus square the focus aid measures";
        ASSERT_NE(group().GetTarget().h, -1);
    }
    FrameWindowsGroup& group() { return *app().GetFrameWindowsGroup(); }
    bool NightVisionChecked() { return IsMenuItemChecked(GetMenuHandle(kViewMenu), kNightVisionItem); }
    std::vector<WindowPtr> VisibleWindows() {
        std::vector<WindowPtr> shown;
        for (WindowPtr w = FirstWindow(); w != nullptr; w = NextWindow(w))
            if (IsWindowVisible(w)) shown.push_back(w);
        return shown;
    }
    // The windows the program draws on black whatever the night vision.
    std::vector<WindowPtr> PaletteWindows() {
        std::vector<WindowPtr> windows = {app().GetDataWindow()->GetDataWindow(),
                                          GetDialogWindow(app().GetHistogramsDialog()->GetHistogramsDialog())};
        for (WindowPtr w : VisibleWindows())
            if (w->role == WindowRole::kMenuBar) windows.push_back(w);
        return windows;
    }
};

TEST_F(NightVisionSession, OffAtFirstTheFramesKeepTheirColoursAndThePaletteWindowsAreRed) {
    Start(TestPatternOptions());
    ShowEverything();
    EXPECT_FALSE(group().GetNightVision());
    EXPECT_FALSE(NightVisionChecked());
    // The colour bars, the focus aid's green cutoff lines and grey frame.
    EXPECT_GT(InkOf(group().GetLevelAdjustedFrameWindow()).notRed, 1000);
    EXPECT_GT(InkOf(group().GetRawFrameWindow()).notRed, 100);
    EXPECT_GT(InkOf(group().GetChannelsWindow()).notRed, 100);
    EXPECT_GT(InkOf(group().GetFocusAidWindow()).green, 50);
    const std::vector<WindowPtr> palette = PaletteWindows();
    ASSERT_EQ(palette.size(), 3u) << "data window, histograms, menu bar";
    for (WindowPtr w : palette) {
        ASSERT_TRUE(IsWindowVisible(w)) << TitleOf(w);
        const Ink ink = InkOf(w);
        EXPECT_GT(ink.lit, 100) << TitleOf(w);
        EXPECT_EQ(ink.notRed, 0) << TitleOf(w);
        EXPECT_LE(ink.brightest, night::kMaxLevel) << TitleOf(w);
        // Their labels stand out from the black.
        EXPECT_GE(RedContrastRatio(static_cast<uint8_t>(ink.brightest), 0), 2.5) << TitleOf(w);
    }
}

TEST_F(NightVisionSession, OnEveryPixelOnTheScreenIsRedAndTheFramesKeepTheirColours) {
    TempFolder pictures("scopecam-night-pictures");
    Start(TestPatternOptions());
    ShowEverything();
    ChooseMenuItem(kViewMenu, kNightVisionItem);
    EXPECT_TRUE(group().GetNightVision());
    EXPECT_TRUE(NightVisionChecked());
    RunFor(0.5);
    const std::vector<WindowPtr> shown = VisibleWindows();
    ASSERT_GE(shown.size(), 7u);
    for (WindowPtr w : shown) {
        const Ink ink = InkOf(w);
        EXPECT_GT(ink.lit, 20) << TitleOf(w) << " shows something";
        EXPECT_EQ(ink.notRed, 0) << TitleOf(w);
    }
    // The pattern's luminance: its white bar full red, its bars of other colours dimmer.
    const Ink adjusted = InkOf(group().GetLevelAdjustedFrameWindow());
    EXPECT_EQ(adjusted.brightest, 255);
    // The frames themselves keep their colours: pictures, movies and guiding see them.
    EXPECT_EQ(GetPixel(*app().GetRawFrame(), 280, 10), (Rgb{0, 255, 0}));  // the green bar

    // A saved picture: the raw frame window's notice is red too, the file in colour.
    ChooseMenuItem(kFileMenu, kPictureFolderItem, pictures.path());
    ChooseMenuItem(kFileMenu, kSavePictureItem);
    const Ink notice = InkOf(group().GetRawFrameWindow());
    EXPECT_GT(notice.lit, 100);
    EXPECT_EQ(notice.notRed, 0);
    std::vector<std::string> files;
    // The PICT (a FITS lies beside it by default).
    for (const auto& entry : std::filesystem::directory_iterator(pictures.path()))
        if (entry.path().extension() == ".pict") files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::vector<uint8_t> bytes = ReadFileBytes(files[0]);
    ASSERT_GT(bytes.size(), 512u);
    const ParsedPicture picture = ParsePicture(std::vector<uint8_t>(bytes.begin() + 512, bytes.end()));
    ASSERT_EQ(picture.error, "");
    ASSERT_EQ(picture.copies.size(), 1u);
    int greenBytes = 0;
    for (size_t i = 1; i < picture.copies[0].rgb.size(); i += 3) greenBytes += picture.copies[0].rgb[i] != 0;
    EXPECT_GT(greenBytes, 1000) << "the picture keeps the frame's colours";

    // Off again: the colours come back at once.
    ChooseMenuItem(kViewMenu, kNightVisionItem);
    EXPECT_FALSE(NightVisionChecked());
    EXPECT_GT(InkOf(group().GetLevelAdjustedFrameWindow()).notRed, 1000);
    RunFor(0.2);
    EXPECT_GT(InkOf(group().GetFocusAidWindow()).green, 50);
}

TEST_F(NightVisionSession, TheChoiceLastsToTheNextRun) {
    Start(TestPatternOptions());
    ChooseMenuItem(kViewMenu, kNightVisionItem);
    NextRun();
    Start(TestPatternOptions());
    EXPECT_TRUE(group().GetNightVision());
    EXPECT_TRUE(NightVisionChecked());
    RunFor(0.3);
    EXPECT_EQ(InkOf(group().GetLevelAdjustedFrameWindow()).notRed, 0);
    EXPECT_GT(InkOf(group().GetLevelAdjustedFrameWindow()).lit, 1000);
    ChooseMenuItem(kViewMenu, kNightVisionItem);
    NextRun();
    Start(TestPatternOptions());
    EXPECT_FALSE(group().GetNightVision());
    EXPECT_FALSE(NightVisionChecked());
}

}  // namespace
