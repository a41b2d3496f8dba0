// The scopecam program as a process: its flags, headless snapshots and signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/SerFile.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome RunScopecam(const std::string& args) {
    std::string command = std::string(SCOPECAM_BINARY) + " " + args + " 2>&1";
    Outcome o;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) o.out.append(buffer, n);
    int raw = pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

fs::path TempDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("scopecam-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Process, HelpAndVersionAnswer) {
    Outcome help = RunScopecam("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    Outcome version = RunScopecam("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("scopecam ", 0), 0u) << version.out;
    Outcome bad = RunScopecam("--no-such-flag");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("unknown argument"), std::string::npos);
    EXPECT_EQ(RunScopecam("--frames many --headless").status, 2);
}

TEST(Process, HeadlessRunWritesSnapshotsThatImageReadersOpen) {
    fs::path dir = TempDir("snap");
    Outcome o = RunScopecam("--headless --camera test --frames 30 --snapshot " + dir.string());
    ASSERT_EQ(o.status, 0) << o.out;
    int pngs = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".png") continue;
        ++pngs;
        // An independent reader must understand the file and find a real image in it.
        std::string cmd = "identify -format '%w %h' '" + entry.path().string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        int w = 0, h = 0;
        EXPECT_EQ(fscanf(p, "%d %d", &w, &h), 2) << entry.path();
        pclose(p);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
    }
    EXPECT_GE(pngs, 1);
    fs::remove_all(dir);
}

