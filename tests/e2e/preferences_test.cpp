// An observing session over two runs: the observer sets de-Bayering, its pattern and
// algorithm, the guiding options and the long-exposure point; the next run of the
// program starts with them and its menus show them checked.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <filesystem>

#include "display/HistogramsDialog.h"
#include "platform/Menus.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ObservingFixture.h"

namespace {

constexpr int16_t kFileMenu = 129;
constexpr int16_t kMovieFolderItem = 3;
constexpr int16_t kMovieNamesItem = 4;
constexpr int16_t kRecordMovieItem = 5;
constexpr int16_t kPictureFolderItem = 7;
constexpr int16_t kPictureNamesItem = 8;
constexpr int16_t kSavePictureItem = 9;
constexpr int16_t kBatchItem = 10;
constexpr int16_t kFocusSquare32Item = 14;
constexpr int16_t kFocusSquare128Item = 16;
constexpr int16_t kDebayerizeMenu = 131;
constexpr int16_t kMiscMenu = 132;
constexpr int16_t kRestoreLongExposureItem = 3;
constexpr int16_t kClearLongExposureItem = 4;

using Mark = std::tuple<int16_t, int16_t, bool>;

class PreferencesSession : public ObservingTest {
protected:
    void ExpectMarks(const std::vector<Mark>& marks) {
        for (const auto& [menu, item, checked] : marks)
            EXPECT_EQ(IsMenuItemChecked(GetMenuHandle(menu), item), checked) << "menu " << menu << " item " << item;
    }
    void Restart() {
        NextRun();
        Start(TestPatternOptions());
    }
};

TEST_F(PreferencesSession, TheObserversSettingsSurviveARestart) {
    Start(TestPatternOptions());
    RunFor(0.2);
    ChooseMenuItem(kDebayerizeMenu, 1);   // de-Bayer frames
    ChooseMenuItem(kDebayerizeMenu, 6);   // pattern 3
    ChooseMenuItem(kDebayerizeMenu, 8);   // nearest neighbour
    ChooseMenuItem(kMiscMenu, 8);         // declination guiding off
    ChooseMenuItem(kMiscMenu, 9);         // north-south reversed
    ChooseMenuItem(kMiscMenu, 10);        // east-west reversed
    // The long-exposure point: a command-click on the frame.
    ClickFrame(Point{123, 321}, cmdKey);
    const Rect placed = app().GetRawFrameProcessor()->GetAutoDetectLongExposureRect();
    ASSERT_NE(placed.left, -1);

    Restart();
    RawFrameProcessor& processor = *app().GetRawFrameProcessor();
    EXPECT_TRUE(processor.GetDebayerize());
    EXPECT_EQ(processor.GetBayerPattern(), 3);
    EXPECT_EQ(processor.GetDebayerAlg(), 0);
    AutoGuider& guider = *app().GetAutoGuider();
    EXPECT_TRUE(guider.GetDecDisabled());
    EXPECT_FALSE(guider.GetNorthIsUp());
    EXPECT_FALSE(guider.GetEastIsRight());
    ExpectMarks({{kDebayerizeMenu, 1, true},
                 {kDebayerizeMenu, 3, false},
                 {kDebayerizeMenu, 6, true},
                 {kDebayerizeMenu, 8, true},
                 {kDebayerizeMenu, 9, false},
                 {kMiscMenu, 8, true},
                 {kMiscMenu, 9, true},
                 {kMiscMenu, 10, true}});
    // The rectangle itself comes back on demand, at the same place.
    EXPECT_EQ(processor.GetAutoDetectLongExposureRect().left, -1);
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(kMiscMenu), kClearLongExposureItem));
    ChooseMenuItem(kMiscMenu, kRestoreLongExposureItem);
    EXPECT_EQ(processor.GetAutoDetectLongExposureRect(), placed);
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kMiscMenu), kClearLongExposureItem));

    // Everything set back, and the run after that starts as a fresh one would.
    ChooseMenuItem(kDebayerizeMenu, 1);
    ChooseMenuItem(kDebayerizeMenu, 3);
    ChooseMenuItem(kDebayerizeMenu, 9);
    ChooseMenuItem(kMiscMenu, 8);
    ChooseMenuItem(kMiscMenu, 9);
    ChooseMenuItem(kMiscMenu, 10);
    ChooseMenuItem(kMiscMenu, kClearLongExposureItem);
    Restart();
    ExpectMarks({{kDebayerizeMenu, 1, false},
                 {kDebayerizeMenu, 3, true},
                 {kDebayerizeMenu, 6, false},
                 {kDebayerizeMenu, 9, true},
                 {kMiscMenu, 8, false},
                 {kMiscMenu, 9, false},
                 {kMiscMenu, 10, false}});
    ChooseMenuItem(kMiscMenu, kRestoreLongExposureItem);
    EXPECT_EQ(Beeps(), 1) << "a cleared rectangle does not come back";
    EXPECT_EQ(app().GetRawFrameProcessor()->GetAutoDetectLongExposureRect().left, -1);
}

