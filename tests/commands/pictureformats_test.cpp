// The picture formats and folders chosen from the File menu or given on the command
// line: the check mark among the three formats, what a save then writes, what the next
// run keeps, the folder options enabling their save items as a choice in the menu does,
// and the telescope and observer of the file-names dialog in a movie's header.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ProgramOptions.h"
#include "platform/Menus.h"
#include "tests/support/ObservingFixture.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int16_t kFileMenu = 129;
constexpr int16_t kMovieFileNamesItem = 4;
constexpr int16_t kRecordMovieItem = 5;
constexpr int16_t kSavePictureItem = 9;
constexpr int16_t kBatchItem = 10;
constexpr int16_t kPictItem = 15;
constexpr int16_t kFitsItem = 16;
constexpr int16_t kBothItem = 17;

bool Parse(std::vector<const char*> args, ProgramOptions& options, std::string& error) {
    args.insert(args.begin(), "scopecam");
    return ParseProgramOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(PictureOptions, TheFormatIsPictFitsOrBothAndTheFolderAnyPath) {
    const std::pair<const char*, PictureFormat> good[] = {
        {"pict", PictureFormat::kPict}, {"fits", PictureFormat::kFits}, {"both", PictureFormat::kBoth}};
    for (const auto& [value, format] : good) {
        ProgramOptions options;
        std::string error;
        ASSERT_TRUE(Parse({"--picture-format", value, "--picture-folder", "/tmp/night"}, options, error)) << error;
        ASSERT_TRUE(options.pictureFormat.has_value());
        EXPECT_EQ(*options.pictureFormat, format);
        EXPECT_EQ(options.pictureFolder, "/tmp/night");
    }
    for (const char* bad : {"FITS", "png", ""}) {
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(Parse({"--picture-format", bad}, options, error)) << bad;
        EXPECT_NE(error.find("pict, fits or both"), std::string::npos) << error;
    }
    ProgramOptions none;
    std::string error;
    ASSERT_TRUE(Parse({}, none, error));
    EXPECT_FALSE(none.pictureFormat.has_value());
    EXPECT_FALSE(Parse({"--picture-folder"}, none, error));
    EXPECT_NE(ProgramUsage().find("--picture-format"), std::string::npos);
}

class PictureFormatsTest : public ObservingTest {
protected:
    bool Checked(int16_t item) { return IsMenuItemChecked(GetMenuHandle(kFileMenu), item); }
    bool Enabled(int16_t item) { return IsMenuItemEnabled(GetMenuHandle(kFileMenu), item); }
    // Which of the three format items carry the mark.
    std::vector<int16_t> CheckedFormats() {
        std::vector<int16_t> items;
        for (int16_t item : {kPictItem, kFitsItem, kBothItem})
            if (Checked(item)) items.push_back(item);
        return items;
    }
};

TEST_F(PictureFormatsTest, TheMenuChoosesTheFormatsASaveWritesAndTheNextRunKeepsThem) {
    TempFolder folder("scopecam-formats");
    ProgramOptions options = TestPatternOptions();
    options.pictureFolder = folder.path();
    Start(options);
    EXPECT_EQ(CheckedFormats(), std::vector<int16_t>{kBothItem}) << "both, unless chosen otherwise";

    struct Step {
        int16_t item;
        std::vector<std::string> written;
    };
    const Step steps[] = {
        {kPictItem, {"Untitled-000.pict"}},
        {kFitsItem, {"Untitled-001.fits"}},
        {kBothItem, {"Untitled-002.fits", "Untitled-002.pict"}},
        {kFitsItem, {"Untitled-003.fits"}},
    };
    std::vector<std::string> before = folder.Names();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item);
        ChooseMenuItem(kFileMenu, step.item);
        EXPECT_EQ(CheckedFormats(), std::vector<int16_t>{step.item});
        ChooseMenuItem(kFileMenu, kSavePictureItem);
        std::vector<std::string> added;
        for (const std::string& name : folder.Names())
            if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
        EXPECT_EQ(added, step.written);
        before = folder.Names();
    }
    EXPECT_NE(ReadPrefsText().find("pictureFormat = 1"), std::string::npos) << ReadPrefsText();

    // The next run starts with the format chosen last; its picture folder is unchosen
    // (the option was for that run only, and the menu never chose one).
    NextRun();
    Start(TestPatternOptions());
    EXPECT_EQ(CheckedFormats(), std::vector<int16_t>{kFitsItem});
    EXPECT_FALSE(Enabled(kSavePictureItem));
    EXPECT_EQ(ReadPrefsText().find("pictureFolder"), std::string::npos) << ReadPrefsText();
}

