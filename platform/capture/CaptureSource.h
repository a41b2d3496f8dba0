// A source of camera frames: it fills a 32-bit frame buffer (unused, red, green,
// blue; rows rowBytes apart) at its own frame size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/capture/CameraControl.h"

struct FrameTarget {
    uint8_t* base = nullptr;
    int rowBytes = 0;
    int width = 0;
    int height = 0;
};

enum class CaptureResult { kNoFrame, kFreshFrame, kError };

// What one DeliverEach gave: frames written into the target and handed on, and frames
// the camera lost on its own before they could be taken (its queue ran over).
struct CaptureBatch {
    // kFreshFrame when at least one frame was taken, kError as Deliver reports it
    // (the frames taken before the error count all the same), else kNoFrame.
    CaptureResult result = CaptureResult::kNoFrame;
    int taken = 0;
    int dropped = 0;
};

// Called once for each frame of a batch, just after the frame was written into the
// target, with the time the camera captured it on the program's clock (the
// microseconds of MicrosecondsNow). False ends the batch at once (the recording
// could not keep the frame); what the source does with the frames not yet taken is
// its own affair.
using TakeFrame = std::function<bool(uint64_t captureMicros)>;

// How a source's frames carry their samples: full colour, or one raw sample a pixel,
// written in all three colour bytes, from a grey sensor or a colour-filter sensor of
// one of the four layouts (named by the top-left 2 x 2 cell, in the order of the
// program's Bayer layout numbers).
enum class SampleLayout { kColour, kMono, kBayerGRBG, kBayerRGGB, kBayerBGGR, kBayerGBRG };

inline bool IsBayerLayout(SampleLayout s) { return s >= SampleLayout::kBayerGRBG; }

// A frame of a camera deeper than 8 bits, at its own depth, one raw sample a pixel
// (grey or a colour mosaic), rows from the top: what pictures and movies keep of it
// beside the 8-bit frame the screen shows.
struct DeepFrame {
    int width = 0;
    int height = 0;
    // The camera's bit depth (9..16); the samples are its values as it gave them.
    int bitsPerSample = 16;
    std::vector<uint16_t> samples;
};

// What a camera says of itself, for the headers of the pictures it takes: its model,
// the time one of its frames gathers light (0 when it does not say), and its pixel size
// and gain where it tells them.
struct CameraFacts {
    std::string model;
    double framePeriodSeconds = 0.0;
    std::optional<double> pixelWidthMicrons;
    std::optional<double> pixelHeightMicrons;
    std::optional<double> gain;
};

class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // Opens the device; false with a reason when it cannot be used.
    virtual bool Open(std::string& error) = 0;
    // The source's frame rectangle (top and left 0).
    virtual Rect FrameBounds() const = 0;
    // Writes the newest frame into target when one is due.
    virtual CaptureResult Deliver(const FrameTarget& target) = 0;
    // Every frame that came in since the last Deliver or DeliverEach, oldest first:
    // each is written into target and take is called with its own capture time,
    // before the next one overwrites it. Capture times strictly increase from call to
    // call. By default a source without a queue of its own gives its newest frame
    // (Deliver), captured now.
    virtual CaptureBatch DeliverEach(const FrameTarget& target, const TakeFrame& take);
    virtual std::string Name() const = 0;
    // The camera's own name, the same whatever device node it comes up on (a webcam's
    // card name from its driver): what its settings are kept by.
    virtual std::string CardName() const { return Name(); }

    virtual SampleLayout Samples() const { return SampleLayout::kColour; }
    // By default the source's name and nothing more.
    virtual CameraFacts Facts() { return CameraFacts{Name(), 0.0, {}, {}, {}}; }
    // The camera went away while running (unplugged); Deliver reports errors from then on.
    virtual bool Gone() const { return false; }
    // When the next frame comes, so that the program can sleep until then: a
    // descriptor that becomes readable when a frame has come in (-1: none), and the
    // clock time (MicrosecondsNow) of the next frame not yet delivered (0: unknown).
    virtual int FrameReadyDescriptor() const { return -1; }
    virtual uint64_t NextFrameMicros() const { return 0; }
    // The deep samples of the frame the last Deliver wrote (each frame taken by
    // DeliverEach, while take runs), or null: a camera of 8 bits, or none delivered.
    virtual const DeepFrame* DeepSamples() const { return nullptr; }
    // The bits a sample of the camera's frames carries: 8, or up to 16 for cameras
    // whose frames come with DeepSamples.
    virtual int SampleBits() const { return 8; }
    // The camera's settings, read afresh; none by default.
    virtual std::vector<CameraControl> Controls() { return {}; }
    // Changes one setting at once; false when the camera refuses it.
    virtual bool SetControl(uint32_t /*id*/, int32_t /*value*/) { return false; }
};
