/*
 * Runs helper programs with posix_spawnp in two ways: RunChild captures standard output and error
 * through a pipe under one deadline, and StartChild leaves the child running with both streams in
 * a log file. A background child is then checked with ChildEnded or ended with StopChild, and each
 * of these reaps it with waitpid. RunChild reads until the pipe closes or time runs out, then
 * WaitOrKill waits out what is left of the same deadline and kills the child after it.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

// Passed to each child so it inherits the tests' environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because a negative timeout would make poll wait forever; a deadline already 5 ms
// past gives 0, so poll returns at once.
int MillisLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for pid until the deadline; kills it when the deadline passes.
int WaitOrKill(pid_t pid, Clock::time_point deadline, bool* timedOut) {
    int raw = 0;
    for (;;) {
        // With WNOHANG this gives 0 while the child still runs, so the loop sleeps 2 ms between
        // checks.
        pid_t r = waitpid(pid, &raw, WNOHANG);
        if (r == pid) break;
        if (r < 0) return -1;
        if (Clock::now() >= deadline) {
            *timedOut = true;
            kill(pid, SIGKILL);
            // The blocking wait after SIGKILL reaps the child so no zombie is left.
            waitpid(pid, &raw, 0);
            return -1;
        }
        usleep(2000);
    }
    // A child ended by a signal gives -1, the same as a timeout.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

void StopChild(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        if (ChildEnded(pid)) return;
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// True only on the call that reaps the child; a later call gets an error from waitpid and returns
// false.
bool ChildEnded(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

pid_t StartChild(const std::vector<std::string>& argv, const std::string& logPath) {
    if (argv.empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order, so stdout is opened on the log before stderr is duplicated from
    // it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

ChildResult RunChild(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    ChildResult result;
    if (argv.empty()) return result;
    int fds[2];
    // O_CLOEXEC closes both original pipe ends in the child at exec; only the copies made on
    // stdout and stderr stay open there.
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or read would never see end of output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, MillisLeft(deadline));
        if (ready <= 0) break;  // time is up (the wait below kills it)
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // end of output
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // The deadline is shared, so time not used by reading is left for this wait.
    result.status = WaitOrKill(pid, deadline, &result.timedOut);
    return result;
}

bool ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}
