// Offscreen buffers: pixel memory for ports, and the graphics-world calls over it.
#include <cstring>
#include <new>

#include "platform/ToolboxState.h"

namespace {

// Rows are padded by at least 16 bytes and kept 16-byte aligned, so that every pixel
// loop meets padding at the end of a row.
int PaddedRowBytes(int width, int depth) {
    // 1-bit pixels pack 8 per byte, rounded up; 32-bit pixels take 4 bytes. Width 100 at depth 32
    // uses 400 bytes, padded to (400 + 31) & ~15 = 416; at depth 1 it uses 13, padded to 32.
    int used = depth == 1 ? (width + 7) / 8 : width * 4;
    return (used + 16 + 15) & ~15;
}

void FillWhite(uint8_t* base, int rowBytes, int width, int height, int depth) {
    if (depth == 1) {
        // At depth 1 white is all-zero bits, so the whole buffer, padding included, is cleared.
        std::memset(base, 0, static_cast<size_t>(rowBytes) * height);
        return;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* p = base + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = 0;
            // Every pixel gets first byte 0 and the other three 255; padding bytes are not
            // written.
            p[1] = p[2] = p[3] = 255;
        }
    }
}

void ResetPortState(GrafPort* port, const Rect& bounds) {
    port->portRect = bounds;
    // A clip far beyond any buffer, so nothing is clipped until a caller sets one.
    port->clipRect = MakeRect(-32767, -32767, 32767, 32767);
    port->pnLoc = Point{};
    port->pnSize = Point{1, 1};
    port->pnPat = *GetQDBlackPattern();
    port->fgColor = RGBColor{0, 0, 0};
    port->bkColor = RGBColor{65535, 65535, 65535};
}

}  // namespace

OSErr AllocatePortPixels(GrafPort* port, const Rect& bounds, int depth) {
    // Only depths 1 and 32 are laid out by PaddedRowBytes and FillWhite.
    if (depth != 1 && depth != 32) return paramErr;
    int width = std::max(0, RectWidth(bounds));
    int height = std::max(0, RectHeight(bounds));
    int rowBytes = PaddedRowBytes(width, depth);
    // One-shot: the flag clears as it fails this allocation, so the next one succeeds.
    if (Toolbox().failNextAllocation) {
        Toolbox().failNextAllocation = false;
        return memFullErr;
    }
    // An empty rectangle still gets one row, so baseAddr is never null after success, which
    // LockPixels relies on.
    size_t bytes = static_cast<size_t>(rowBytes) * std::max(height, 1);
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[bytes]);
    if (!storage) return memFullErr;
    FillWhite(storage.get(), rowBytes, width, height, depth);
    // The old buffer is replaced only once the new one is filled; every earlier return leaves the
    // port untouched.
    port->storage = std::move(storage);
    port->depth = depth;
    port->pixMap.baseAddr = port->storage.get();
    // rowBytes carries kPixMapFlag, so readers must mask it off to get the byte count.
    port->pixMap.rowBytes = static_cast<uint32_t>(rowBytes) | PixMap::kPixMapFlag;
    port->pixMap.bounds = bounds;
    port->pixMap.pixelSize = static_cast<int16_t>(depth);
    port->dirty = true;
    return noErr;
}

OSErr NewGWorld(GWorldPtr* world, int16_t depth, const Rect* bounds, CTabHandle, GDHandle,
                GWorldFlags) {
    *world = nullptr;
    auto port = std::make_unique<GrafPort>();
    port->kind = PortKind::kOffscreen;
    OSErr err = AllocatePortPixels(port.get(), *bounds, depth);
    // On failure the unique_ptr deletes the port and *world stays null.
    if (err != noErr) return err;
    // Pen, pattern and colours are reset only for a new world; UpdateGWorld keeps them.
    ResetPortState(port.get(), *bounds);
    *world = port.release();
    return noErr;
}

GWorldFlags UpdateGWorld(GWorldPtr* world, int16_t depth, const Rect* bounds, CTabHandle,
                         GDHandle, GWorldFlags) {
    GrafPort* port = *world;
    if (port == nullptr) return gwFlagErr;
    // The old image is not kept: the buffer comes back white at its new size. A failed
    // allocation leaves the old pixels and rectangles in place.
    if (AllocatePortPixels(port, *bounds, depth) != noErr) return gwFlagErr;
    port->portRect = *bounds;
    port->clipRect = MakeRect(-32767, -32767, 32767, 32767);
    return 0;
}

void DisposeGWorld(GWorldPtr world) {
    if (world == nullptr) return;
    ForgetPort(world);
    delete world;
}

void GetGWorld(CGrafPtr* port, GDHandle* device) {
    *port = Toolbox().currentPort;
    if (device) *device = Toolbox().currentDevice;
}

void SetGWorld(CGrafPtr port, GDHandle device) {
    Toolbox().currentPort = port;
    Toolbox().currentDevice = device;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return world ? &world->pixMap : nullptr; }

// Reports only whether the pix map has pixels; nothing moves, so UnlockPixels does nothing.
bool LockPixels(PixMapHandle pm) { return pm != nullptr && pm->baseAddr != nullptr; }
void UnlockPixels(PixMapHandle) {}
Ptr GetPixBaseAddr(PixMapHandle pm) { return pm ? reinterpret_cast<Ptr>(pm->baseAddr) : nullptr; }
CTabHandle GetCTable(int16_t) { return nullptr; }

// Arms or disarms the one-shot failure in AllocatePortPixels.
void FailNextGWorldAllocation(bool fail) { Toolbox().failNextAllocation = fail; }
