// The folder chooser: the folders it lists and moves through, what it lets be chosen,
// and the dialog driven by keys and clicks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/EditText.h"
#include "platform/FolderBrowser.h"
#include "platform/FolderChooser.h"
#include "platform/NightPalette.h"
#include "platform/Toolbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "tests/support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// A folder tree in a temporary folder:
//   alpha/inner/  beta/  .hidden/  file.txt
class TempTree {
public:
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "chooser-test-XXXXXX").string();
        root_ = fs::canonical(::mkdtemp(pattern.data())).string();
        fs::create_directories(root_ + "/alpha/inner");
        fs::create_directories(root_ + "/beta");
        fs::create_directories(root_ + "/.hidden");
        std::ofstream(root_ + "/file.txt") << "not a folder\n";
    }
    ~TempTree() {
        std::error_code ignored;
        fs::permissions(root_ + "/locked", fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }
    const std::string& root() const { return root_; }
    std::string operator/(const std::string& sub) const { return root_ + "/" + sub; }

private:
    std::string root_;
};

TEST(FolderBrowserTest, ListsVisibleSubFoldersInOrder) {
    TempTree tree;
    FolderBrowser b(tree.root());
    EXPECT_EQ(b.Folder(), tree.root());
    EXPECT_EQ(b.SubFolders(), (std::vector<std::string>{"alpha", "beta"}));
}

TEST(FolderBrowserTest, GoesUpAndIntoFolders) {
    TempTree tree;
    FolderBrowser b(tree.root());
    EXPECT_TRUE(b.Enter("alpha"));
    EXPECT_EQ(b.Folder(), tree / "alpha");
    EXPECT_EQ(b.SubFolders(), std::vector<std::string>{"inner"});
    EXPECT_FALSE(b.Enter("beta"));  // not a sub-folder of alpha
    EXPECT_FALSE(b.Enter("../beta"));
    EXPECT_EQ(b.Folder(), tree / "alpha");
    EXPECT_TRUE(b.GoUp());
    EXPECT_EQ(b.Folder(), tree.root());
    FolderBrowser top("/");
    EXPECT_FALSE(top.GoUp());
    EXPECT_EQ(top.Folder(), "/");
}

// An existing folder is where the browser starts; anything else starts at home.
TEST(FolderBrowserTest, StartsAtAnExistingFolderElseAtHome) {
    TempTree tree;
    TempHome home;
    const std::pair<std::string, std::string> cases[] = {
        {tree / "alpha", tree / "alpha"},
        {tree.root() + "/alpha/", tree / "alpha"},
        {tree / "alpha/inner/..", tree / "alpha"},
        {"", home.path()},
        {tree / "missing", home.path()},
        {tree / "missing/deeper", home.path()},
        {tree / "file.txt", home.path()},
    };
    for (const auto& [start, expected] : cases) EXPECT_EQ(FolderBrowser(start).Folder(), expected) << start;
}

// With no home folder either, the browser starts at the top of the file system.
TEST(FolderBrowserTest, WithoutAHomeItStartsAtTheTop) {
    TempTree tree;
    TempHome home;
    setenv("HOME", (tree / "gone").c_str(), 1);
    EXPECT_EQ(FolderBrowser(tree / "missing").Folder(), "/");
}

// Sets the file-creation mask for a test and puts the old one back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }

private:
    mode_t saved_;
};

TEST(FolderBrowserTest, MakesANewFolderAndMovesIntoIt) {
    TempTree tree;
    ScopedUmask mask(022);
    FolderBrowser b(tree / "alpha");
    std::string message = "unchanged";
    // Blanks around the name are dropped; the name's UTF-8 characters are kept.
    EXPECT_EQ(b.MakeFolder("  M42 \xE2\x80\x93 Orion\t", &message), FolderBrowser::NewFolder::kMade);
    const std::string made = tree / "alpha/M42 \xE2\x80\x93 Orion";
    EXPECT_EQ(message, "");
    EXPECT_EQ(b.Folder(), made);
    EXPECT_TRUE(b.SubFolders().empty());
    struct stat st;
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_TRUE(b.GoUp());
    EXPECT_EQ(b.SubFolders(), (std::vector<std::string>{"M42 \xE2\x80\x93 Orion", "inner"}));
}

