// A SER movie as the tests read it back on their own: the header's fields and the
// trailer's times, taken from the file's bytes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct SerFile {
    bool read = false;  // the file was there and held a whole header
    uint32_t colourId = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerSample = 0;
    uint32_t frameCount = 0;
    uint64_t startUtc = 0;
    size_t frameBytes = 0;
    size_t fileBytes = 0;
    std::vector<uint8_t> bytes;
    // The trailer's times, when the file is long enough to hold them after the frames.
    std::vector<uint64_t> times;

    static uint32_t Little32(const std::vector<uint8_t>& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
    }
    static uint64_t Little64(const std::vector<uint8_t>& b, size_t at) {
        return uint64_t(Little32(b, at)) | uint64_t(Little32(b, at + 4)) << 32;
    }

    static SerFile Read(const std::string& path) {
        SerFile f;
        std::ifstream in(path, std::ios::binary);
        f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        f.fileBytes = f.bytes.size();
        if (f.bytes.size() < 178) return f;
        f.read = true;
        f.colourId = Little32(f.bytes, 18);
        f.width = Little32(f.bytes, 26);
        f.height = Little32(f.bytes, 30);
        f.bitsPerSample = Little32(f.bytes, 34);
        f.frameCount = Little32(f.bytes, 38);
        f.startUtc = Little64(f.bytes, 170);
        const size_t planes = f.colourId >= 100 ? 3 : 1;
        f.frameBytes = size_t(f.width) * f.height * planes * (f.bitsPerSample > 8 ? 2 : 1);
        const size_t trailer = 178 + f.frameBytes * f.frameCount;
        if (f.bytes.size() >= trailer + 8 * size_t(f.frameCount))
            for (uint32_t i = 0; i < f.frameCount; ++i) f.times.push_back(Little64(f.bytes, trailer + 8 * i));
        return f;
    }

    // The first byte of frame i.
    const uint8_t* Frame(uint32_t i) const { return bytes.data() + 178 + frameBytes * i; }
};
