// A temporary folder that is the home folder (HOME) while the object lives; HOME is put
// back, and the folder removed with everything in it, at the end.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/TempFolder.h"

class TempHome : public TempFolder {
public:
    TempHome() : TempFolder("scopecam-home") {
        if (const char* home = std::getenv("HOME")) saved_ = home;
        setenv("HOME", path().c_str(), 1);
    }
    ~TempHome() {
        if (saved_)
            setenv("HOME", saved_->c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    std::optional<std::string> saved_;
};
