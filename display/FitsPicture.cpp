#include "display/FitsPicture.h"

#include <cstdint>

#include "processing/FramePixels.h"

namespace {

// One component of each pixel of a row (byte offset within the pixel) into samples.
void CopyComponentRow(const uint8_t* row, int width, int component, uint16_t* samples) {
    for (int x = 0; x < width; ++x) samples[x] = row[4 * x + component];
}

}  // namespace

FitsImage FitsImageOfFrame(GWorldWrapper& frame, SampleLayout samples) {
    LockedFramePixels locked(frame);
    const FramePixels& pixels = locked.Pixels();
    FitsImage image;
    image.width = pixels.width;
    image.height = pixels.height;
    image.bitsPerSample = 8;
    // The raw sample of a grey or mosaic pixel is in every colour byte; green is taken,
    // as the movies take it.
    static constexpr int kColourPlanes[] = {kRedByte, kGreenByte, kBlueByte};
    static constexpr int kSamplePlane[] = {kGreenByte};
    const bool colour = samples == SampleLayout::kColour;
    image.planes = colour ? 3 : 1;
    const int* components = colour ? kColourPlanes : kSamplePlane;
    const size_t planeSize = static_cast<size_t>(image.width) * image.height;
    image.samples.resize(planeSize * image.planes);
    for (int plane = 0; plane < image.planes; ++plane) {
        uint16_t* out = image.samples.data() + plane * planeSize;
        for (int y = 0; y < image.height; ++y)
            CopyComponentRow(pixels.Row(y), image.width, components[plane], out + static_cast<size_t>(y) * image.width);
    }
    return image;
}

FitsImage FitsImageOfDeepFrame(const DeepFrame& frame) {
    FitsImage image;
    image.width = frame.width;
    image.height = frame.height;
    image.planes = 1;
    image.bitsPerSample = 16;
    image.samples = frame.samples;
    return image;
}

std::string BayerPatternName(SampleLayout samples) {
    switch (samples) {
        case SampleLayout::kBayerGRBG: return "GRBG";
        case SampleLayout::kBayerRGGB: return "RGGB";
        case SampleLayout::kBayerBGGR: return "BGGR";
        case SampleLayout::kBayerGBRG: return "GBRG";
        case SampleLayout::kColour:
        case SampleLayout::kMono: break;
    }
    return "";
}
