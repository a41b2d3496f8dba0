// The program's preferences over the preferences file: the keys, what each read gives
// for what is stored, and writes that last into the next run.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "app/PrefFile.h"
#include "tests/support/PreferencesFixture.h"

namespace {

using PrefFileTest = PreferencesTest;

// What every read gives for one stored file. A flag or choice of nullopt is not found
// (its argument must stay as it was); the rectangle reports its found flag and both
// halves.
struct Expected {
    // Each flag or choice is an optional: nullopt means the read must report not found and leave
    // its argument alone, and a value means the read must report found and give exactly that
    // value.
    std::optional<int> debayerize, bayerColor, debayerAlg, flipNS, flipEW, disableDec;
    bool rectFound = false;
    // The halves start at -2 because every case with nothing stored expects the reader to write -2
    // into each half, not keep the caller's 1234 and 5678.
    int rectH = -2, rectV = -2;

    // A pointer to member lets one helper set any of the six optionals, and returning *this lets a
    // case chain them, as in E().With(&E::flipNS, 1).With(&E::flipEW, 1).
    Expected& With(std::optional<int> Expected::*key, int value) {
        this->*key = value;
        return *this;
    }
    // Found follows the horizontal half only. "RectangleWithoutVertical" is found with 10 and -2,
    // while "RectangleWithoutHorizontal" is not found yet still gives -2 and 5.
    Expected& Centre(bool found, int h, int v) {
        rectFound = found;
        rectH = h;
        rectV = v;
        return *this;
    }
};

using E = Expected;

struct StoredCase {
    const char* name;
    std::optional<std::string> fileText;  // nullopt: no file at all
    Expected expected;
};

// gtest calls this to print a failing parameter, so a failure shows the case name instead of the
// struct's raw bytes.
void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class PrefFileReadTest : public PreferencesTest, public ::testing::WithParamInterface<StoredCase> {};

// Reads one flag with an argument that starts as the opposite of what is expected, so
// that an unchanged argument and a changed one can be told apart.
template <typename Read>
void ExpectFlag(const char* key, std::optional<int> expected, Read read) {
    // Expected on (1) starts the flag false. Expected off (0) or not found (nullopt) gives
    // value_or(0) == 0, so the flag starts true, and a read that is not found must leave it true.
    bool flag = !(expected.value_or(0) != 0);
    const bool before = flag;
    // The read's return value must equal has_value(), so found and not found are checked apart
    // from the flag itself.
    EXPECT_EQ(read(flag), expected.has_value()) << key;
    if (expected)
        EXPECT_EQ(flag, *expected != 0) << key;
    else
        EXPECT_EQ(flag, before) << key << " changed although not found";
}

TEST_P(PrefFileReadTest, ReadsWhatIsStored) {
    const StoredCase& c = GetParam();
    // An empty string still writes a file, which is what separates "EmptyFile" from
    // "NothingStored".
    if (c.fileText) WritePrefsText(*c.fileText);
    const Expected& e = c.expected;
    PrefFile prefs;

    ExpectFlag("debayerize", e.debayerize, [&](bool& f) { return prefs.ReadDeBayerize(f); });
    ExpectFlag("flipNS", e.flipNS, [&](bool& f) { return prefs.ReadFlipNS(f); });
    ExpectFlag("flipEW", e.flipEW, [&](bool& f) { return prefs.ReadFlipEW(f); });
    ExpectFlag("disableDec", e.disableDec, [&](bool& f) { return prefs.ReadDisableDecGuiding(f); });

    // The argument starts at 77, the same fallback value_or uses below, so a read that reports not
    // found must leave it at 77.
    BayerColor pattern = static_cast<BayerColor>(77);
    EXPECT_EQ(prefs.ReadBayerPattern(pattern), e.bayerColor.has_value());
    EXPECT_EQ(pattern, e.bayerColor.value_or(77));

    DebayerAlg algorithm = static_cast<DebayerAlg>(77);
    EXPECT_EQ(prefs.ReadDebayerAlg(algorithm), e.debayerAlg.has_value());
    EXPECT_EQ(algorithm, e.debayerAlg.value_or(77));

    // None of the expectations keeps 1234 or 5678, so each case checks that the read overwrites
    // both halves.
    int h = 1234, v = 5678;
    EXPECT_EQ(prefs.ReadAutoDetectLongExposureRect(h, v), e.rectFound);
    EXPECT_EQ(h, e.rectH);
    EXPECT_EQ(v, e.rectV);
}

// Any non-zero integer is on. bayerColor takes 0 to 3 and debayerAlg 0 to 2. Anything that is not
// a whole in-range integer on a well-formed line reads as not found, and later good lines still
// count.
const StoredCase kStoredCases[] = {
    {"NothingStored", std::nullopt, E()},
    {"EmptyFile", "", E()},
    {"DebayerizeFiveIsOn", "debayerize = 5\n", E().With(&E::debayerize, 1)},
    {"DebayerizeZeroIsOff", "debayerize = 0\n", E().With(&E::debayerize, 0)},
    {"DebayerizeMinusOneIsOn", "debayerize = -1\n", E().With(&E::debayerize, 1)},
    {"MinusTwoIsAbsentEverywhere",
     "debayerize = -2\nbayerColor = -2\ndebayerAlg = -2\nlongExposureRectH = -2\nlongExposureRectV = -2\n"
     "flipNS = -2\nflipEW = -2\ndisableDec = -2\n",
     E()},
    {"EveryKey",
     "debayerize = 1\nbayerColor = 3\ndebayerAlg = 0\nlongExposureRectH = 320\nlongExposureRectV = 240\n"
     "flipNS = 1\nflipEW = 0\ndisableDec = 1\n",
     E()
         .With(&E::debayerize, 1)
         .With(&E::bayerColor, 3)
         .With(&E::debayerAlg, 0)
         .With(&E::flipNS, 1)
         .With(&E::flipEW, 0)
         .With(&E::disableDec, 1)
         .Centre(true, 320, 240)},
    {"ClearedRectangleIsFound", "longExposureRectH = -1\nlongExposureRectV = -1\n",
     E().Centre(true, -1, -1)},
    {"RectangleWithoutVertical", "longExposureRectH = 10\n", E().Centre(true, 10, -2)},
    {"RectangleWithoutHorizontal", "longExposureRectV = 5\n", E().Centre(false, -2, 5)},
    {"RectangleHorizontalNotANumber", "longExposureRectH = left\nlongExposureRectV = 5\n",
     E().Centre(false, -2, 5)},
    {"FlagsAnyNonZeroIsOn", "flipNS = 2147483647\nflipEW = -7\ndisableDec = 0\n",
     E().With(&E::flipNS, 1).With(&E::flipEW, 1).With(&E::disableDec, 0)},
    {"LastChoicesInRange", "bayerColor = 3\ndebayerAlg = 2\n", E().With(&E::bayerColor, 3).With(&E::debayerAlg, 2)},
    {"FirstChoicesInRange", "bayerColor = 0\ndebayerAlg = 0\n", E().With(&E::bayerColor, 0).With(&E::debayerAlg, 0)},
    {"ChoicesOutOfRange", "bayerColor = 4\ndebayerAlg = 3\n", E()},
    {"NegativeChoices", "bayerColor = -1\ndebayerAlg = -3\n", E()},
    {"NotIntegers",
     "debayerize = yes\nbayerColor = 1.5\ndebayerAlg = 0x1\nflipNS = true\nflipEW = 1 1\ndisableDec = on\n", E()},
    {"HugeNumbers", "debayerize = 4294967297\nlongExposureRectH = 99999999999999999999\n", E()},
    {"HalfWrittenLastLine", "debayerize = 1\nflipNS = 1", E().With(&E::debayerize, 1)},
    {"CorruptLines", "debayerize\n= 1\nflipEW 1\n\x01\x02\x03\ndisableDec = 1\n", E().With(&E::disableDec, 1)},
    {"UnknownKeysOnly", "future = 1\nDebayerize = 1\n", E()},
};

// The case name becomes the test name, so each name must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Stored, PrefFileReadTest, ::testing::ValuesIn(kStoredCases),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// Each value written differs from the starting value ExpectEveryKeyWritten gives its argument, so
// a key that was not saved shows as a failure.
void WriteEveryKey(PrefFile& prefs) {
    prefs.WriteDeBayerize(true);
    // Per the expected file text, kBGGR is stored as 2 and kLaplacianSecondOrder as 2.
    prefs.WriteBayerPattern(kBGGR);
    prefs.WriteDebayerAlg(kLaplacianSecondOrder);
    prefs.WriteAutoDetectLongExposureRect(-1, -1);
    prefs.WriteFlipNS(false);
    prefs.WriteFlipEW(true);
    prefs.WriteDisableDecGuiding(true);
}

void ExpectEveryKeyWritten() {
    PrefFile prefs;
    bool debayerize = false, flipNS = true, flipEW = false, disableDec = false;
    BayerColor pattern = kGRBG;
    DebayerAlg algorithm = kBilinear;
    int h = 0, v = 0;
    EXPECT_TRUE(prefs.ReadDeBayerize(debayerize));
    EXPECT_TRUE(debayerize);
    EXPECT_TRUE(prefs.ReadBayerPattern(pattern));
    EXPECT_EQ(pattern, kBGGR);
    EXPECT_TRUE(prefs.ReadDebayerAlg(algorithm));
    EXPECT_EQ(algorithm, kLaplacianSecondOrder);
    EXPECT_TRUE(prefs.ReadAutoDetectLongExposureRect(h, v));
    EXPECT_EQ(h, -1);
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(prefs.ReadFlipNS(flipNS));
    EXPECT_FALSE(flipNS);
    EXPECT_TRUE(prefs.ReadFlipEW(flipEW));
    EXPECT_TRUE(flipEW);
    EXPECT_TRUE(prefs.ReadDisableDecGuiding(disableDec));
    EXPECT_TRUE(disableDec);
}

TEST_F(PrefFileTest, WritesLastIntoTheNextRunAsReadableText) {
    {
        // The inner block ends this PrefFile before the file is read back.
        PrefFile prefs;
        WriteEveryKey(prefs);
    }
    // The file is a header comment followed by the keys in alphabetical order, not in the order
    // they were written.
    EXPECT_EQ(ReadPrefsText(),
              "# Preferences, one \"key = value\" a line.\n"
              "bayerColor = 2\ndebayerAlg = 2\ndebayerize = 1\ndisableDec = 1\nflipEW = 1\nflipNS = 0\n"
              "longExposureRectH = -1\nlongExposureRectV = -1\n");
    // StartNewRun makes the reads come from the file, not from values kept during the run, which
    // the unwritable-folder test shows do survive within a run.
    StartNewRun();
    ExpectEveryKeyWritten();
}

TEST_F(PrefFileTest, WriteInOneProcessIsReadInAnother) {
    // The child process writes and the parent reads, so the values can reach the parent only
    // through the file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefFile prefs;
        WriteEveryKey(prefs);
        // _exit ends the child without running static destructors or atexit handlers, so gtest's
        // own teardown does not run twice.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that crashed or failed stops the test here, before the reads could blame the reader.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectEveryKeyWritten();
}

TEST_F(PrefFileTest, EveryWriteIsSavedAtOnce) {
    PrefFile prefs;
    prefs.WriteFlipNS(true);
    // The file is read while prefs is still alive, so each write must already be on disk.
    EXPECT_NE(ReadPrefsText().find("flipNS = 1\n"), std::string::npos);
    prefs.WriteFlipNS(false);
    EXPECT_NE(ReadPrefsText().find("flipNS = 0\n"), std::string::npos);
    prefs.WriteAutoDetectLongExposureRect(100, 200);
    // Both halves of the rectangle are saved together, with H directly followed by V.
    EXPECT_NE(ReadPrefsText().find("longExposureRectH = 100\nlongExposureRectV = 200\n"), std::string::npos);
}

TEST_F(PrefFileTest, WritesKeepKeysOfOtherVersions) {
    // Keys this code does not know, including a value that contains spaces, must survive a rewrite
    // of the file.
    WritePrefsText("future = 42\nnote = dark site\ndebayerize = 0\n");
    PrefFile().WriteDeBayerize(true);
    std::string text = ReadPrefsText();
    EXPECT_NE(text.find("future = 42\n"), std::string::npos) << text;
    EXPECT_NE(text.find("note = dark site\n"), std::string::npos) << text;
    EXPECT_NE(text.find("debayerize = 1\n"), std::string::npos) << text;
}

TEST_F(PrefFileTest, UnwritableFolderKeepsSettingForTheRunAndSaysSoOnce) {
    // A regular file put where the folder belongs means the folder cannot be created, so every
    // save fails.
    std::filesystem::remove_all(Root());
    std::ofstream(Root()) << "a file where the configuration folder should be\n";
    ::testing::internal::CaptureStderr();
    PrefFile prefs;
    prefs.WriteDeBayerize(true);
    prefs.WriteFlipEW(true);
    prefs.WriteAutoDetectLongExposureRect(3, 4);
    std::string report = ::testing::internal::GetCapturedStderr();
    // Three failed writes must produce exactly one line on standard error.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;

    bool debayerize = false, flipEW = false;
    int h = 0, v = 0;
    // Fresh PrefFile objects still see the values, so what could not be saved is kept for the rest
    // of the run.
    EXPECT_TRUE(PrefFile().ReadDeBayerize(debayerize));
    EXPECT_TRUE(debayerize);
    EXPECT_TRUE(PrefFile().ReadFlipEW(flipEW));
    EXPECT_TRUE(flipEW);
    EXPECT_TRUE(PrefFile().ReadAutoDetectLongExposureRect(h, v));
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 4);

