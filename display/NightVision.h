// Night vision for the frames on the screen: while it is on, every frame window shows
// its camera pixels in red alone, each pixel's luminance put into the red byte with
// green and blue zero, so that nothing on the screen but red light reaches the
// observer's dark-adapted eyes. It is a way of showing frames only: the frame buffers
// themselves, and so the pictures, movies and guiding, never see it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class GWorldWrapper;

// One row of width pixels: src's luminance (Rec. 709 weights 54, 183, 19 out of 256,
// so that white stays 255) into dst's red byte, green and blue 0. src and dst are
// different rows. Byte 0 of each pixel is copied; nothing past width is touched.
void LuminanceRowToRed(const uint8_t* src, uint8_t* dst, int width);

// The whole of src into dst, row by row; false (and dst untouched) when their sizes
// differ.
bool ConvertFrameToNightRed(GWorldWrapper& src, GWorldWrapper& dst);

// The red copies the frame windows show while night vision is on, one buffer for each
// frame size shown (the full frames and the quarter-size channels).
class NightVisionFrames {
public:
    NightVisionFrames();
    ~NightVisionFrames();
    NightVisionFrames(const NightVisionFrames&) = delete;
    NightVisionFrames& operator=(const NightVisionFrames&) = delete;

    void SetOn(bool on) { on_ = on; }
    bool IsOn() const { return on_; }
    // What a window shows of frame: frame itself while night vision is off, else its
    // red copy, made now. The copy lasts until the next call for a frame of its size.
    GWorldWrapper& Shown(GWorldWrapper& frame);

private:
    GWorldWrapper& ScratchOfSizeOf(GWorldWrapper& frame);

    bool on_ = false;
    std::vector<std::unique_ptr<GWorldWrapper>> scratches_;
};
