/*
 * Wraps one offscreen QuickDraw graphics world. The constructor and UpdateGWorldFromRect allocate
 * it at a depth, size and optional colour table, read its pixel map and row stride, and fill it
 * white. StartUsingGWorld and FinishUsingGWorld lock the pixels and make the world the current
 * port, then restore the port kept in two class-wide statics. The CopyWorldBits overloads dither
 * all or part of the image into the current port or into a given one.
 */
#include "image/GWorldWrapper.h"

#include <new>

CGrafPtr GWorldWrapper::sOldGW = nullptr;
GDHandle GWorldWrapper::sOldGD = nullptr;

namespace {
CTabHandle TableFor(int colorTableId) {
    // -1 asks for no colour table, so NewGWorld and UpdateGWorld are given null.
    return colorTableId == -1 ? nullptr : GetCTable(static_cast<int16_t>(colorTableId));
}
}  // namespace

GWorldWrapper::GWorldWrapper(int depth, Rect bounds, int colorTableId)
    : bounds(bounds), depth(depth), colorTableId(colorTableId) {
    colorTable = TableFor(colorTableId);
    OSErr err = NewGWorld(&gWorld, static_cast<int16_t>(depth), &bounds, colorTable, nullptr, 0);
    // Throwing here means the destructor never runs, so DisposeGWorld never sees a world that was
    // not made.
    if (err == memFullErr || gWorld == nullptr) throw std::bad_alloc();
    TakePixMap();
    EraseGWorldRect();
}

GWorldWrapper::~GWorldWrapper() { DisposeGWorld(gWorld); }

// The flag bits at the top of the row-bytes word are cleared; the rest is the stride.
void GWorldWrapper::TakePixMap() {
    StartUsingGWorld();
    // The pixel map and stride are read while the pixels are locked.
    srcPixMap = GetGWorldPixMap(gWorld);
    srcRowBytes = static_cast<int>(srcPixMap->rowBytes & PixMap::kRowBytesMask);
    FinishUsingGWorld();
    pixMap = GetGWorldPixMap(gWorld);
}

void GWorldWrapper::StartUsingGWorld() {
    GetGWorld(&sOldGW, &sOldGD);
    if (!LockPixels(GetGWorldPixMap(gWorld))) SysBeep(1);
    SetGWorld(gWorld, nullptr);
}

void GWorldWrapper::FinishUsingGWorld() {
    SetGWorld(sOldGW, sOldGD);
    UnlockPixels(GetGWorldPixMap(gWorld));
}

void GWorldWrapper::EraseGWorldRect() {
    StartUsingGWorld();
    BackColor(whiteColor);
    Rect r;
    GetPortBounds(gWorld, &r);
    EraseRect(&r);
    FinishUsingGWorld();
}

void GWorldWrapper::CopyToCurrentPort(const Rect& src, const Rect& dst) {
    LockPixels(pixMap);
    CopyBits(pixMap, GetPortBitMapForCopyBits(CurrentPort()), &src, &dst, ditherCopy, nullptr);
    UnlockPixels(pixMap);
}

void GWorldWrapper::CopyWorldBits(Rect dst) {
    Rect src;
    GetPortBounds(gWorld, &src);
    CopyToCurrentPort(src, dst);
}

void GWorldWrapper::CopyWorldBits(Rect src, Rect dst) { CopyToCurrentPort(src, dst); }

void GWorldWrapper::CopyWorldBits(Rect dst, GrafPtr port) {
    Rect src;
    GetPortBounds(gWorld, &src);
    CopyWorldBits(src, dst, port);
}

void GWorldWrapper::CopyWorldBits(Rect src, Rect dst, GrafPtr port) {
    CGrafPtr savedPort;
    GDHandle savedDevice;
    // The current port and device are saved first, so drawing into port leaves the caller's port
    // as it was.
    GetGWorld(&savedPort, &savedDevice);
    SetPort(port);
    CopyToCurrentPort(src, dst);
    SetGWorld(savedPort, savedDevice);
}

GWorldWrapper::ResizeResult GWorldWrapper::UpdateGWorldFromRect(Rect newBounds) {
    colorTable = TableFor(colorTableId);
    const GWorldFlags flags = UpdateGWorld(&gWorld, static_cast<int16_t>(depth), &newBounds, colorTable, nullptr, 0);
    // The size is claimed only for memory that holds it.
    if ((flags & gwFlagErr) != 0) return ResizeResult::kOutOfMemory;
    // The world may have been allocated anew, so the pixel map and stride are read again before
    // the erase.
    TakePixMap();
    EraseGWorldRect();
    bounds = newBounds;
    return ResizeResult::kResized;
}
