// The preferences file: where it lives, what reads as a value and what does not,
// atomic saves that keep unknown keys, and saves that cannot happen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/PreferencesStore.h"
#include "tests/support/PreferencesFixture.h"

namespace fs = std::filesystem;

namespace {

using PreferencesStoreTest = PreferencesTest;

// Counts every place part occurs, not lines: the search resumes one byte after each find, so
// overlapping matches count too, e.g. "aaa" holds "aa" twice. A line with the phrase twice counts
// as two.
int CountLinesWith(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// What one file text gives for the key "a".
struct ReadCase {
    // Also becomes the test's name through the instantiation's name generator, so each must be
    // unique and made only of letters and digits.
    const char* name;
    std::string text;
    // The value GetInteger("a") must return; nullopt means the text must read as if the key were
    // absent.
    std::optional<int32_t> a;
};

// Found by argument-dependent lookup, so gtest prints a failing case by its name instead of
// dumping the struct, whose text may hold binary bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class PreferencesReadTest : public PreferencesTest, public ::testing::WithParamInterface<ReadCase> {};

// The text goes to disk byte for byte and is read back through the application store, so each case
// tests the parser on exactly the bytes shown.
TEST_P(PreferencesReadTest, ReadsWholeIntegerLinesOnly) {
    WritePrefsText(GetParam().text);
    EXPECT_EQ(ApplicationPreferences().GetInteger("a"), GetParam().a);
}

// The cases fix the rules: one optional sign then decimal digits, nothing after but blanks or a
// carriage return; the value must fit int32 exactly (2147483647 reads, 2147483648 does not); the
// key matches only whole and case-sensitively; a later line for the same key wins; a last line
// without its line end is dropped.
const ReadCase kReadCases[] = {
    {"Plain", "a = 5\n", 5},
    {"NoBlanks", "a=5\n", 5},
    {"ExtraBlanksAndTabs", " \t a   =\t -7  \n", -7},
    {"PlusSign", "a = +5\n", 5},
    {"LeadingZeros", "a = 007\n", 7},
    {"WindowsLineEnd", "a = 5\r\n", 5},
    {"Largest", "a = 2147483647\n", 2147483647},
    {"Smallest", "a = -2147483648\n", INT32_MIN},
    {"LastOfTwoWins", "a = 1\na = 2\n", 2},
    {"AmongOtherLines", "# saved\n\nb = 1\nnonsense\na = 3\nc = x\n", 3},
    {"AfterBinaryJunk", std::string("\0\xff\xfe\x01 = =\n", 9) + "a = 4\n", 4},
    {"ZeroFilledTail", std::string("a = 6\n") + std::string(64, '\0'), 6},
    {"EmptyFile", "", std::nullopt},
    {"CutShortLastLine", "a = 5", std::nullopt},
    {"CutShortAfterOtherLine", "b = 1\na = 12", std::nullopt},
    {"CutInsideKey", "b = 1\na", std::nullopt},
    {"EmptyValue", "a = \n", std::nullopt},
    {"NoEquals", "a 5\n", std::nullopt},
    {"CommentedOut", "# a = 5\n", std::nullopt},
    {"Word", "a = on\n", std::nullopt},
    {"TrailingText", "a = 5x\n", std::nullopt},
    {"TwoNumbers", "a = 5 6\n", std::nullopt},
    {"Fraction", "a = 5.0\n", std::nullopt},
    {"Exponent", "a = 1e3\n", std::nullopt},
    {"Hexadecimal", "a = 0x10\n", std::nullopt},
    {"SignOnly", "a = -\n", std::nullopt},
    {"SignThenBlank", "a = - 5\n", std::nullopt},
    {"TwoSigns", "a = +-5\n", std::nullopt},
    {"OnePastLargest", "a = 2147483648\n", std::nullopt},
    {"OnePastSmallest", "a = -2147483649\n", std::nullopt},
    {"Huge", "a = 99999999999999999999999999999999\n", std::nullopt},
    {"KeyOfOtherCase", "A = 5\n", std::nullopt},
    {"KeyWithPrefix", "aa = 5\n", std::nullopt},
};

// The lambda turns each case's name into the instance name, e.g.
// Texts/PreferencesReadTest.ReadsWholeIntegerLinesOnly/Plain.
INSTANTIATE_TEST_SUITE_P(Texts, PreferencesReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A missing file is the normal first run, so it must produce no report.
TEST_F(PreferencesStoreTest, MissingFileReadsAsAbsentSilently) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ApplicationPreferences().GetInteger("a"), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Reading must not create the preferences folder; only a save may.
    EXPECT_FALSE(fs::exists(PrefsPath().parent_path()));  // reading creates nothing
}

TEST_F(PreferencesStoreTest, UnreadableFileReadsAsAbsentAndIsReportedOnce) {
    // A folder at the file's own path makes opening or reading it fail while the path still
    // exists.
    fs::create_directories(PrefsPath());  // a folder where the file should be
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ApplicationPreferences().GetInteger("a"), std::nullopt);
    EXPECT_EQ(ApplicationPreferences().GetInteger("b"), std::nullopt);
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(PrefsPath().string()), std::string::npos) << report;
    // Two reads but one line: the failure is reported once per store, not on every lookup.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

// Tells whether anyone opened a FIFO from the other end: a thread waits in a blocking
// open of the end given until Release opens the FIFO both ways itself. Whoever opened
// the FIFO before that (and would otherwise have waited for ever) ended the wait early.
// The FIFO is held by a path descriptor, so that Release reaches it even after
// something else took its name.
class FifoOpenWatch {
public:
    // readers: watch for opens for reading (the thread opens for writing), else for
    // writing.
    FifoOpenWatch(const fs::path& fifo, bool readers) : held_(open(fifo.c_str(), O_PATH | O_CLOEXEC)) {
        // The thread opens the opposite end, which blocks until an open of the watched end comes;
        // if the store opens the FIFO that way, this open returns before released_ is set.
        thread_ = std::thread([this, readers] {
            int fd;
            do {
                // Reopening through /proc/self/fd reaches the inode held by held_, even if the
                // name was renamed over or removed. Interrupted opens are retried.
                fd = open(HeldPath().c_str(), (readers ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            // Written on the thread and read by Release only after join, which orders the two;
            // released_ is atomic because the main thread sets it while the thread may already be
            // running.
            openedEarly_ = !released_;
            if (fd >= 0) close(fd);
        });
    }
    // Release joins the thread first; destroying a std::thread that is still joinable would end
    // the program.
    ~FifoOpenWatch() {
        Release();
        if (held_ >= 0) close(held_);
    }

    // True when someone else opened the FIFO before this call.
    bool Release() {
        // After the first join the thread is no longer joinable, so later calls just return the
        // recorded result.
        if (thread_.joinable()) {
            // Set before the own open below, so the thread, woken by that open, records that
            // nobody else came first.
            released_ = true;
            // Opening both ends at once completes the thread's blocking open whichever end it
            // waits on; closing only after join keeps this end open until the thread's open has
            // returned.
            int fd = open(HeldPath().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // never waits
            thread_.join();
            if (fd >= 0) close(fd);
        }
        return openedEarly_;
    }

private:
    // The descriptor's entry under /proc/self/fd opens the held FIFO by its inode, not by its
    // current name.
    std::string HeldPath() const { return "/proc/self/fd/" + std::to_string(held_); }

    // Descriptor opened with O_PATH, which only pins the FIFO and never opens either end; -1 when
    // that open fails, and the destructor closes only a valid one.
    int held_;
    std::atomic<bool> released_{false};
    bool openedEarly_ = false;
    std::thread thread_;
};

// Something other than a regular file where the preferences file belongs.
struct NotAFile {
    const char* name;
    // Creates the entry at the preferences path; the test makes the parent folder first.
    void (*make)(const fs::path& prefs);
    fs::file_type type;
    // Relative to the preferences folder: for a link it names the FIFO the link points at, not the
    // link.
    const char* fifo;  // the FIFO made, in the preferences folder; null for none
};

void PrintTo(const NotAFile& c, std::ostream* out) { *out << c.name; }

class PreferencesNotAFileTest : public PreferencesTest, public ::testing::WithParamInterface<NotAFile> {};

// The program starts with its defaults and says so once; a save leaves the thing in
// the file's place as it is and keeps the values for the run. A FIFO is never opened,
// to read or to write: the open would wait for its other end.
TEST_P(PreferencesNotAFileTest, StartsWithDefaultsSaysSoOnceAndLeavesItInPlace) {
    // The make functions only create the final entry, so its folder must exist beforehand.
    fs::create_directories(PrefsPath().parent_path());
    GetParam().make(PrefsPath());
    // Yields null for kinds without a FIFO, so the checks on the watchers below are skipped for
    // them.
    auto watch = [&](bool readers) {
        return GetParam().fifo ? std::make_unique<FifoOpenWatch>(PrefsPath().parent_path() / GetParam().fifo, readers)
                               : nullptr;
    };
    PreferencesStore& store = ApplicationPreferences();
    // Started before the reads so that any read-open of the FIFO by the store would complete the
    // watcher's wait and be noticed.
    auto readers = watch(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store.GetInteger("a"), std::nullopt);
    EXPECT_EQ(store.GetInteger("b"), std::nullopt);
    std::string report = ::testing::internal::GetCapturedStderr();
    if (readers) {
        EXPECT_FALSE(readers->Release()) << "opened for reading";
    }
    // The report must be a single line that says the defaults are used and names the path.
    EXPECT_EQ(CountLinesWith(report, "starting with the defaults"), 1) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_NE(report.find(PrefsPath().string()), std::string::npos) << report;

    // Created only after the readers watcher was released: two live watchers would open opposite
    // ends and satisfy each other.
    auto writers = watch(false);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(store.SetInteger("a", 4));
    // Two saves, yet the check below expects one "cannot be saved" line.
    EXPECT_EQ(store.Synchronize(), PreferencesSave::kKeptInMemoryOnly);
    EXPECT_EQ(store.Synchronize(), PreferencesSave::kKeptInMemoryOnly);
    report = ::testing::internal::GetCapturedStderr();
    if (writers) {
        EXPECT_FALSE(writers->Release()) << "opened for writing";
    }
    EXPECT_EQ(CountLinesWith(report, "cannot be saved"), 1) << report;
    EXPECT_EQ(store.GetInteger("a"), 4);
    // symlink_status looks at the entry itself, so a link must still be a link and not have been
    // replaced by a regular file.
    EXPECT_EQ(fs::symlink_status(PrefsPath()).type(), GetParam().type);
    if (GetParam().fifo) {
        EXPECT_TRUE(fs::is_fifo(PrefsPath().parent_path() / GetParam().fifo));
    }
    // A save's temporary files start with a dot, so any dot entry left in the folder is debris of
    // a failed save.
    for (const auto& entry : fs::directory_iterator(PrefsPath().parent_path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
}

// Mode 0600 gives owner read and write, enough for both ends to be opened.
void MakeFifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, PreferencesNotAFileTest,
    ::testing::Values(NotAFile{"Folder", [](const fs::path& p) { fs::create_directories(p); }, fs::file_type::directory,
                               nullptr},
                      NotAFile{"Fifo", MakeFifo, fs::file_type::fifo, "preferences"},
                      NotAFile{"LinkToFifo",
                               [](const fs::path& p) {
                                   // The link target is the relative name "pipe", which resolves
                                   // in the link's own folder.
                                   MakeFifo(p.parent_path() / "pipe");
                                   fs::create_symlink("pipe", p);
                               },
                               fs::file_type::symlink, "pipe"}),
    [](const ::testing::TestParamInfo<NotAFile>& info) { return std::string(info.param.name); });

// Saves killed between the temporary file and its rename leave ".preferences.XXXXXX"
// files; the next start removes them and nothing else.
TEST_F(PreferencesStoreTest, StrayTemporaryFilesOfKilledSavesAreRemovedAtStart) {
    // A valid file gives the start something to read, which is when the stray files are cleaned.
    WritePrefsText("a = 3\n");
    const fs::path folder = PrefsPath().parent_path();
    // Strays are the base name, a dot, then exactly six letters or digits; the kept names differ
    // by suffix length, characters, missing dot, other base or a prefix, so only that exact
    // pattern is removed.
    const char* strays[] = {".preferences.Ab12Z9", ".preferences.ZZZZZZ", ".preferences.000000"};
    const char* kept[] = {".preferences.bak", ".preferences.ABCDEFG", ".preferences.ABCDE", "preferences.AB12CD",
                          ".other.AB12CD", ".preferences.AB-2CD", "x.preferences.AB12CD"};
    // Each temporary stream writes and closes at the end of its statement.
    for (const char* name : strays) std::ofstream(folder / name) << "half = 1\n";
    for (const char* name : kept) std::ofstream(folder / name) << "mine\n";
    fs::create_directory(folder / ".preferences.DIR123");  // only files of saves go

    // This first read of the store is the start that triggers the cleanup.
    EXPECT_EQ(ApplicationPreferences().GetInteger("a"), 3);
    for (const char* name : strays) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(fs::is_directory(folder / ".preferences.DIR123"));
}

// Through a symbolic link the saves' temporary files lie beside the file linked to.
TEST_F(PreferencesStoreTest, StrayTemporaryFilesBesideALinkedFileAreRemoved) {
    const fs::path elsewhere = Root() / "dotfiles" / "prefs";
    fs::create_directories(elsewhere.parent_path());
    std::ofstream(elsewhere) << "a = 1\n";
    // The temporary name follows the linked file's own name, "prefs", not the link's.
    std::ofstream(elsewhere.parent_path() / ".prefs.q1W2e3") << "half\n";
    fs::create_directories(PrefsPath().parent_path());
    fs::create_symlink(elsewhere, PrefsPath());

    EXPECT_EQ(ApplicationPreferences().GetInteger("a"), 1);
    EXPECT_FALSE(fs::exists(elsewhere.parent_path() / ".prefs.q1W2e3"));
}

// Each line is valid alone, so nullopt can come only from the size; the loop stops 1 to 6 bytes
// past the limit.
TEST_F(PreferencesStoreTest, OversizedFileReadsAsAbsent) {
    std::string text;
    while (text.size() <= PreferencesStore::kMaxFileBytes) text += "a = 5\n";
    WritePrefsText(text);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ApplicationPreferences().GetInteger("a"), std::nullopt);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(PreferencesStoreTest, SaveCreatesFoldersAndReadsBackInNewRun) {
    ASSERT_TRUE(ApplicationPreferences().SetInteger("speed", -12));
    ASSERT_TRUE(ApplicationPreferences().SetInteger("count", 2147483647));
    EXPECT_EQ(ApplicationPreferences().Synchronize(), PreferencesSave::kSaved);
    // The header comes first, then "count" before "speed", though they were set in the other
    // order.
    EXPECT_EQ(ReadPrefsText(), "# Preferences, one \"key = value\" a line.\ncount = 2147483647\nspeed = -12\n");
    // The folder the save creates gets owner-only permissions, 0700.
    EXPECT_EQ(fs::status(PrefsPath().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    StartNewRun();
    EXPECT_EQ(ApplicationPreferences().GetInteger("speed"), -12);
    EXPECT_EQ(ApplicationPreferences().GetInteger("count"), 2147483647);
}

TEST_F(PreferencesStoreTest, SaveKeepsUnknownKeysAndDropsBrokenLines) {
    // Mixes an old comment, a key whose value is not a number, a line with no key, one with no
    // "=", and a cut last line.
    WritePrefsText("# old comment\nfuture = 7\nnote = hello there\n= 3\nbroken line\nspeed = 1\ncut = 4");
    ASSERT_TRUE(ApplicationPreferences().SetInteger("speed", 2));
    ASSERT_EQ(ApplicationPreferences().Synchronize(), PreferencesSave::kSaved);
    // The old comment gives way to the standard header; lines with a key and value survive
    // whatever the value, the others are dropped.
    EXPECT_EQ(ReadPrefsText(),
              "# Preferences, one \"key = value\" a line.\nfuture = 7\nnote = hello there\nspeed = 2\n");
}

TEST_F(PreferencesStoreTest, SetRefusesKeysThatCannotBeReadBack) {
    PreferencesStore& store = ApplicationPreferences();
    // Each refused key would read back differently or not at all: empty, holding "=", looking like
    // a comment, with blanks at an end, or breaking the line.
    for (const char* key : {"", "a=b", "#a", " a", "a ", "a\nb", "a\rb"}) {
        EXPECT_FALSE(store.SetInteger(key, 1)) << '"' << key << '"';
    }
    // A blank inside the key is allowed, and the new run below reads it back.
    EXPECT_TRUE(store.SetInteger("a b", 1));
    ASSERT_EQ(store.Synchronize(), PreferencesSave::kSaved);
    StartNewRun();
    EXPECT_EQ(ApplicationPreferences().GetInteger("a b"), 1);
}

// Ways the folder or the file cannot be written, possible even for the superuser.
struct SaveFailure {
    const char* name;
    void (*arrange)(const fs::path& root, const fs::path& prefs);
};

class PreferencesSaveFailureTest : public PreferencesTest, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(PreferencesSaveFailureTest, ValueHoldsForTheRunAndFailureIsReportedOnce) {
    // Arranged before the store's first use, so the store meets the broken layout from the start.
    GetParam().arrange(Root(), PrefsPath());
    PreferencesStore& store = ApplicationPreferences();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(store.SetInteger("a", 1));
    EXPECT_EQ(store.Synchronize(), PreferencesSave::kKeptInMemoryOnly);
    ASSERT_TRUE(store.SetInteger("a", 2));
    EXPECT_EQ(store.Synchronize(), PreferencesSave::kKeptInMemoryOnly);
    std::string report = ::testing::internal::GetCapturedStderr();
    // Two failed saves, one report line naming the path.
    EXPECT_EQ(CountLinesWith(report, "cannot be saved"), 1) << report;
    EXPECT_NE(report.find(PrefsPath().string()), std::string::npos) << report;
    // The latest value set stays for the run even though nothing reached disk.
    EXPECT_EQ(store.GetInteger("a"), 2);

    // Nothing half written is left behind: no temporary file beside the target.
    if (fs::is_directory(PrefsPath().parent_path())) {
        for (const auto& entry : fs::directory_iterator(PrefsPath().parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".preferences."), std::string::npos)
                << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PreferencesSaveFailureTest,
    ::testing::Values(
        SaveFailure{"ConfigHomeIsAFile",
                    [](const fs::path& root, const fs::path&) {
                        // Replacing the root folder by a file makes every folder below it
                        // impossible to create.
                        fs::remove_all(root);
                        std::ofstream(root) << "not a folder\n";
                    }},
        SaveFailure{"ApplicationFolderIsAFile",
                    [](const fs::path&, const fs::path& prefs) { std::ofstream(prefs.parent_path()) << "x\n"; }},
        SaveFailure{"FileIsAFolder",
                    [](const fs::path&, const fs::path& prefs) {
                        // A folder with an entry in it stands where the file goes.
                        fs::create_directories(prefs / "inside");  // rename cannot replace it
                    }}),
    [](const ::testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

TEST_F(PreferencesStoreTest, ReadOnlyFolderKeepsValueInMemory) {
    // Permission bits do not stop the superuser, so the failure would not occur.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    fs::create_directories(PrefsPath().parent_path());
    WritePrefsText("a = 1\n");
    // Read and search only: the folder can be listed but no temporary file can be made in it.
    fs::permissions(PrefsPath().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(ApplicationPreferences().SetInteger("a", 3));
    EXPECT_EQ(ApplicationPreferences().Synchronize(), PreferencesSave::kKeptInMemoryOnly);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ApplicationPreferences().GetInteger("a"), 3);
    // Restored so the file can be checked and the fixture can remove the folder.
    fs::permissions(PrefsPath().parent_path(), fs::perms::owner_all);
    // The failed save changed nothing on disk.
    EXPECT_EQ(ReadPrefsText(), "a = 1\n");
}

TEST_F(PreferencesStoreTest, SaveThroughSymbolicLinkKeepsTheLink) {
    fs::path elsewhere = Root() / "dotfiles" / "prefs";
    fs::create_directories(elsewhere.parent_path());
    std::ofstream(elsewhere) << "a = 1\n";
    fs::create_directories(PrefsPath().parent_path());
    fs::create_symlink(elsewhere, PrefsPath());

    ASSERT_TRUE(ApplicationPreferences().SetInteger("b", 2));
    ASSERT_EQ(ApplicationPreferences().Synchronize(), PreferencesSave::kSaved);
    // The save replaced the linked file's contents, not the link.
    EXPECT_TRUE(fs::is_symlink(PrefsPath()));
    StartNewRun();
    // The old key of the linked file survives next to the new one.
    EXPECT_EQ(ApplicationPreferences().GetInteger("a"), 1);
    EXPECT_EQ(ApplicationPreferences().GetInteger("b"), 2);
}

TEST_F(PreferencesStoreTest, NoHomeFolderKeepsValuesInMemory) {
    // An empty path means no file: values live only in memory.
    PreferencesStore store("");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(store.SetInteger("a", 9));
    EXPECT_EQ(store.Synchronize(), PreferencesSave::kKeptInMemoryOnly);
    EXPECT_EQ(store.Synchronize(), PreferencesSave::kKeptInMemoryOnly);
    std::string report = ::testing::internal::GetCapturedStderr();
    // One line for both failed saves.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_EQ(store.GetInteger("a"), 9);
}

TEST_F(PreferencesStoreTest, FilePathFollowsTheEnvironment) {
    struct Case {
        const char* configHome;  // null: unset
        const char* home;
        const char* path;
    };
    // A trailing slash is dropped; an empty or relative XDG_CONFIG_HOME falls back to
    // HOME/.config.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/app/preferences"},
        {"/cfg/", "/home/u", "/cfg/app/preferences"},
        {"relative/cfg", "/home/u", "/home/u/.config/app/preferences"},  // not absolute: ignored
        {"", "/home/u", "/home/u/.config/app/preferences"},
        {nullptr, "/home/u", "/home/u/.config/app/preferences"},
    };
    for (const Case& c : cases) {
        // The last argument 1 overwrites any value left by the previous case.
        if (c.configHome)
            setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(PreferencesFilePath("app"), c.path) << (c.configHome ? c.configHome : "(unset)");
    }
}

TEST_F(PreferencesStoreTest, ApplicationStoreTakesItsFolderAtFirstUse) {
    EXPECT_EQ(ApplicationPreferences().FilePath(), PrefsPath().string());
    setenv("XDG_CONFIG_HOME", (Root() / "other").c_str(), 1);
    // The path is fixed at first use; later changes to the environment apply only after a reset.
    EXPECT_EQ(ApplicationPreferences().FilePath(), PrefsPath().string());  // kept for the run
    ResetApplicationPreferences();
    // The application's own folder is named "scopecam".
    EXPECT_EQ(ApplicationPreferences().FilePath(), (Root() / "other" / "scopecam" / "preferences").string());
}

// Reads the whole file as it is at this moment; nothing when there is none yet.
std::optional<std::string> SnapshotFile(const fs::path& path) {
    // One descriptor sees one file: a save that renames a new file into place leaves the opened
    // one whole.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    // Stops at end of file or on a read error.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Whether text is a complete save of round: the header, then every key k000..k099
// holding round, each on its own ended line.
bool IsCompleteSave(const std::string& text, int keys, int& round) {
    // Lines are parsed from the first line end on, after the header, which must begin with "#
    // Preferences".
    size_t start = text.find('\n');
    if (text.rfind("# Preferences", 0) != 0 || start == std::string::npos) return false;
    int lines = 0;
    round = -1;
    // Each line needs " = " and, after it, only a whole int, the same one on every line; it
    // becomes round.
    for (size_t end; (end = text.find('\n', start + 1)) != std::string::npos; start = end) {
        std::string line = text.substr(start + 1, end - start - 1);
        size_t equals = line.find(" = ");
        if (equals == std::string::npos) return false;
        int value = -1;
        std::string_view digits = std::string_view(line).substr(equals + 3);
        auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || ptr != digits.data() + digits.size()) return false;
        if (round >= 0 && value != round) return false;
        round = value;
        ++lines;
    }
    // The count must match and the last line end must be the file's last byte. E.g. "# P\nk000 =
    // 3\n" with keys 1: one line, value 3, start ends at size - 1, so true with round 3.
    return lines == keys && start + 1 == text.size();
}

TEST_F(PreferencesStoreTest, ReaderNeverSeesHalfWrittenFile) {
    constexpr int kKeys = 100;
    constexpr int kRounds = 100;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        // A separate store on the same path, so the writer never shares state with the reading
        // thread.
        PreferencesStore store(PrefsPath().string());
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < kKeys; ++k) {
                char key[8];
                std::snprintf(key, sizeof key, "k%03d", k);
                store.SetInteger(key, round);
            }
            // Each round rewrites every key, so a save mixing two rounds would show unequal
            // values.
            store.Synchronize();
        }
        writing = false;
    });

    int snapshots = 0, lastRound = -1;
    bool allComplete = true;
    while (writing) {
        std::optional<std::string> text = SnapshotFile(PrefsPath());
        // Until the first save there is no file; the loop just tries again.
        if (!text) continue;  // before the first save
        int round = -1;
        if (!IsCompleteSave(*text, kKeys, round)) {
            allComplete = false;
            ADD_FAILURE() << "partial file of " << text->size() << " bytes";
            break;
        }
        // Rounds seen must never go backward.
        EXPECT_GE(round, lastRound);
        lastRound = round;
        ++snapshots;
    }
    writer.join();
    EXPECT_TRUE(allComplete);
    EXPECT_GT(snapshots, 0);
    int round = -1;
    // After the writer stops, the file holds the last round complete.
    EXPECT_TRUE(IsCompleteSave(SnapshotFile(PrefsPath()).value_or(""), kKeys, round));
    EXPECT_EQ(round, kRounds - 1);
}

}  // namespace

namespace {

// Texts (folders, names) come back from the file byte for byte, whatever they hold.
TEST_F(PreferencesStoreTest, TextsSurviveTheFileUnchanged) {
    // Covers empty text, quotes and backslashes, line breaks and control bytes, non-ASCII text and
    // an embedded NUL, which needs the length constructor.
    const std::vector<std::string> texts = {
        "",
        "/home/observer/Pictures",
        "  blanks at both ends  ",
        "quotes \" and \\ backslashes \\\"",
        "a = b # not a comment",
        "line\nbreak\tand tab\x01\x7f",
        "Mößbauer-星雲",
        std::string("nul\0inside", 10),
    };
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(ApplicationPreferences().SetString("text" + std::to_string(i), texts[i])) << i;
    ApplicationPreferences().SetInteger("number", 7);
    ASSERT_EQ(ApplicationPreferences().Synchronize(), PreferencesSave::kSaved);
    // Dropping the store forces the values to be read back from the file.
    ResetApplicationPreferences();
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ApplicationPreferences().GetString("text" + std::to_string(i)), texts[i]) << i;
    EXPECT_EQ(ApplicationPreferences().GetInteger("number"), 7);
    // A value saved as an integer is not returned as text.
    EXPECT_EQ(ApplicationPreferences().GetString("number"), std::nullopt) << "a number is not a text";
    // One line per value: no text breaks the file's lines.
    const std::string file = "\n" + ReadPrefsText();
    size_t textLines = 0;
    for (size_t at = file.find("\ntext"); at != std::string::npos; at = file.find("\ntext", at + 1)) ++textLines;
    EXPECT_EQ(textLines, texts.size()) << file;
}

// Values written by hand that are not whole quoted texts read as absent.
TEST_F(PreferencesStoreTest, DamagedTextsReadAsAbsent) {
    // Unquoted, unclosed, an unknown escape, a cut escape and an unescaped inner quote are each
    // refused; only f is a whole quoted text.
    WritePrefsText("a = unquoted\nb = \"open\nc = \"bad \\q escape\"\nd = \"cut \\x4\"\ne = \"in\"side\"\nf = \"fine\"\n");
    for (const char* key : {"a", "b", "c", "d", "e"}) EXPECT_EQ(ApplicationPreferences().GetString(key), std::nullopt) << key;
    EXPECT_EQ(ApplicationPreferences().GetString("f"), "fine");
}

}  // namespace
