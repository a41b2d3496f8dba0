// Runs a helper program (xdotool, import, ...) with a bound on how long it may take.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct ChildResult {
    int status = -1;         // exit status; -1 when it did not exit normally
    bool timedOut = false;   // killed after the time allowed
    std::string output;      // standard output and error together
};

// Runs argv (argv[0] looked up on PATH) and waits at most timeout for it to end; a
// program still running then is killed.
ChildResult RunChild(const std::vector<std::string>& argv,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Starts argv (argv[0] looked up on PATH) in the background, its standard output and
// error going to the file at logPath; -1 when it cannot be started.
pid_t StartChild(const std::vector<std::string>& argv, const std::string& logPath);

// Ends a child started in the background: SIGTERM, then SIGKILL when it has not ended
// within grace; reaps it either way.
void StopChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(3));

// True when the background child pid has ended (and is reaped).
bool ChildEnded(pid_t pid);

// True when name is an executable file in a directory of PATH.
bool ProgramOnPath(const std::string& name);
