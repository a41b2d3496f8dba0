// A window manager (openbox) on the test's own display: the desktop an observer has,
// which focuses, raises and places the program's windows of its own accord. Started
// by Start, stopped by its pid when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager() { Stop(); }

    static bool Installed();
    // Starts openbox on the display DISPLAY names and waits until it manages the
    // screen. False with the reason in error.
    bool Start(std::string& error);
    void Stop();

private:
    pid_t pid_ = -1;
};
