// A plain-text file written a line at a time (a log), and the folder where a program
// keeps such state of its own.
#pragma once

#include <cstdio>
#include <string>

class TextLogFile {
public:
    TextLogFile() = default;
    ~TextLogFile();
    TextLogFile(const TextLogFile&) = delete;
    TextLogFile& operator=(const TextLogFile&) = delete;

    // Creates path exclusively (an existing file is never touched); 0, or the errno
    // of the failure.
    int Create(const std::string& path);
    bool IsOpen() const { return file != nullptr; }
    const std::string& Path() const { return path; }
    // Appends the line and a newline, handed to the system at once so that a reader
    // (or a crash) sees every whole line written so far. False when it failed.
    bool WriteLine(const std::string& line);
    void Close();

private:
    std::FILE* file = nullptr;
    std::string path;
};

// $XDG_STATE_HOME/application (falling back to ~/.local/state/application), made with
// its parents when missing; empty when there is no home or it could not be made.
std::string ApplicationStateFolder(const std::string& application);
