/*
 * Starts openbox as a child process with its standard streams on /dev/null, then polls every 20
 * ms, for up to 10 seconds, for a marker file that openbox's startup command creates in a fresh
 * temporary folder. Start calls Stop first and again on any failure, so pid_ is -1 unless Start
 * returned true.
 */
#include "tests/support/WindowManager.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

extern char** environ;

namespace {

constexpr auto kReadyTimeout = std::chrono::seconds(10);

}  // namespace

bool WindowManager::Installed() { return ProgramOnPath("openbox"); }

bool WindowManager::Start(std::string& error) {
    // Ends any openbox left from an earlier Start, so one object runs at most one child.
    Stop();
    // openbox runs its startup command once it manages the screen: a window mapped
    // before then might never be managed, nor shown.
    char folder[] = "/tmp/scopecam-wm-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error = "cannot make a temporary folder";
        return false;
    }
    const std::string ready = std::string(folder) + "/ready";
    // The marker lies in the folder mkdtemp just made, so it cannot exist before touch runs.
    std::vector<std::string> argv = {"openbox", "--sm-disable", "--startup", "touch " + ready};
    std::vector<char*> args;
    // posix_spawnp takes char*; these pointers point into argv, so argv must outlive the spawn.
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp returns an error number; zero means the child was started.
    const int spawned = posix_spawnp(&pid_, "openbox", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    bool managing = false;
    if (spawned != 0) {
        pid_ = -1;
        error = "cannot start openbox";
    } else {
        const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
        while (!managing && std::chrono::steady_clock::now() < deadline) {
            if (ChildEnded(pid_)) {
                pid_ = -1;
                error = "openbox ended at once (another window manager on the display?)";
                break;
            }
            managing = access(ready.c_str(), F_OK) == 0;
            if (!managing) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Testing pid_ > 0 separates a timeout from the early exit above, which has already set
        // its own message.
        if (!managing && pid_ > 0) error = "openbox did not take the screen";
    }
    // Runs on success and on failure alike; unlink comes first because rmdir removes only an empty
    // folder.
    unlink(ready.c_str());
    rmdir(folder);
    if (!managing) Stop();
    return managing;
}

void WindowManager::Stop() {
    StopChild(pid_);
    pid_ = -1;
}
