#include "processing/Debayerize.h"

#include <new>

#include "image/GWorldWrapper.h"
#include "processing/DebayerSites.h"
#include "processing/FramePixels.h"

GWorldWrapper* gDebayerTempGW = nullptr;

namespace {

// The scratch buffer for a frame of rectangle r, made on first use. The program's
// frames all have one size; a frame of another size (a camera with another source
// size) resizes the buffer rather than let the passes run past it.
GWorldWrapper& ScratchBufferFor(const Rect& r) {
    if (gDebayerTempGW == nullptr) {
        gDebayerTempGW = new GWorldWrapper(32, r, -1);
    } else if (gDebayerTempGW->GetDim() != r &&
               gDebayerTempGW->UpdateGWorldFromRect(r) != GWorldWrapper::ResizeResult::kResized) {
        // The passes would run past a buffer of the old size: out of memory, as when
        // the buffer is made.
        throw std::bad_alloc();
    }
    return *gDebayerTempGW;
}

// Every byte the passes do not write then reads 0 in the result.
void PaintBlack(GWorldWrapper& buffer, const Rect& r) {
    buffer.StartUsingGWorld();
    ForeColor(blackColor);
    PaintRect(&r);
    buffer.FinishUsingGWorld();
}

uint8_t* PixelMemory(GWorldWrapper& buffer) {
    return reinterpret_cast<uint8_t*>(GetPixBaseAddr(GetGWorldPixMap(buffer.GetGWorldPtr())));
}

}  // namespace

void DebayerizeImageFromGreenChannel(GWorldWrapper& frame, BayerColor pattern, DebayerAlg algorithm) {
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    const Rect r = frame.GetDim();
    GWorldWrapper& scratch = ScratchBufferFor(r);
    PaintBlack(scratch, r);

    PixMapHandle framePixels = GetGWorldPixMap(frame.GetGWorldPtr());
    PixMapHandle scratchPixels = GetGWorldPixMap(scratch.GetGWorldPtr());
    LockPixels(framePixels);
    LockPixels(scratchPixels);
    // Both buffers have the same rectangle and so the same row bytes.
    const int rowBytes = frame.GetSrcRowBytes();
    if (scratch.GetSrcRowBytes() == rowBytes) {
        Debayerize(PixelMemory(frame), PixelMemory(scratch), r.right, r.bottom, rowBytes, rowBytes - 4 * r.right,
                   pattern, algorithm);
    }
    UnlockPixels(scratchPixels);
    UnlockPixels(framePixels);
    SetGWorld(savedPort, savedDevice);

    scratch.CopyWorldBits(r, frame.GetGWorldPtr());
}

namespace {

// Paints black the pixels of r that the method leaves unwritten, so that what the
// destination held before never shows through: none for the Laplacian method, whose
// first pass gives every pixel all four bytes; row 0 and column 0 for the bilinear
// method on a frame of two rows and columns or more; otherwise the whole frame.
void PaintUnwrittenBlack(GWorldWrapper& buffer, const Rect& r, BayerColor pattern, DebayerAlg algorithm) {
    const bool knownPattern = pattern >= kGRBG && pattern <= kGBRG;
    if (knownPattern && algorithm == kLaplacianSecondOrder) return;
    if (knownPattern && algorithm == kBilinear && RectWidth(r) >= 2 && RectHeight(r) >= 2) {
        PaintBlack(buffer, MakeRect(r.left, r.top, r.right, r.top + 1));
        PaintBlack(buffer, MakeRect(r.left, r.top + 1, r.left + 1, r.bottom));
        return;
    }
    PaintBlack(buffer, r);
}

}  // namespace

bool DebayerizeImageInto(GWorldWrapper& from, GWorldWrapper& to, BayerColor pattern, DebayerAlg algorithm) {
    const Rect r = to.GetDim();
    if (from.GetDim() != r || from.GetSrcRowBytes() != to.GetSrcRowBytes() || &from == &to) return false;
    if (!CopiesIntoFrameExactly(to)) return false;
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    PaintUnwrittenBlack(to, r, pattern, algorithm);
    PixMapHandle fromPixels = GetGWorldPixMap(from.GetGWorldPtr());
    PixMapHandle toPixels = GetGWorldPixMap(to.GetGWorldPtr());
    LockPixels(fromPixels);
    LockPixels(toPixels);
    const int rowBytes = to.GetSrcRowBytes();
    Debayerize(PixelMemory(from), PixelMemory(to), r.right, r.bottom, rowBytes, rowBytes - 4 * r.right, pattern,
               algorithm);
    UnlockPixels(toPixels);
    UnlockPixels(fromPixels);
    SetGWorld(savedPort, savedDevice);
    return true;
}

bool PixelPathAvailable(PixelPath path) {
    switch (path) {
        case PixelPath::kPlain:
            return true;
        case PixelPath::kVector:
            return kDefaultPixelPath == PixelPath::kVector;
        case PixelPath::kAvx2:
            return __builtin_cpu_supports("avx2");
        case PixelPath::kAvx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
    }
    return false;
}

PixelPath BestPixelPath() {
    static const PixelPath best = PixelPathAvailable(PixelPath::kAvx512) ? PixelPath::kAvx512
                                  : PixelPathAvailable(PixelPath::kAvx2) ? PixelPath::kAvx2
                                                                         : kDefaultPixelPath;
    return best;
}

void Debayerize(const unsigned char* src, unsigned char* dst, int width, int height, int rowBytes, int rowRemainder,
                BayerColor pattern, DebayerAlg algorithm, PixelPath path) {
    switch (algorithm) {
        case kNearestNeighbor:
            DebayerizeNearestNeighbor(src, dst, width, height, rowBytes, rowRemainder, pattern, path);
            break;
        case kBilinear:
            DebayerizeBilinear(src, dst, width, height, rowBytes, rowRemainder, pattern, path);
            break;
        case kLaplacianSecondOrder:
            DebayerizeLinearInterpolationLaplacianSecondOrder(src, dst, width, height, rowBytes, rowRemainder, pattern,
                                                              path);
            break;
        default:  // an unknown method writes nothing: the result stays black
            break;
    }
}

void Debayerize(const unsigned char* src, unsigned char* dst, int width, int height, int rowBytes, int rowRemainder,
                BayerColor pattern, DebayerAlg algorithm) {
    Debayerize(src, dst, width, height, rowBytes, rowRemainder, pattern, algorithm, BestPixelPath());
}
