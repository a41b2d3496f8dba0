/*
 * Tries Xvfb on display numbers 97 through 120 in turn and keeps the first that reports ready;
 * pid_ and number_ are set only on success and reset by Stop. Readiness arrives over a pipe whose
 * write end Xvfb receives through -displayfd. Each failed try kills its child before the next
 * number is tried.
 */
#include "tests/support/XvfbDisplay.h"

#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kReadyTimeoutMillis = 10000;

}  // namespace

bool XvfbDisplay::Start(int width, int height, std::string& error, int dotsPerInch) {
    Stop();
    // Every failing TryNumber overwrites error, so this text survives only if the range were
    // empty; after a full loop error holds the reason given for :120.
    error = "no free display number from :" + std::to_string(kFirstNumber) + " to :" +
            std::to_string(kLastNumber);
    // Xvfb itself knows a display in use from a stale lock left by a killed server.
    for (int n = kFirstNumber; n <= kLastNumber; ++n)
        if (TryNumber(n, width, height, dotsPerInch, error)) return true;
    return false;
}

// Xvfb writes the display number to the -displayfd pipe once it takes clients; when it
// cannot have the number (another server got there first) it ends and the pipe closes.
bool XvfbDisplay::TryNumber(int number, int width, int height, int dotsPerInch, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    // Keeps Xvfb from inheriting the read end; the write end must stay inheritable because its
    // descriptor number is passed in argv.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {
        "Xvfb", ":" + std::to_string(number), "-screen", "0",
        std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp", "-noreset", "-displayfd", std::to_string(fds[1])};
    if (dotsPerInch > 0) {
        argv.push_back("-dpi");
        argv.push_back(std::to_string(dotsPerInch));
    }
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, Xvfb is the only writer, so read returns 0 once Xvfb exits
    // instead of blocking.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        error = "cannot start Xvfb";
        return false;
    }
    std::string said;
    char buffer[32];
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMillis);
    while (said.find('\n') == std::string::npos) {
        // The remaining time is recomputed on each pass, so partial reads cannot stretch the total
        // wait past 10000 ms.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()).count();
        // Stops waiting when poll times out or fails, that is, when it returns 0 or less.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Only a complete line counts as ready; a closed pipe or a timeout before the newline is a
    // failure.
    if (said.find('\n') == std::string::npos) {
        StopChild(pid, std::chrono::milliseconds(0));
        error = "Xvfb did not come up on :" + std::to_string(number);
        return false;
    }
    pid_ = pid;
    number_ = number;
    return true;
}

void XvfbDisplay::Stop() {
    // Lets the destructor and Start call Stop safely when no display is running.
    if (pid_ <= 0) return;
    StopChild(pid_);
    pid_ = -1;
    number_ = -1;
}
