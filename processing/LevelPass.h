// The level step of the frame pipeline as one walk over the rows of the de-Bayered
// frame: each row is copied from the raw frame (when nothing de-Bayers it), counted
// for the histograms (its part inside their rectangle), then remapped through the
// level tables, then sampled into the three quarter-size channel images, while it is
// in cache, rather than one sweep of the frame for each. The bytes are those of the
// steps run one after the other: a copy of the whole frame, GenerateHistograms, then
// RemapImageComponentsFromLevelCutoffs, then a scaled copy of the frame into each
// channel image made grey from its own component.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "processing/LevelRemapRows.h"

#include "processing/ImageProcs.h"

class GWorldWrapper;

struct ChannelImages {
    GWorldWrapper* red;
    GWorldWrapper* green;
    GWorldWrapper* blue;
};

// What the walk does; a null member skips its step.
struct LevelPassSteps {
    GWorldWrapper* copyFrom = nullptr;    // each row copied from here first; only where CopiesWholeFrameExactly
    const Rect* histogramRect = nullptr;  // lies inside the frame (callers check)
    LaneCounts* counts = nullptr;         // with histogramRect: added to, as CountRowLevels does
    const levels::RemapTables* tables = nullptr;
    const ChannelImages* channels = nullptr;  // only where ChannelsSampleExactly
};

// Whether the walk gives the channel images the bytes of the copies: the three of
// one size, no larger than frame, and each taking a copy unchanged.
bool ChannelsSampleExactly(GWorldWrapper& frame, const ChannelImages& channels);

// Whether the walk gives frame the bytes of a copy of the whole of from (CopyWorldBits
// of one into the other): two different 32-bit frames of one size, the copy exact.
bool CopiesWholeFrameExactly(GWorldWrapper& from, GWorldWrapper& frame);

void RunLevelPass(GWorldWrapper& frame, const LevelPassSteps& steps);

// The pixels of row at columns[0 .. count) into the three channel rows, each pixel
// the grey of its own component (red, green, blue) with the unused byte kept.
void SampleRowIntoChannels(const uint8_t* row, const int* columns, int count, uint8_t* red, uint8_t* green,
                           uint8_t* blue);

// The same on a path of this processor: row holds rowPixels pixels, every column lies
// in 0 .. rowPixels - 1, and nothing of row past them is read. The paths give the same
// bytes: the plain one above, and on processors with AVX2 or AVX-512 VBMI ones that
// sample the row as the scaled copies do and spread eight or sixteen pixels at a time.
using ChannelSampleFunction = void (*)(const uint8_t* row, int rowPixels, const int* columns, int count,
                                       uint8_t* red, uint8_t* green, uint8_t* blue);
struct ChannelSamplePath {
    const char* name;
    ChannelSampleFunction sampleRow;
};
// The paths this processor runs, the plain one first and the fastest last.
std::vector<ChannelSamplePath> AvailableChannelSamplePaths();
