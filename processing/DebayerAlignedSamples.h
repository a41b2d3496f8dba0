// Zeroed storage for the compact sample rows of the wide de-Bayering paths, starting
// on a cache line: a vector load of a row then touches as few lines as its offset
// allows, where storage aligned to 16 bytes splits nearly every load over two lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace debayer {

class AlignedSamples {
public:
    static constexpr size_t kAlignment = 64;
    static constexpr size_t kSamplesPerLine = kAlignment / sizeof(uint16_t);

    explicit AlignedSamples(size_t count)
        : samples_(static_cast<uint16_t*>(::operator new(count * sizeof(uint16_t), std::align_val_t{kAlignment}))) {
        std::memset(samples_.get(), 0, count * sizeof(uint16_t));
    }

    uint16_t* Data() { return samples_.get(); }

    // n rounded up to whole cache lines of samples, so that rows laid one after
    // another keep the alignment.
    static constexpr int WholeLines(int n) {
        constexpr int kLine = static_cast<int>(kSamplesPerLine);
        return (n + kLine - 1) / kLine * kLine;
    }

private:
    struct Release {
        void operator()(uint16_t* p) const { ::operator delete(p, std::align_val_t{kAlignment}); }
    };
    std::unique_ptr<uint16_t, Release> samples_;
};

}  // namespace debayer