// The names of everything under root, at any depth, so that a case can show nothing
// was made anywhere.
std::vector<std::string> Everything(const std::string& root) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
        names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Names that cannot become a folder in the present folder, what each is told, and
// that the file system and the present folder stay as they were.
struct BadNewFolder {
    std::string folder;  // where the browser is ("" for the tree's root)
    std::string name;
    FolderBrowser::NewFolder result;
    const char* says;
};

std::vector<BadNewFolder> BadNewFolders(const TempTree& tree) {
    using R = FolderBrowser::NewFolder;
    std::vector<BadNewFolder> cases = {
        {"", "", R::kNoName, "Type a name"},
        {"", " \t ", R::kNoName, "Type a name"},
        {"", "a/b", R::kBadName, "cannot hold \"/\""},
        {"", "/", R::kBadName, "cannot hold \"/\""},
        {"", "two\nlines", R::kBadName, "control characters"},
        {"", ".", R::kBadName, "cannot begin with \".\""},
        {"", "..", R::kBadName, "cannot begin with \".\""},
        {"", ".secret", R::kBadName, "cannot begin with \".\""},
        {"", "alpha", R::kExists, "There is already something called alpha in "},
        {"", "file.txt", R::kExists, "There is already something called file.txt in "},
        {"", std::string(300, 'x'), R::kFailed, "No folder can be made in "},
        // procfs takes no new folders, even from root, whatever its permission bits say.
        {"/proc", "new", R::kFailed, "No folder can be made in /proc"},
        // sysfs takes no folders made by anyone: refused as not permitted.
        {"/sys", "new", R::kNotPermitted, "No folder can be made in /sys"},
    };
    if (::geteuid() != 0) cases.push_back({tree / "locked", "new", R::kNotPermitted, "No folder can be made in "});
    return cases;
}

