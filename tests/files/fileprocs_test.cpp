// The file procedures: picture files written whole and never over another file,
// failures reported with nothing left behind, names mended, the next free name, the
// length-prefixed string helpers, the application's folder and choosing a folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FileProcs.h"
#include "platform/Events.h"
#include "platform/Windows.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FileNameForms.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempHome.h"
#include "tests/support/ToolboxFixture.h"

namespace fs = std::filesystem;

namespace {

// Picture bytes with a recognisable pattern (the file layer does not look inside).
Picture MakePicture(size_t size) {
    Picture pic;
    pic.data.resize(size);
    // Byte i is i * 7 + 1 kept to its low 8 bits, e.g. i = 37 gives 260, stored as 4, so a shifted
    // or cut copy shows.
    for (size_t i = 0; i < size; ++i) pic.data[i] = static_cast<uint8_t>(i * 7 + 1);
    return pic;
}

TEST(AutoPictToFileTest, TheFileIsTheZeroHeaderThenThePictureBlock) {
    TempFolder folder;
    Picture pic = MakePicture(1001);
    // P makes a length-prefixed name and In a folder spec; the saved name gets .pict, and the file
    // is 512 zero bytes followed by the picture data, 1513 bytes for 1001.
    const PictFileResult r = AutoPictToFile(&pic, P("Untitled-000").data(), In(folder.path()));
    ASSERT_EQ(r.status, PictFileStatus::kSaved) << r.systemError;
    EXPECT_TRUE(r.Saved());
    EXPECT_EQ(r.fileName, "Untitled-000.pict");
    const std::vector<uint8_t> bytes = ReadFileBytes(folder / "Untitled-000.pict");
    ASSERT_EQ(bytes.size(), 512u + 1001u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 512), std::vector<uint8_t>(512, 0));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 512, bytes.end()), pic.data);
    // The folder holds only the one file, so no temporary file is left beside it.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Untitled-000.pict"});
}

TEST(AutoPictToFileTest, AnExistingNameIsNeverTouched) {
    TempFolder folder;
    WriteFileText(folder / "Untitled-000.pict", "an earlier picture");
    fs::create_directory(folder / "Untitled-001.pict");
    fs::create_symlink(folder / "elsewhere", folder / "Untitled-002.pict");  // leads nowhere
    Picture pic = MakePicture(100);
    // A regular file, a directory and a link to a missing target each count as taken, so the name
    // is refused rather than the link being written through.
    for (const char* name : {"Untitled-000", "Untitled-001", "Untitled-002"}) {
        const PictFileResult r = AutoPictToFile(&pic, P(name).data(), In(folder.path()));
        EXPECT_EQ(r.status, PictFileStatus::kNameTaken) << name;
        EXPECT_FALSE(r.Saved());
    }
    const std::vector<uint8_t> kept = ReadFileBytes(folder / "Untitled-000.pict");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "an earlier picture");
    EXPECT_TRUE(fs::is_directory(folder / "Untitled-001.pict"));
    EXPECT_TRUE(fs::is_empty(folder / "Untitled-001.pict"));
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));  // the link was not followed
}

// A folder files cannot be created in: as root permissions do not stop anything, so
// the system's own folder /sys stands in.
std::string ReadOnlyFolder(const TempFolder& temp) {
    // Root bypasses permission bits, so for root a folder with write permission removed would not
    // fail.
    if (geteuid() == 0) return "/sys";
    const std::string locked = temp / "locked";
    fs::create_directory(locked);
    // The owner may list and enter the folder but not create anything in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    return locked;
}

TEST(AutoPictToFileTest, AReadOnlyFolderIsReportedAndNothingIsLeft) {
    TempFolder temp;
    const std::string folder = ReadOnlyFolder(temp);
    Picture pic = MakePicture(100);
    // The process id in the name, e.g. scopecam-test-4242, keeps the absence check to this run's
    // file.
    const std::string name = "scopecam-test-" + std::to_string(getpid());
    const PictFileResult r = AutoPictToFile(&pic, P(name).data(), In(folder));
    EXPECT_EQ(r.status, PictFileStatus::kFolderNotWritable);
    // A nonzero systemError means the system's own error comes back with the status.
    EXPECT_NE(r.systemError, 0);
    EXPECT_FALSE(fs::exists(folder + "/" + name + ".pict"));
    EXPECT_STREQ(DescribePictFileStatus(r.status), "the folder is read-only");
}

