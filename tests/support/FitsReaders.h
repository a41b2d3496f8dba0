// Independent readers of the FITS files the program writes: fitsverify (the format's
// own checker) and astropy (through tests/support/fits_dump.py, run by the system's
// python3, which Debian's python3-astropy serves). Test programs only: they need
// SCOPECAM_SOURCE_DIR.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

// The system's python3: a python3 found first on PATH (a pyenv shim) may not have astropy.
inline constexpr const char* kSystemPython = "/usr/bin/python3";

struct FitsVerdict {
    bool ran = false;
    int warnings = -1;
    int errors = -1;
    std::string output;
};

// fitsverify's count of warnings and errors in the file.
inline FitsVerdict VerifyFits(const std::string& path) {
    FitsVerdict verdict;
    const ChildResult run = RunChild({"fitsverify", path}, std::chrono::seconds(30));
    verdict.output = run.output;
    const size_t at = run.output.find("Verification found");
    if (at == std::string::npos) return verdict;
    verdict.ran = std::sscanf(run.output.c_str() + at, "Verification found %d warning(s) and %d error(s)",
                              &verdict.warnings, &verdict.errors) == 2;
    return verdict;
}

struct AstropyFits {
    bool read = false;
    int hdus = 0;
    std::vector<int> shape;  // planes, rows, columns as astropy gives them
    std::string dtype;
    std::map<std::string, std::string> keys;
    std::vector<uint16_t> samples;  // in astropy's order: plane, row, column
    std::string output;

    bool Has(const std::string& key) const { return keys.count(key) != 0; }
    std::string Text(const std::string& key) const {
        auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    }
    double Number(const std::string& key) const { return std::stod(Text(key).empty() ? "nan" : Text(key)); }
};

inline AstropyFits ReadWithAstropy(const std::string& path) {
    AstropyFits fits;
    TempFolder scratch("scopecam-astropy");
    const std::string samplesPath = scratch / "samples.raw";
    const ChildResult run = RunChild(
        {kSystemPython, std::string(SCOPECAM_SOURCE_DIR) + "/tests/support/fits_dump.py", path, samplesPath},
        std::chrono::seconds(60));
    fits.output = run.output;
    if (run.status != 0) return fits;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("HDUS ", 0) == 0) {
            fits.hdus = std::stoi(line.substr(5));
        } else if (line.rfind("SHAPE ", 0) == 0) {
            std::istringstream numbers(line.substr(6));
            int n = 0;
            while (numbers >> n) fits.shape.push_back(n);
        } else if (line.rfind("DTYPE ", 0) == 0) {
            fits.dtype = line.substr(6);
        } else if (line.rfind("KEY\t", 0) == 0) {
            const size_t tab = line.find('\t', 4);
            if (tab != std::string::npos) fits.keys[line.substr(4, tab - 4)] = line.substr(tab + 1);
        }
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(samplesPath);
    fits.samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < fits.samples.size(); ++i)
        fits.samples[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    fits.read = !fits.shape.empty();
    return fits;
}