TEST(FolderBrowserTest, ANameThatCannotBeMadeIsRefusedAndNothingChanges) {
    TempTree tree;
    fs::create_directory(tree / "locked");
    fs::permissions(tree / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<std::string> before = Everything(tree.root());
    for (const BadNewFolder& c : BadNewFolders(tree)) {
        const std::string start = c.folder.empty() ? tree.root() : c.folder;
        SCOPED_TRACE(start + " / \"" + c.name + "\"");
        FolderBrowser b(start);
        const std::vector<std::string> listed = b.SubFolders();
        std::string message;
        EXPECT_EQ(b.MakeFolder(c.name, &message), c.result);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(b.Folder(), start);
        EXPECT_EQ(b.SubFolders(), listed);
    }
    EXPECT_EQ(Everything(tree.root()), before);
    EXPECT_FALSE(fs::exists("/proc/new"));
    EXPECT_FALSE(fs::exists("/sys/new"));
}

TEST(FolderBrowserTest, ResolvesTypedPaths) {
    TempTree tree;
    FolderBrowser b(tree.root());
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/";
    const std::pair<std::string, std::string> cases[] = {
        {"", tree.root()},
        {"alpha", tree / "alpha"},
        {"  alpha  ", tree / "alpha"},
        {"./alpha/../beta", tree / "beta"},
        {"..", fs::path(tree.root()).parent_path().string()},
        {"/tmp/", "/tmp"},
        {"/", "/"},
        {"~", home},
        {"~/pictures", (fs::path(home) / "pictures").lexically_normal().string()},
    };
    for (const auto& [typed, expected] : cases) EXPECT_EQ(b.Resolve(typed), expected) << '"' << typed << '"';
}

TEST(FolderBrowserTest, OnlyExistingWritableFoldersAreChoosable) {
    TempTree tree;
    using V = FolderBrowser::Verdict;
    struct Case {
        std::string path;
        V verdict;
        const char* says;
    };
    std::vector<Case> cases = {
        {tree.root(), V::kChoosable, ""},
        {tree / "missing", V::kMissing, "There is no folder"},
        {tree / "file.txt", V::kNotAFolder, "is a file, not a folder"},
        // procfs takes no new files, even from root, whatever its permission bits say.
        {"/proc", V::kNotWritable, "cannot be written"},
    };
    if (::geteuid() != 0) {
        fs::create_directory(tree / "locked");
        fs::permissions(tree / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({tree / "locked", V::kNotWritable, "cannot be written"});
    }
    for (const Case& c : cases) {
        std::string message = "unchanged";
        EXPECT_EQ(FolderBrowser::Check(c.path, &message), c.verdict) << c.path;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        if (c.verdict != V::kChoosable) {
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
        }
    }
    // Trying to write leaves nothing behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tree.root())) ++entries;
    EXPECT_EQ(entries, ::geteuid() != 0 ? 5u : 4u);
}

TEST(FolderBrowserTest, GoToMovesOnlyToExistingFolders) {
    TempTree tree;
    FolderBrowser b(tree.root());
    std::string message;
    EXPECT_TRUE(b.GoTo("beta", &message));
    EXPECT_EQ(b.Folder(), tree / "beta");
    EXPECT_FALSE(b.GoTo(tree / "nowhere", &message));
    EXPECT_NE(message.find("There is no folder"), std::string::npos);
    EXPECT_FALSE(b.GoTo(tree / "file.txt", &message));
    EXPECT_EQ(b.Folder(), tree / "beta");
    // A folder that takes no files may still be looked into.
    EXPECT_TRUE(b.GoTo("/proc", &message));
    EXPECT_EQ(b.Folder(), "/proc");
}

// Notes the chooser's message each time it beeps, the moment the observer would hear
// it, and keeps the last picture of the dialog handed to the host.
class MessageWatchingHost : public HeadlessHost {
public:
    void PresentWindow(WindowPtr w) override {
        if (w->role != WindowRole::kDialog) return;
        origin = w->origin;
        width = RectWidth(w->portRect);
        height = RectHeight(w->portRect);
        rowBytes = w->pixMap.RowBytes();
        pixels.assign(w->pixMap.baseAddr, w->pixMap.baseAddr + static_cast<size_t>(rowBytes) * height);
    }
    Point origin{};
    int width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> pixels;

    BeepSound Beep() override {
        const BeepSound sound = HeadlessHost::Beep();
        DialogPtr dialog = GetDialogFromWindow(FrontWindow());
        ControlHandle item = nullptr;
        GetDialogItem(dialog, kFolderChooserMessage, nullptr, &item, nullptr);
        Str255 text;
        GetDialogItemText(item, text);
        messages.push_back(PascalToString(text));
        return sound;
    }
    std::vector<std::string> messages;
};

class FolderChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto host = std::make_unique<MessageWatchingHost>();
        host_ = host.get();
        InitToolbox(std::move(host), std::make_unique<VirtualClock>());
    }
    void TearDown() override { ShutdownToolbox(); }

    MessageWatchingHost& host() { return *host_; }
    void Type(const std::string& text) {
        for (char c : text) host().PushKeyDown(static_cast<unsigned char>(c));
    }
    void TypePath(const std::string& path) {
        host().PushKeyDown('a', cmdKey);  // select the whole field
        Type(path);
    }
    static Point Center(const Rect& r) {
        return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    }
    void Click(const Rect& r) { host().ScriptDrag(Center(r), Center(r), 1); }

    TempTree tree;

private:
    MessageWatchingHost* host_ = nullptr;
};

TEST_F(FolderChooserTest, CancelLeavesTheFolderAsItWas) {
    std::string folder = tree.root();
    // Even after moving somewhere else first.
    host().PushKeyDown(kDownArrowCharCode);
    host().PushKeyDown(kDownArrowCharCode, cmdKey);
    host().PushKeyDown(kEscapeCharCode);
    EXPECT_FALSE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree.root());
    EXPECT_EQ(host().PendingInput(), 0u);
    // No dialog is left behind.
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(FolderChooserTest, ReturnChoosesThePresentFolder) {
    std::string folder = tree / "beta";
    host().PushKeyDown(kReturnCharCode);
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "beta");
}

