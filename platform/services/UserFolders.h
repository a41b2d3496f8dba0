// The folders the desktop's base-directory convention gives a user's files.
#pragma once

#include <string>

// The folder an XDG variable names when it holds an absolute path, else the home
// folder (HOME, else the password entry's) with underHome appended
// (".config", ".local/state"); trailing slashes dropped. Empty without a home.
std::string XdgBaseFolder(const char* variable, const char* underHome);