// Memory runs out while the program builds its frame buffers (a frame size the
// machine cannot hold within its address space limit): the allocation failure reaches
// main, which says so in one line and ends with status 1. The same limit holds a
// small frame size, so the limit alone is not what fails.
TEST(Process, AnAllocationFailureIsToldAndEndsWithStatus1) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    const std::string limit = "ulimit -v 122880 && exec ";  // 120 MB of address space
    const std::string run = std::string(SCOPECAM_BINARY) + " --headless --camera test --frames 3 --frame-size ";
    const std::string small = limit + run + "64x64 2>&1";
    const std::string huge = limit + run + "4096x4096 2>&1";
    Outcome fits;
    Outcome fails;
    for (auto [command, outcome] : {std::pair{&small, &fits}, std::pair{&huge, &fails}}) {
        FILE* pipe = popen(command->c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome->out.append(buffer, n);
        const int raw = pclose(pipe);
        outcome->status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    EXPECT_EQ(fits.status, 0) << fits.out;
    EXPECT_EQ(fails.status, 1) << fails.out;
    EXPECT_EQ(fails.out, "scopecam: std::bad_alloc\n");
#endif
}

// Runs scopecam with the arguments, sends it sig after a while, and expects it to end
// cleanly within a few seconds.
void ExpectSignalEndsCleanly(const std::vector<const char*>& args, int sig) {
    std::vector<char*> argv{const_cast<char*>(SCOPECAM_BINARY)};
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv(SCOPECAM_BINARY, argv.data());
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "scopecam ended before the signal";
    kill(pid, sig);
    // Bounded wait: the program must end within a few seconds.
    pid_t done = 0;
    for (int i = 0; i < 100 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "scopecam did not end after signal " << sig;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Without a camera a headless run goes on without one (nobody could answer the
// no-camera dialog); a quit signal ends it.
TEST(Process, AQuitSignalEndsAHeadlessRunWithoutACamera) {
    ExpectSignalEndsCleanly({"--headless", "--camera", "/dev/scopecam-no-such-camera"}, SIGTERM);
}

// --record on its own: a headless run records the simulated sky for the seconds given
// and ends by itself with a whole movie whose times are the sky's frame period apart.
TEST(Process, TheRecordOptionRecordsAMovieAndQuits) {
    fs::path dir = TempDir("record");
    Outcome o = RunScopecam("--headless --camera sim --sky-fps 10 --frame-size 160x120 --record 1 --movie-folder " +
                            dir.string());
    ASSERT_EQ(o.status, 0) << o.out;
    const SerFile movie = SerFile::Read((dir / "Untitled-000.ser").string());
    ASSERT_TRUE(movie.read) << o.out;
    EXPECT_EQ(movie.width, 160u);
    EXPECT_GE(movie.frameCount, 5u) << "a second of a 10 frames a second sky";
    ASSERT_EQ(movie.times.size(), movie.frameCount) << "the trailer follows the frames";
    for (size_t i = 1; i < movie.times.size(); ++i) {
        // 100 ms in 100 ns steps, give or take the moment the clock was read.
        EXPECT_NEAR(static_cast<double>(movie.times[i] - movie.times[i - 1]), 1'000'000.0, 50'000.0) << i;
    }
    EXPECT_EQ(RunScopecam("--record 0").status, 2);
    fs::remove_all(dir);
}

// A recording the program is killed in the middle of (SIGKILL: nothing of it runs
// after) keeps its frames up to the last update of the file's count and times, which
// come every half second: after 3 s of recording ffprobe reads at least the frames of
// the first 2 s.
TEST(Process, ARecordingKilledMidwayIsReadableUpToItsLastSecond) {
    fs::path dir = TempDir("killed");
    const std::string folder = dir.string();
    std::vector<const char*> args{SCOPECAM_BINARY, "--headless", "--camera", "sim", "--record", "600",
                                  "--movie-folder", folder.c_str(), nullptr};
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv(SCOPECAM_BINARY, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    // The recording starts at the program's first pass: its file appears then.
    const fs::path movie = dir / "Untitled-000.ser";
    int status = 0;
    bool started = false;
    for (int i = 0; i < 600 && !started; ++i) {
        started = fs::exists(movie);
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waitpid(pid, &status, WNOHANG) == pid) {
            FAIL() << "scopecam ended before recording";
        }
    }
    if (!started) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "no recording began";
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    const SerFile file = SerFile::Read(movie.string());
    ASSERT_TRUE(file.read);
    EXPECT_GE(file.frameCount, 2u * 30u) << "the header names the frames of the first 2 s";
    EXPECT_GE(file.fileBytes, 178 + file.frameCount * file.frameBytes);
    if (ProgramOnPath("ffprobe")) {
        ChildResult probe = RunChild({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                      "stream=nb_read_frames", "-of", "default=nw=1", movie.string()},
                                     std::chrono::seconds(60));
        EXPECT_EQ(probe.status, 0) << probe.output;
        int frames = -1;
        const size_t at = probe.output.find("nb_read_frames=");
        if (at != std::string::npos) frames = std::stoi(probe.output.substr(at + 15));
        EXPECT_GE(frames, 2 * 30) << probe.output;
    }
    // Siril loads the frames the header names (the times past them were written
    // over by later frames, which it may warn of).
    if (ProgramOnPath("siril-cli")) {
        fs::create_directories(dir / "home");
        std::FILE* script = std::fopen((dir / "load.ssf").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs("requires 1.0.0\nload Untitled-000.ser\n", script);
        std::fclose(script);
        ChildResult siril = RunChild({"env", "HOME=" + (dir / "home").string(), "siril-cli", "-d", folder, "-s",
                                      (dir / "load.ssf").string()},
                                     std::chrono::seconds(120));
        EXPECT_NE(siril.output.find("frame count: " + std::to_string(file.frameCount) + "\n"), std::string::npos)
            << siril.output;
        EXPECT_NE(siril.output.find("Sequence loaded: Untitled-000 (0->" + std::to_string(file.frameCount - 1) + ")"),
                  std::string::npos)
            << siril.output;
    }
    fs::remove_all(dir);
}

// A headless run whose camera cannot be opened says so on stderr and runs its frames
// without a camera to the end (status 0). The time bound guards against a hang only.
TEST(Process, AHeadlessRunWithoutACameraRunsItsFramesAndEnds) {
    const ChildResult run = RunChild(
        {SCOPECAM_BINARY, "--headless", "--camera", "/dev/scopecam-no-such-camera", "--frames", "30"},
        std::chrono::seconds(10));
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("scopecam: no camera; running without one"), std::string::npos) << run.output;
}

// A FIFO where the preferences file belongs would hold the start for ever if it were
// opened: the run starts with the defaults, says so once and leaves the FIFO as it is.
// The time bound guards against a hang only.
TEST(Process, AFifoInPlaceOfThePreferencesFileDoesNotHoldTheStart) {
    const fs::path home = TempDir("fifo-preferences");
    fs::create_directories(home / "scopecam");
    const fs::path prefs = home / "scopecam" / "preferences";
    ASSERT_EQ(mkfifo(prefs.c_str(), 0600), 0);
    const ChildResult run =
        RunChild({"env", "XDG_CONFIG_HOME=" + home.string(), SCOPECAM_BINARY, "--headless", "--camera", "test",
                  "--frames", "30"},
                 std::chrono::seconds(10));
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string told = "Preferences cannot be read from " + prefs.string();
    const size_t first = run.output.find(told);
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(told, first + 1), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_fifo(prefs));
    fs::remove_all(home);
}

TEST(Process, SigtermEndsARunningProgramCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        ExpectSignalEndsCleanly({"--headless", "--camera", "test"}, sig);
    }
}

}  // namespace
