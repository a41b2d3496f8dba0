// Short forms for tests of the file layer: a name as a length-prefixed string, and a
// folder as the place a file is made in (an FSSpec).
#pragma once

#include <string>
#include <vector>

#include "app/FileProcs.h"

inline std::vector<unsigned char> P(const std::string& s) {
    std::vector<unsigned char> p(256, 0);
    CopyCStringToPascal(s, p.data());
    return p;
}

inline FSSpec In(const std::string& folder) {
    FSSpec spec;
    spec.folder = folder;
    return spec;
}
