#include "processing/LevelPass.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "image/GWorldWrapper.h"
#include "processing/FramePixels.h"
#include "processing/ImageProcs.h"

static_assert(std::endian::native == std::endian::little,
              "the pixel words below put byte 0 of a pixel in the low bits");

namespace {

// The source line a scaled copy samples for destination line d of length dstLength
// from a source line of length srcLength: the one under the destination pixel's centre.
int SampledLine(int d, int dstLength, int srcLength) {
    return static_cast<int>((2 * int64_t(d) + 1) * srcLength / (2 * int64_t(dstLength)));
}

std::vector<int> SampledLines(int dstLength, int srcLength) {
    std::vector<int> lines(static_cast<size_t>(dstLength));
    for (int d = 0; d < dstLength; ++d) lines[static_cast<size_t>(d)] = SampledLine(d, dstLength, srcLength);
    return lines;
}

// The channel images' pixels and the frame lines they sample.
struct ChannelSampling {
    FramePixels red, green, blue;
    std::vector<int> columns;
    std::vector<int> rows;
};

FramePixels PixelsOf(GWorldWrapper& frame) {
    const Rect r = frame.GetDim();
    return FramePixels{reinterpret_cast<uint8_t*>(GetPixBaseAddr(GetGWorldPixMap(frame.GetGWorldPtr()))),
                       frame.GetSrcRowBytes(), r.right, r.bottom};
}

}  // namespace

void SampleRowIntoChannels(const uint8_t* row, const int* columns, int count, uint8_t* red, uint8_t* green,
                           uint8_t* blue) {
    constexpr uint32_t kSpread = 0x01010100u;  // a byte into bytes 1..3
    for (int x = 0; x < count; ++x) {
        uint32_t word;
        std::memcpy(&word, row + 4 * columns[x], 4);
        const uint32_t unused = word & 0xFFu;
        const uint32_t r = unused | ((word >> 8) & 0xFFu) * kSpread;
        const uint32_t g = unused | ((word >> 16) & 0xFFu) * kSpread;
        const uint32_t b = unused | (word >> 24) * kSpread;
        std::memcpy(red + 4 * x, &r, 4);
        std::memcpy(green + 4 * x, &g, 4);
        std::memcpy(blue + 4 * x, &b, 4);
    }
}

bool ChannelsSampleExactly(GWorldWrapper& frame, const ChannelImages& channels) {
    const Rect f = frame.GetDim();
    const Rect c = channels.red->GetDim();
    if (channels.green->GetDim() != c || channels.blue->GetDim() != c) return false;
    if (f.left != 0 || f.top != 0 || c.left != 0 || c.top != 0) return false;
    if (c.right <= 0 || c.bottom <= 0 || c.right > f.right || c.bottom > f.bottom) return false;
    for (GWorldWrapper* image : {channels.red, channels.green, channels.blue}) {
        if (image == &frame || !CopiesIntoFrameExactly(*image)) return false;
    }
    return true;
}

bool CopiesWholeFrameExactly(GWorldWrapper& from, GWorldWrapper& frame) {
    const Rect f = frame.GetDim();
    return &from != &frame && from.GetDim() == f && f.left == 0 && f.top == 0 &&
           from.GetGWorldPtr()->pixMap.pixelSize == 32 && frame.GetGWorldPtr()->pixMap.pixelSize == 32 &&
           CopiesIntoFrameExactly(frame);
}

void RunLevelPass(GWorldWrapper& frame, const LevelPassSteps& steps) {
    LockedFramePixels locked(frame);
    const FramePixels& f = locked.Pixels();
    std::optional<LockedFramePixels> lockedSource;
    if (steps.copyFrom != nullptr) lockedSource.emplace(*steps.copyFrom);
    const size_t rowBytes = 4 * static_cast<size_t>(f.width);
    const levels::RemapRowFunction remapRow = levels::FastestRemapRow();
    ChannelSampling sampling;
    if (steps.channels != nullptr) {
        sampling.red = PixelsOf(*steps.channels->red);
        sampling.green = PixelsOf(*steps.channels->green);
        sampling.blue = PixelsOf(*steps.channels->blue);
        sampling.columns = SampledLines(sampling.red.width, f.width);
        sampling.rows = SampledLines(sampling.red.height, f.height);
    }
    const Rect* h = steps.histogramRect;
    size_t nextChannelRow = 0;
    // The order of the steps for each row: the histograms show the row as the levels
    // find it, the channel images as they leave it.
    for (int y = 0; y < f.height; ++y) {
        uint8_t* row = f.Row(y);
        if (lockedSource) std::memcpy(row, lockedSource->Pixels().Row(y), rowBytes);
        if (h != nullptr && y >= h->top && y < h->bottom)
            CountRowLevels(row + 4 * h->left, h->right - h->left, *steps.counts);
        if (steps.tables != nullptr) remapRow(row, f.width, *steps.tables);
        for (; nextChannelRow < sampling.rows.size() && sampling.rows[nextChannelRow] == y; ++nextChannelRow) {
            const int c = static_cast<int>(nextChannelRow);
            SampleRowIntoChannels(row, sampling.columns.data(), sampling.red.width, sampling.red.Row(c),
                                  sampling.green.Row(c), sampling.blue.Row(c));
        }
    }
    // Copied into, as the copy of the whole frame would mark it.
    if (steps.copyFrom != nullptr) frame.GetGWorldPtr()->dirty = true;
    if (steps.channels != nullptr) {
        // Drawn into: the windows showing them present them anew.
        for (GWorldWrapper* image : {steps.channels->red, steps.channels->green, steps.channels->blue})
            image->GetGWorldPtr()->dirty = true;
    }
}