TEST_F(FolderChooserTest, KeysMoveUpAndIntoFolders) {
    struct Case {
        const char* start;
        std::vector<std::pair<unsigned char, uint16_t>> keys;
        const char* chosen;
    };
    const Case cases[] = {
        // Down selects alpha, Ctrl+Down opens it, Down selects inner.
        {"", {{kDownArrowCharCode, 0}, {kDownArrowCharCode, cmdKey}, {kDownArrowCharCode, 0}}, "alpha/inner"},
        // A selected folder is what Return chooses.
        {"", {{kDownArrowCharCode, 0}, {kDownArrowCharCode, 0}}, "beta"},
        {"", {{kDownArrowCharCode, 0}, {kDownArrowCharCode, 0}, {kUpArrowCharCode, 0}}, "alpha"},
        {"alpha/inner", {{kUpArrowCharCode, cmdKey}, {kUpArrowCharCode, cmdKey}}, ""},
    };
    for (const Case& c : cases) {
        std::string folder = tree.root() + (c.start[0] ? "/" : "") + c.start;
        SCOPED_TRACE(folder);
        for (const auto& [key, modifiers] : c.keys) host().PushKeyDown(key, modifiers);
        host().PushKeyDown(kReturnCharCode);
        EXPECT_TRUE(RunFolderChooser(folder));
        EXPECT_EQ(folder, tree.root() + (c.chosen[0] ? "/" : "") + c.chosen);
    }
}

TEST_F(FolderChooserTest, TypedPathsAreChosen) {
    const std::pair<std::string, std::string> cases[] = {
        {tree / "beta", tree / "beta"},
        {"alpha/inner", tree / "alpha/inner"},
        {tree.root() + "/alpha/inner/../", tree / "alpha"},
    };
    for (const auto& [typed, chosen] : cases) {
        std::string folder = tree.root();
        TypePath(typed);
        host().PushKeyDown(kReturnCharCode);
        EXPECT_TRUE(RunFolderChooser(folder)) << typed;
        EXPECT_EQ(folder, chosen) << typed;
    }
}

// A path longer than a length-prefixed string (255 bytes) is chosen whole, whether the
// chooser starts in it or the path is typed.
TEST_F(FolderChooserTest, FoldersWithPathsLongerThan255BytesAreChosen) {
    std::string deep = tree.root();
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    ASSERT_GT(deep.size(), 300u);
    std::string folder = deep;
    host().PushKeyDown(kReturnCharCode);
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, deep);

    folder = tree.root();
    TypePath(deep);
    host().PushKeyDown(kReturnCharCode);
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, deep);
}

TEST_F(FolderChooserTest, AFileOrAnUnwritableFolderIsRefusedWithAMessage) {
    std::string folder = tree.root();
    TypePath(tree / "file.txt");
    host().PushKeyDown(kReturnCharCode);
    TypePath("/proc");
    host().PushKeyDown(kReturnCharCode);
    TypePath(tree / "gone");
    host().PushKeyDown(kReturnCharCode);
    TypePath(tree / "alpha");
    host().PushKeyDown(kReturnCharCode);
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "alpha");
    ASSERT_EQ(host().messages.size(), 3u);
    EXPECT_NE(host().messages[0].find("is a file, not a folder"), std::string::npos) << host().messages[0];
    EXPECT_NE(host().messages[1].find("Files cannot be written in /proc"), std::string::npos) << host().messages[1];
    EXPECT_NE(host().messages[2].find("There is no folder"), std::string::npos) << host().messages[2];
}

TEST_F(FolderChooserTest, RefusalThenCancelKeepsTheFolder) {
    std::string folder = tree / "alpha";
    TypePath("/proc");
    host().PushKeyDown(kReturnCharCode);
    host().PushKeyDown(kEscapeCharCode);
    EXPECT_FALSE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "alpha");
    EXPECT_EQ(host().Beeps(), 1);
}