TEST(AutoPictToFileTest, AVanishedFolderIsReportedAndNotMadeAgain) {
    TempFolder temp;
    const std::string gone = temp / "night-1";
    fs::create_directory(gone);
    fs::remove(gone);
    WriteFileText(temp / "not-a-folder", "text");
    Picture pic = MakePicture(100);
    // A folder removed after it was created and a plain file standing in the folder's place both
    // give kFolderMissing.
    for (const std::string& folder : {gone, temp / "not-a-folder"}) {
        const PictFileResult r = AutoPictToFile(&pic, P("Untitled-000").data(), In(folder));
        EXPECT_EQ(r.status, PictFileStatus::kFolderMissing) << folder;
        EXPECT_STREQ(DescribePictFileStatus(r.status), "the folder is gone");
    }
    // Afterwards temp holds only the plain file: the removed folder was not made again.
    EXPECT_EQ(temp.Names(), std::vector<std::string>{"not-a-folder"});
}

// A write that runs out of room: in a child process whose files may not grow beyond
// 600 bytes, the picture of 2000 bytes fails half written.
TEST(AutoPictToFileTest, AFullDiskIsReportedAndThePartFileRemoved) {
    TempFolder folder;
    Picture pic = MakePicture(2000);
    // The status comes back from the child as an int and is turned back into PictFileStatus.
    const int status = RunWithFileSizeLimit(600, [&] {
        return static_cast<int>(AutoPictToFile(&pic, P("Untitled-000").data(), In(folder.path())).status);
    });
    EXPECT_EQ(static_cast<PictFileStatus>(status), PictFileStatus::kDiskFull);
    // An empty folder shows that the half-written file was removed.
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_STREQ(DescribePictFileStatus(PictFileStatus::kDiskFull), "the disk is full");
}

TEST(AutoPictToFileTest, NoPictureOrNoNameWritesNothing) {
    TempFolder folder;
    Picture open;  // opened but never closed: no bytes
    // A null picture and one with no bytes are both kNoPicture, and an empty name is kNoName; none
    // of the three writes anything.
    EXPECT_EQ(AutoPictToFile(nullptr, P("a").data(), In(folder.path())).status, PictFileStatus::kNoPicture);
    EXPECT_EQ(AutoPictToFile(&open, P("a").data(), In(folder.path())).status, PictFileStatus::kNoPicture);
    Picture pic = MakePicture(10);
    EXPECT_EQ(AutoPictToFile(&pic, P("").data(), In(folder.path())).status, PictFileStatus::kNoName);
    EXPECT_TRUE(folder.Names().empty());
}

TEST(AutoPictToFileTest, NamesAreMendedAndCutBeforeTheyReachTheDisk) {
    const std::string a62(62, 'a');
    struct Case {
        std::string name;
        std::string file;
    };
    // Slashes and control bytes become underscores, and so does a leading dot (../up-001 gives
    // _._up-001, the second dot kept); names are cut to 63 bytes before .pict, so 200 x's keep 63,
    // while 62 a's before a two-byte character keep just the 62 a's, since the character would end
    // at byte 64.
    const Case cases[] = {
        {"M31/M32-000", "M31_M32-000.pict"},
        {"../up-001", "_._up-001.pict"},
        {std::string("tab\there\nand\x7f" "del\x01-002"), "tab_here_and_del_-002.pict"},
        {std::string(200, 'x'), std::string(63, 'x') + ".pict"},
        {a62 + "\xC3\xA9" "-003", a62 + ".pict"},  // a two-byte character is not split
        {"Vénus-004", "Vénus-004.pict"},
        {"M\xC3\xB6\xC3\x9F" "bauer-\xE6\x98\x9F\xE9\x9B\xB2-005", "M\xC3\xB6\xC3\x9F" "bauer-\xE6\x98\x9F\xE9\x9B\xB2-005.pict"},
        {".hidden-006", "_hidden-006.pict"},  // a leading '.' would hide the file
        {std::string(20, '\xE6') + "-007", std::string(20, '\xE6') + "-007.pict"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so one case's file cannot make the next case's name taken.
        TempFolder folder;
        Picture pic = MakePicture(20);
        const PictFileResult r = AutoPictToFile(&pic, P(c.name).data(), In(folder.path()));
        EXPECT_EQ(r.status, PictFileStatus::kSaved) << c.file;
        EXPECT_EQ(r.fileName, c.file);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{c.file});
    }
}

