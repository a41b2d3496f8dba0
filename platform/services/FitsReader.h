// FITS pictures read from memory through CFITSIO, as INDI cameras send their frames:
// the first image of the file as unsigned 16-bit samples, with the keywords the
// program uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FitsPictureData {
    int width = 0;
    int height = 0;
    // The camera's depth as the file stores it: 8 or 16 (BITPIX 8 or 16; deeper or
    // floating-point samples are read as 16-bit, clipped).
    int bitsPerSample = 0;
    // width x height samples, rows as the file stores them (the first row first).
    std::vector<uint16_t> samples;
    // BAYERPAT ("RGGB", ...) and its offsets XBAYROFF, YBAYROFF; empty when absent.
    std::string bayerPattern;
    int bayerOffsetX = 0;
    int bayerOffsetY = 0;
};

// kCutShort: the file ends before the last of its samples.
enum class FitsReadStatus { kOk, kNotFits, kNoImage, kCutShort, kUnsupported };

struct FitsReadResult {
    FitsReadStatus status = FitsReadStatus::kOk;
    // CFITSIO's reason when it refused.
    std::string reason;
    bool Ok() const { return status == FitsReadStatus::kOk; }
};

// Reads the picture in bytes (the whole file) into picture. A picture of more than one
// plane keeps its first.
FitsReadResult ReadFitsPicture(const uint8_t* bytes, size_t size, FitsPictureData& picture);