    StartNewRun();  // nothing was saved
    EXPECT_FALSE(PrefFile().ReadDeBayerize(debayerize));
}

}  // namespace

// Precise guiding and the pixel scale last into the next run; a damaged scale reads
// as absent.
TEST_F(PrefFileTest, PreciseGuidingAndPixelScaleLastIntoTheNextRun) {
    {
        PrefFile prefs;
        bool precise = true;
        double scale = 1.0;
        // Both reads report not found on a fresh setup, so classic guiding is what a caller gets
        // by default.
        EXPECT_FALSE(prefs.ReadPreciseGuiding(precise)) << "classic unless chosen";
        EXPECT_FALSE(prefs.ReadPixelScale(scale));
        prefs.WritePreciseGuiding(true);
        prefs.WritePixelScale(2.15);
    }
    StartNewRun();
    PrefFile prefs;
    bool precise = false;
    double scale = 0.0;
    EXPECT_TRUE(prefs.ReadPreciseGuiding(precise));
    EXPECT_TRUE(precise);
    EXPECT_TRUE(prefs.ReadPixelScale(scale));
    // EXPECT_DOUBLE_EQ allows the last-bit rounding a text round trip can bring.
    EXPECT_DOUBLE_EQ(scale, 2.15);
    // Each bad value is written in quotes: empty, not a number, negative, zero, and trailing
    // characters after a number. Each one must read as absent.
    for (const char* damaged : {"", "abc", "-1", "0", "2.1x"}) {
        WritePrefsText(std::string("pixelScale = \"") + damaged + "\"\n");
        StartNewRun();
        double read = 7.0;
        EXPECT_FALSE(PrefFile().ReadPixelScale(read)) << damaged;
        // A rejected scale must leave the caller's 7.0 untouched.
        EXPECT_EQ(read, 7.0);
    }
}
