/*
 * Makes red-only copies of frames for night vision. ConvertFrameToNightRed walks the rows of two
 * frames of equal size and hands each pair of rows to LuminanceRowToRed, which writes each pixel's
 * weighted luminance into the red byte. NightVisionFrames::Shown returns the frame itself while
 * off; while on, it converts the frame into a scratch buffer from ScratchOfSizeOf, so the next
 * frame of that size overwrites the copy.
 */
#include "display/NightVision.h"

#include <bit>
#include <cstring>

#include "image/GWorldWrapper.h"

namespace {

// Rec. 709 luma weights in 256ths; they add up to 256, so grey g gives g exactly.
constexpr uint32_t kRedWeight = 54;
constexpr uint32_t kGreenWeight = 183;
constexpr uint32_t kBlueWeight = 19;

// Rows start rowBytes apart, so any padding at the end of a row is skipped; y is widened before
// the multiply.
uint8_t* RowOf(GWorldWrapper& frame, int y) {
    return reinterpret_cast<uint8_t*>(GetPixBaseAddr(frame.GetSrcPixMap())) +
           static_cast<ptrdiff_t>(y) * frame.GetSrcRowBytes();
}

}  // namespace

// Whole pixels as 32-bit words, in the shape the compiler vectorises; the shifts pick
// the bytes of memory order 0, red, green, blue on this little-endian machine.
void LuminanceRowToRed(const uint8_t* __restrict src, uint8_t* __restrict dst, int width) {
    static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
    for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, src + 4 * x, 4);
        const uint32_t red = (pixel >> 8) & 0xFF, green = (pixel >> 16) & 0xFF, blue = pixel >> 24;
        // Adding 128 rounds to nearest: white gives (256 × 255 + 128) >> 8 = 255, and pure red 255
        // gives (13770 + 128) >> 8 = 54.
        const uint32_t luminance = (kRedWeight * red + kGreenWeight * green + kBlueWeight * blue + 128) >> 8;
        const uint32_t shown = (pixel & 0xFF) | (luminance << 8);
        std::memcpy(dst + 4 * x, &shown, 4);
    }
}

bool ConvertFrameToNightRed(GWorldWrapper& src, GWorldWrapper& dst) {
    const Rect size = src.GetDim();
    const Rect dstSize = dst.GetDim();
    if (RectWidth(size) != RectWidth(dstSize) || RectHeight(size) != RectHeight(dstSize)) return false;
    const int width = RectWidth(size);
    for (int y = 0; y < RectHeight(size); ++y) LuminanceRowToRed(RowOf(src, y), RowOf(dst, y), width);
    return true;
}

NightVisionFrames::NightVisionFrames() = default;

NightVisionFrames::~NightVisionFrames() = default;

GWorldWrapper& NightVisionFrames::Shown(GWorldWrapper& frame) {
    if (!on_) return frame;
    GWorldWrapper& red = ScratchOfSizeOf(frame);
    // The scratch matches the frame's width and height, so the size check in the conversion
    // passes.
    ConvertFrameToNightRed(frame, red);
    return red;
}

GWorldWrapper& NightVisionFrames::ScratchOfSizeOf(GWorldWrapper& frame) {
    const Rect size = frame.GetDim();
    for (const auto& scratch : scratches_) {
        const Rect d = scratch->GetDim();
        if (RectWidth(d) == RectWidth(size) && RectHeight(d) == RectHeight(size)) return *scratch;
    }
    // Buffers are held by unique_ptr, so references handed out earlier stay valid when the vector
    // grows.
    scratches_.push_back(std::make_unique<GWorldWrapper>(32, size, -1));
    return *scratches_.back();
}