TEST(AutoPictToNextFreeNameTest, ATakenNameGoesOnToTheNextNumber) {
    TempFolder folder;
    WriteFileText(folder / "Untitled-000.pict", "first");
    WriteFileText(folder / "Untitled-001.pict", "second");
    Picture pic = MakePicture(30);
    int count = 0;  // as after the numbering was reset
    // Each call writes Untitled- with count in three digits, then advances count; 000 and 001 are
    // taken, so the third call's 002 is saved and count ends at 3.
    auto nextName = [&](StringPtr name) {
        char text[32];
        std::snprintf(text, sizeof text, "Untitled-%03d", count++);
        CtoPascal(text, name);
    };
    const PictFileResult r = AutoPictToNextFreeName(&pic, In(folder.path()), nextName);
    EXPECT_EQ(r.status, PictFileStatus::kSaved);
    EXPECT_EQ(r.fileName, "Untitled-002.pict");
    EXPECT_EQ(count, 3);
    const std::vector<uint8_t> first = ReadFileBytes(folder / "Untitled-000.pict");
    EXPECT_EQ(std::string(first.begin(), first.end()), "first");
    EXPECT_EQ(ReadFileBytes(folder / "Untitled-002.pict").size(), 512u + 30u);
}

TEST(AutoPictToNextFreeNameTest, GivesUpAfterItsTriesAndStopsAtOtherFailures) {
    TempFolder folder;
    WriteFileText(folder / "Untitled-000.pict", "first");
    WriteFileText(folder / "Untitled-001.pict", "second");
    Picture pic = MakePicture(30);
    int count = 0;
    auto nextName = [&](StringPtr name) { CtoPascal(("Untitled-00" + std::to_string(count++)).c_str(), name); };
    // With a limit of 2 tries both names are taken, so it stops at kNameTaken after exactly two
    // calls and writes nothing new.
    EXPECT_EQ(AutoPictToNextFreeName(&pic, In(folder.path()), nextName, 2).status, PictFileStatus::kNameTaken);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(folder.Names().size(), 2u);

    count = 0;
    const PictFileResult gone = AutoPictToNextFreeName(&pic, In(folder / "gone"), nextName);
    EXPECT_EQ(gone.status, PictFileStatus::kFolderMissing);
    EXPECT_EQ(count, 1);  // only a taken name is worth another number
}

// Turns a length-prefixed string into a std::string for comparisons.
std::string S(const unsigned char* p) { return PascalToString(p); }

TEST(PascalStringTest, AppendCopyAndConvert) {
    Str255 dst;
    Str255 src;
    CtoPascal("Untitled", dst);
    // Byte 0 holds the length, 8 for Untitled.
    EXPECT_EQ(dst[0], 8);
    CtoPascal("", src);
    PascalAppend(dst, src);
    EXPECT_EQ(S(dst), "Untitled");
    CtoPascal("", dst);
    CtoPascal("-007", src);
    PascalAppend(dst, src);
    EXPECT_EQ(S(dst), "-007");
    PascalAppend(dst, dst);  // onto itself
    EXPECT_EQ(S(dst), "-007-007");

    // Nothing goes beyond 255 characters.
    CtoPascal(std::string(250, 'h').c_str(), dst);
    CtoPascal("-0123456789", src);
    // 250 + 11 would make 261 characters; appending stops at 255, so only -0123 of the suffix
    // fits.
    PascalAppend(dst, src);
    EXPECT_EQ(dst[0], 255);
    EXPECT_EQ(S(dst), std::string(250, 'h') + "-0123");
    // CtoPascal also stops at 255 when the C string is longer.
    CtoPascal(std::string(300, 'c').c_str(), dst);
    EXPECT_EQ(dst[0], 255);

    Str63 small;  // 64 bytes: the sanitizers catch a copy beyond them
    // The limit 63 cuts the 255 c's to fit the 64-byte Str63 with its length byte.
    PascalCopy(dst, small, 63);
    EXPECT_EQ(S(small), std::string(63, 'c'));
    CtoPascal("Untitled", src);
    // Without a limit the whole string is copied.
    PascalCopy(src, dst);
    EXPECT_EQ(S(dst), "Untitled");
}

TEST(PascalStringTest, CuttingNeverSplitsACharacter) {
    struct Case {
        std::string text;
        int max;
        std::string cut;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"abc", 10, "abc"},
        {"ab\xC3\xA9z", 3, "ab"},          // é is two bytes
        {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},
        {"a\xE2\x82\xAC", 3, "a"},         // € is three bytes
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        Str255 s;
        CtoPascal(c.text.c_str(), s);
        // CutPascal keeps at most max bytes and backs off to the start of a multi-byte character:
        // ab, then a two-byte character, then z, cut at 3 keeps ab and cut at 4 keeps all four
        // bytes; max 0 leaves an empty string.
        CutPascal(s, c.max);
        EXPECT_EQ(S(s), c.cut) << c.text << " " << c.max;
    }
}