// The settings live in the preferences file under the configuration folder, written at
// the moment they change.
TEST_F(PreferencesSession, EachChangeIsWrittenAtOnce) {
    Start(TestPatternOptions());
    ChooseMenuItem(kMiscMenu, 9);
    const std::string text = ReadPrefsText();
    EXPECT_NE(text.find("flipNS"), std::string::npos) << text;
    EXPECT_EQ(text.find("debayerize"), std::string::npos) << text;
    ChooseMenuItem(kDebayerizeMenu, 1);
    EXPECT_NE(ReadPrefsText().find("debayerize"), std::string::npos);
}

// The folders, the file-name headers, the histograms' scale and the focus square's side
// come back at the next run; a kept folder that is gone is said once and left unchosen.
TEST_F(PreferencesSession, FoldersHeadersScaleAndFocusSquareSurviveARestart) {
    TempFolder movies("scopecam-movies é");
    TempFolder pictures("scopecam-pictures");
    Start(TestPatternOptions());
    ChooseMenuItem(kFileMenu, kMovieFolderItem, movies.path());
    ChooseMenuItem(kFileMenu, kMovieNamesItem, "Jupiter \"GRS\" = Ω");
    ChooseMenuItem(kFileMenu, kPictureFolderItem, pictures.path());
    ChooseMenuItem(kFileMenu, kPictureNamesItem, "  M42 ");
    ChooseMenuItem(kMiscMenu, kFocusSquare32Item);
    EventRecord press;
    press.what = mouseDown;
    app().GetHistogramsDialog()->HandleDialogEvent(press, HistogramsDialog::kLastScaleItem);
    ASSERT_EQ(app().GetHistogramsDialog()->GetHistogramScale(), 625.0);

    Restart();
    EXPECT_EQ(app().GetWebcamInterface()->GetMovieFolder().folder, movies.path());
    EXPECT_EQ(app().GetWebcamInterface()->GetMovieFileHeader(), "Jupiter \"GRS\" = Ω");
    FrameWindowsGroup& group = *app().GetFrameWindowsGroup();
    EXPECT_EQ(group.GetSavePictureLocation().folder, pictures.path());
    EXPECT_EQ(group.GetSavePictureFileHeaderText(), "  M42 ");
    EXPECT_EQ(group.GetPow2Dim(), 32);
    ExpectMarks({{kMiscMenu, kFocusSquare32Item, true}, {kMiscMenu, kFocusSquare128Item, false}});
    EXPECT_EQ(app().GetHistogramsDialog()->GetHistogramScale(), 625.0);
    for (int16_t item : {kRecordMovieItem, kSavePictureItem, kBatchItem})
        EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), item)) << "File item " << item;

    // The picture folder is gone by the next night: said, and not replaced.
    std::filesystem::remove_all(pictures.path());
    testing::internal::CaptureStderr();
    Restart();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("picture folder of the last run cannot be used"), std::string::npos) << said;
    EXPECT_EQ(said.find("movie folder"), std::string::npos) << said;
    EXPECT_NE(app().GetFrameWindowsGroup()->GetSavePictureLocation().folder, pictures.path());
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kSavePictureItem));
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kBatchItem));
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kRecordMovieItem));
    EXPECT_EQ(app().GetWebcamInterface()->GetMovieFolder().folder, movies.path());
}

}  // namespace