// The folder options count as chosen folders: their save items are enabled from the
// start; the format option sets the mark for this run without being kept.
TEST_F(PictureFormatsTest, TheFolderAndFormatOptionsActAsIfChosenInTheMenus) {
    TempFolder pictures("scopecam-pictures"), movies("scopecam-movies");
    ProgramOptions options = TestPatternOptions();
    options.pictureFolder = pictures.path();
    options.movieFolder = movies.path();
    options.pictureFormat = PictureFormat::kPict;
    Start(options);
    EXPECT_TRUE(Enabled(kRecordMovieItem));
    EXPECT_TRUE(Enabled(kSavePictureItem));
    EXPECT_TRUE(Enabled(kBatchItem));
    EXPECT_EQ(CheckedFormats(), std::vector<int16_t>{kPictItem});
    EXPECT_EQ(app().GetFrameWindowsGroup()->GetSavePictureLocation().folder, pictures.path());
    EXPECT_EQ(app().GetWebcamInterface()->GetMovieFolder().folder, movies.path());
    ChooseMenuItem(kFileMenu, kSavePictureItem);
    EXPECT_EQ(pictures.Names(), std::vector<std::string>{"Untitled-000.pict"});
    EXPECT_EQ(ReadPrefsText().find("pictureFormat"), std::string::npos) << "the option is not kept";
}

// A folder given that cannot take files is said, and its items stay disabled: the
// program never takes another folder for it.
TEST_F(PictureFormatsTest, AGivenFolderThatCannotBeUsedIsSaidAndLeftUnchosen) {
    TempFolder temp("scopecam-given");
    ProgramOptions options = TestPatternOptions();
    options.pictureFolder = temp / "gone";
    options.movieFolder = temp / "gone-too";
    testing::internal::CaptureStderr();
    Start(options);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("The picture folder given cannot be used"), std::string::npos) << said;
    EXPECT_NE(said.find("The movie folder given cannot be used"), std::string::npos) << said;
    EXPECT_FALSE(Enabled(kRecordMovieItem));
    EXPECT_FALSE(Enabled(kSavePictureItem));
    EXPECT_FALSE(Enabled(kBatchItem));
    EXPECT_NE(app().GetFrameWindowsGroup()->GetSavePictureLocation().folder, temp / "gone");
}

// The movie's header names the telescope and observer typed in the file-names dialog,
// and the camera as its instrument (no longer the program's name as the telescope).
TEST_F(PictureFormatsTest, AMoviesHeaderNamesTheTelescopeAndObserverOfTheDialog) {
    TempFolder movies("scopecam-movies");
    ProgramOptions options = SkyOptions();
    options.movieFolder = movies.path();
    Start(options);
    RunFor(0.2);
    ChooseMenuItemAnswering(kFileMenu, kMovieFileNamesItem, [&] {
        host().PushKeyDown(kTabCharCode);
        for (char c : std::string("Dob 200/1200")) host().PushKeyDown(static_cast<unsigned char>(c));
        host().PushKeyDown(kTabCharCode);
        for (char c : std::string("Night Owl")) host().PushKeyDown(static_cast<unsigned char>(c));
        host().PushKeyDown(kReturnCharCode);
    });
    ChooseMenuItem(kFileMenu, kRecordMovieItem);
    ASSERT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    RunFor(0.3);
    PressKey(' ');
    ASSERT_FALSE(app().GetWebcamInterface()->GetRecordingMovie());
    const std::vector<uint8_t> bytes = ReadFileBytes(movies / "Untitled-000.ser");
    ASSERT_GT(bytes.size(), 178u);
    auto field = [&](size_t at) {
        const std::string text(reinterpret_cast<const char*>(&bytes[at]), 40);
        return text.substr(0, text.find('\0'));
    };
    EXPECT_EQ(field(42), "Night Owl");
    EXPECT_EQ(field(82), "simulated sky");
    EXPECT_EQ(field(122), "Dob 200/1200");
}

}  // namespace