TEST(FSSpecTest, NamesAreMendedCutAndCopiedWithTheFolder) {
    FSSpec a;
    a.folder = "/data/night";
    // The slash and the newline become underscores, and the name is cut to 63 bytes: 10 characters
    // plus 53 z's.
    SetFSSpecName(&a, P("Orion/M42\n" + std::string(80, 'z')).data());
    EXPECT_EQ(S(a.name), "Orion_M42_" + std::string(53, 'z'));
    FSSpec b;
    // Assignment copies both the folder and the name.
    b = a;
    EXPECT_EQ(b.folder, "/data/night");
    EXPECT_EQ(S(b.name), S(a.name));
}

TEST(GetAppFSSpecTest, IsTheFolderTheProgramStartedIn) {
    const fs::path startedIn = fs::current_path();  // no test here changes it for long
    FSSpec spec;
    ASSERT_EQ(GetAppFSSpec(&spec), noErr);
    EXPECT_EQ(spec.folder, startedIn.string());
    EXPECT_GT(spec.name[0], 0);
    TempFolder elsewhere;
    fs::current_path(elsewhere.path());
    FSSpec later;
    // After the working folder changes, GetAppFSSpec still reports the first one, so it does not
    // follow later changes of the working folder.
    GetAppFSSpec(&later);
    // The working folder is restored before the check, so a failed expectation cannot leave later
    // tests running elsewhere.
    fs::current_path(startedIn);
    EXPECT_EQ(later.folder, startedIn.string());
    // A null spec is refused with paramErr.
    EXPECT_EQ(GetAppFSSpec(nullptr), paramErr);
}

// host() queues key presses before ChooseFolder is called, and the chooser reads them in order.
class ChooseFolderTest : public ToolboxTest {};

TEST_F(ChooseFolderTest, AChosenFolderReplacesTheFolderAndNamesItself) {
    TempFolder temp;
    fs::create_directory(temp / "night-1");
    FSSpec spec = In(temp.path());
    bool chosenBefore = true;
    host().PushKeyDown(kDownArrowCharCode);           // the first sub-folder
    host().PushKeyDown(kDownArrowCharCode, cmdKey);   // into it
    host().PushKeyDown(kReturnCharCode);              // chosen
    // Choosing sets the folder to the sub-folder, the name to its last component and chosenBefore
    // to true; no window is left open afterwards.
    EXPECT_TRUE(ChooseFolder(spec, chosenBefore));
    EXPECT_TRUE(chosenBefore);
    EXPECT_EQ(spec.folder, temp / "night-1");
    EXPECT_EQ(S(spec.name), "night-1");
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(ChooseFolderTest, CancelLeavesThePreviousFolder) {
    TempFolder temp;
    fs::create_directory(temp / "night-1");
    FSSpec spec = In(temp.path());
    CtoPascal("Untitled-004", spec.name);
    host().PushKeyDown(kDownArrowCharCode);
    host().PushKeyDown(kDownArrowCharCode, cmdKey);
    // Escape cancels after entering the sub-folder: false is returned, and spec and chosenBefore
    // stay as they were.
    host().PushKeyDown(kEscapeCharCode);
    bool chosenBefore = false;
    EXPECT_FALSE(ChooseFolder(spec, chosenBefore));
    EXPECT_FALSE(chosenBefore);
    EXPECT_EQ(spec.folder, temp.path());
    EXPECT_EQ(S(spec.name), "Untitled-004");
}

// The chooser opens at the folder chosen before while it is there, else at home, never
// at the program's default folder; Return takes the folder it opened at.
TEST_F(ChooseFolderTest, OpensAtTheFolderChosenBeforeElseAtHome) {
    TempHome home;
    TempFolder temp;
    fs::create_directory(temp / "night-1");
    struct Case {
        std::string folder;
        bool chosenBefore;
        std::string opensAt;
    };
    const Case cases[] = {
        {temp / "night-1", true, temp / "night-1"},
        {temp / "night-1", false, home.path()},  // the program's default, never chosen
        {temp / "gone", true, home.path()},      // chosen, then removed
        {"", false, home.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + (c.chosenBefore ? " (chosen)" : ""));
        FSSpec spec = In(c.folder);
        bool chosenBefore = c.chosenBefore;
        // Return at once takes the folder the chooser opened at, so spec.folder shows where it
        // opened, and chosenBefore ends true in every case.
        host().PushKeyDown(kReturnCharCode);
        EXPECT_TRUE(ChooseFolder(spec, chosenBefore));
        EXPECT_EQ(spec.folder, c.opensAt);
        EXPECT_TRUE(chosenBefore);
    }
}

}  // namespace