TEST_F(FolderChooserTest, TheMouseWorksTheButtonsAndTheList) {
    std::string folder = tree / "alpha";
    Click(FolderChooserItemBounds(kFolderChooserUp));  // to the root: alpha, beta
    Click(FolderChooserRowBounds(1));                 // double click on beta
    Click(FolderChooserRowBounds(1));
    Click(FolderChooserItemBounds(kFolderChooserChoose));
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "beta");

    // One click selects; Open goes into the selection; Cancel leaves everything.
    folder = tree.root();
    Click(FolderChooserRowBounds(0));
    Click(FolderChooserItemBounds(kFolderChooserOpen));
    Click(FolderChooserRowBounds(0));  // inner
    Click(FolderChooserItemBounds(kFolderChooserChoose));
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "alpha/inner");

    folder = tree.root();
    Click(FolderChooserRowBounds(1));
    Click(FolderChooserItemBounds(kFolderChooserCancel));
    EXPECT_FALSE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree.root());
}

TEST_F(FolderChooserTest, NewFolderMakesTheFolderAndShowsItReadyToBeChosen) {
    // The button, a typed name, Create; the chooser now shows the new folder, so Return
    // chooses it.
    std::string folder = tree / "beta";
    Click(FolderChooserItemBounds(kFolderChooserNewFolder));
    Type("M42");
    host().PushKeyDown(kReturnCharCode);
    host().PushKeyDown(kReturnCharCode);
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "beta/M42");
    EXPECT_TRUE(fs::is_directory(folder));

    // Ctrl+N asks too; the name offered is taken as it is. The new folder is opened:
    // going up from it lists it beside the others.
    folder = tree.root();
    host().PushKeyDown('n', cmdKey);
    host().PushKeyDown(kReturnCharCode);
    host().PushKeyDown(kUpArrowCharCode, cmdKey);
    host().PushKeyDown(kDownArrowCharCode);
    host().PushKeyDown(kDownArrowCharCode);
    host().PushKeyDown(kDownArrowCharCode);
    host().PushKeyDown(kReturnCharCode);
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "untitled folder");
    EXPECT_EQ(TempFolder::NamesIn(tree.root()),
              (std::vector<std::string>{".hidden", "alpha", "beta", "file.txt", "untitled folder"}));
    EXPECT_EQ(host().Beeps(), 0);
}

TEST_F(FolderChooserTest, CancellingTheNameMakesNothing) {
    const std::vector<std::string> before = Everything(tree.root());
    std::string folder = tree / "alpha";
    Click(FolderChooserItemBounds(kFolderChooserNewFolder));
    Type("M42");
    host().PushKeyDown(kEscapeCharCode);  // the name dialog
    host().PushKeyDown(kReturnCharCode);  // the chooser, still at alpha
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "alpha");
    EXPECT_EQ(Everything(tree.root()), before);
    EXPECT_EQ(host().Beeps(), 0);
    EXPECT_EQ(FrontWindow(), nullptr);
}

// Every refused name that can be typed: its message in the chooser with a beep, and
// nothing made.
TEST_F(FolderChooserTest, ARefusedNewFolderShowsItsMessageAndChangesNothing) {
    fs::create_directory(tree / "locked");
    fs::permissions(tree / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<std::string> before = Everything(tree.root());
    std::vector<BadNewFolder> typeable;
    for (const BadNewFolder& c : BadNewFolders(tree)) {
        const bool printable = std::all_of(c.name.begin(), c.name.end(),
                                           [](char ch) { return static_cast<unsigned char>(ch) >= 0x20; });
        if (printable && c.name.size() <= EditText::kMaxLength) typeable.push_back(c);
    }
    ASSERT_GE(typeable.size(), 8u);
    for (const BadNewFolder& c : typeable) {
        const std::string start = c.folder.empty() ? tree.root() : c.folder;
        SCOPED_TRACE(start + " / \"" + c.name + "\"");
        host().messages.clear();
        std::string folder = start;
        host().PushKeyDown('n', cmdKey);
        host().PushKeyDown(kBackspaceCharCode);  // the name offered goes
        Type(c.name);
        host().PushKeyDown(kReturnCharCode);
        host().PushKeyDown(kEscapeCharCode);
        EXPECT_FALSE(RunFolderChooser(folder));
        ASSERT_EQ(host().messages.size(), 1u);
        EXPECT_NE(host().messages[0].find(c.says), std::string::npos) << host().messages[0];
        EXPECT_EQ(folder, start);
    }
    EXPECT_EQ(Everything(tree.root()), before);
    EXPECT_FALSE(fs::exists("/proc/new"));
    EXPECT_FALSE(fs::exists("/sys/new"));
}

// The chooser's items lie inside the dialog and none covers another.
TEST_F(FolderChooserTest, NoItemOverlapsAnother) {
    std::string folder = tree.root();
    host().PushKeyDown(kEscapeCharCode);
    EXPECT_FALSE(RunFolderChooser(folder));
    const Rect dialog = MakeRect(host().origin.h, host().origin.v, host().origin.h + host().width,
                                 host().origin.v + host().height);
    std::vector<Rect> items;
    for (int16_t item = kFolderChooserChoose; item <= kFolderChooserNewFolder; ++item)
        items.push_back(FolderChooserItemBounds(item));
    for (size_t i = 0; i < items.size(); ++i) {
        Rect inside;
        ASSERT_FALSE(EmptyRect(&items[i])) << i + 1;
        EXPECT_TRUE(SectRect(&items[i], &dialog, &inside) && inside == items[i]) << i + 1;
        for (size_t j = i + 1; j < items.size(); ++j) {
            Rect common;
            EXPECT_FALSE(SectRect(&items[i], &items[j], &common)) << i + 1 << " and " << j + 1;
        }
    }
}

TEST_F(FolderChooserTest, ALongListScrollsWithTheSelection) {
    for (int i = 0; i < 40; ++i) fs::create_directories(tree / ("many/f" + std::to_string(100 + i)));
    std::string folder = tree / "many";
    // Thirty downs reach the thirtieth folder, far below the rows shown at first.
    for (int i = 0; i < 30; ++i) host().PushKeyDown(kDownArrowCharCode);
    host().PushKeyDown(kReturnCharCode);
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_EQ(folder, tree / "many/f129");
    // A press in the strip below the thumb shows the next page, so its first row is a
    // folder after the first page (the list shows twelve rows).
    folder = tree / "many";
    const Rect list = FolderChooserItemBounds(kFolderChooserList);
    Click(MakeRect(list.right - 8, list.bottom - 10, list.right - 7, list.bottom - 9));
    Click(FolderChooserRowBounds(0));
    host().PushKeyDown(kReturnCharCode);
    EXPECT_TRUE(RunFolderChooser(folder));
    EXPECT_GT(folder, tree / "many/f111");
}

TEST_F(FolderChooserTest, TheDialogIsDimRedOnBlack) {
    std::string folder = tree.root();
    host().PushKeyDown(kDownArrowCharCode);
    TypePath("/proc");
    host().PushKeyDown(kReturnCharCode);  // refused: the message shows
    host().PushKeyDown(kEscapeCharCode);
    EXPECT_FALSE(RunFolderChooser(folder));
    ASSERT_GT(host().width, 0);
    int lit = 0;
    for (int v = 0; v < host().height; ++v)
        for (int h = 0; h < host().width; ++h) {
            const uint8_t* p = host().pixels.data() + v * host().rowBytes + 4 * h;
            ASSERT_EQ(p[2] | p[3], 0) << h << "," << v;
            ASSERT_LE(p[1], night::kMaxLevel) << h << "," << v;
            lit += p[1] > 0;
        }
    EXPECT_GT(lit, 500);
    if (const char* dir = std::getenv("SCOPECAM_SNAPSHOT_DIR")) {
        GWorldPtr picture = nullptr;
        const Rect bounds = MakeRect(0, 0, host().width, host().height);
        ASSERT_EQ(NewGWorld(&picture, 32, &bounds, nullptr, nullptr, 0), noErr);
        for (int v = 0; v < host().height; ++v)
            std::memcpy(picture->pixMap.baseAddr + v * picture->pixMap.RowBytes(),
                        host().pixels.data() + v * host().rowBytes, 4 * static_cast<size_t>(host().width));
        EXPECT_TRUE(WritePortPNG(picture, std::string(dir) + "/folder-chooser.png"));
        DisposeGWorld(picture);
    }
}

}  // namespace
