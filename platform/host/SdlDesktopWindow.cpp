#include "platform/host/SdlDesktopWindow.h"

#include <algorithm>
#include <cstring>

namespace {

// The toolbox's word (memory bytes unused, red, green, blue) read little-endian is the
// desktop's usual 0xXXRRGGBB word with its bytes reversed.
// Built also for processors with AVX2, where the loop runs eight pixels at a time.
__attribute__((target_clones("avx2", "default"))) void ReverseByteOrderRow(const uint32_t* __restrict from,
                                                                           uint32_t* __restrict to, int count) {
    for (int x = 0; x < count; ++x) to[x] = __builtin_bswap32(from[x]);
}

int WidthOf(WindowPtr w) { return RectWidth(w->portRect); }
int HeightOf(WindowPtr w) { return RectHeight(w->portRect); }

Uint32 FlagsFor(WindowPtr w) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    switch (w->role) {
        case WindowRole::kDocument:
            if (w->hasGrowBox) flags |= SDL_WINDOW_RESIZABLE;
            break;
        case WindowRole::kDialog:
            break;
        case WindowRole::kMenuBar:
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
            break;
        case WindowRole::kPopup:
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                     SDL_WINDOW_POPUP_MENU;
            break;
    }
    return flags;
}

// The menu bar and the menus have no title of their own; the desktop lists them by
// these names.
std::string DesktopTitle(WindowPtr w) {
    if (!w->title.empty()) return w->title;
    switch (w->role) {
        case WindowRole::kMenuBar: return "Menu bar";
        case WindowRole::kPopup: return "Menu";
        default: return "";
    }
}

}  // namespace

std::unique_ptr<SdlDesktopWindow> SdlDesktopWindow::Create(WindowPtr w, std::string& error) {
    SDL_Window* window = SDL_CreateWindow(DesktopTitle(w).c_str(), w->origin.h, w->origin.v,
                                          WidthOf(w), HeightOf(w), FlagsFor(w));
    if (window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlDesktopWindow> d(new SdlDesktopWindow(window));
    d->origin_ = w->origin;
    d->width_ = WidthOf(w);
    d->height_ = HeightOf(w);
    d->title_ = DesktopTitle(w);
    return d;
}

SdlDesktopWindow::SdlDesktopWindow(SDL_Window* window) : window_(window) {}

SdlDesktopWindow::~SdlDesktopWindow() { SDL_DestroyWindow(window_); }

void SdlDesktopWindow::Follow(WindowPtr w) {
    std::string title = DesktopTitle(w);
    if (title != title_) {
        title_ = title;
        SDL_SetWindowTitle(window_, title_.c_str());
    }
    if (WidthOf(w) != width_ || HeightOf(w) != height_) {
        width_ = WidthOf(w);
        height_ = HeightOf(w);
        SDL_SetWindowSize(window_, width_, height_);
    }
    if (w->origin != origin_) {
        origin_ = w->origin;
        SDL_SetWindowPosition(window_, origin_.h, origin_.v);
    }
    if (w->visible != shown_) {
        shown_ = w->visible;
        if (shown_) {
            SDL_ShowWindow(window_);
            // A program window about to be drawn shows what it showed before (black
            // the first time) rather than pixels the program has still to draw.
            if (IsProgramWindow(w) && w->updatePending)
                Draw();
            else
                Present(w);
        } else {
            SDL_HideWindow(window_);
        }
    }
}

void SdlDesktopWindow::AcceptPlace(Point origin) { origin_ = origin; }

void SdlDesktopWindow::ForceSize(WindowPtr w) {
    width_ = WidthOf(w);
    height_ = HeightOf(w);
    int dw = 0, dh = 0;
    DesktopSize(&dw, &dh);
    if (dw != width_ || dh != height_) SDL_SetWindowSize(window_, width_, height_);
}

Point SdlDesktopWindow::DesktopOrigin() const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    return Point{static_cast<int16_t>(y), static_cast<int16_t>(x)};
}

void SdlDesktopWindow::DesktopSize(int* width, int* height) const {
    SDL_GetWindowSize(window_, width, height);
}

void SdlDesktopWindow::Present(WindowPtr w) {
    const PixMap& pm = w->pixMap;
    const int width = RectWidth(pm.bounds), height = RectHeight(pm.bounds);
    if (pm.baseAddr == nullptr || pm.pixelSize != 32 || width <= 0 || height <= 0) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    CopyIntoSurface(*surface, pm, width, height);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    filledSurface_ = surface;
    filledWidth_ = surface->w;
    filledHeight_ = surface->h;
    if (shown_) SDL_UpdateWindowSurface(window_);
}

// Pixel for pixel at the top-left; a frame the window manager made larger than the
// toolbox window shows black beyond it.
void SdlDesktopWindow::CopyIntoSurface(SDL_Surface& surface, const PixMap& pm, int width, int height) {
    const int rows = std::min(height, surface.h);
    const int columns = std::min(width, surface.w);
    const Uint32 format = surface.format->format;
    const int bytesPerPixel = surface.format->BytesPerPixel;
    auto* pixels = static_cast<uint8_t*>(surface.pixels);
    for (int y = 0; y < surface.h; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * surface.pitch;
        int copied = 0;
        if (y < rows) {
            const uint8_t* from = pm.baseAddr + static_cast<size_t>(y) * pm.RowBytes();
            if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)
                ReverseByteOrderRow(reinterpret_cast<const uint32_t*>(from), reinterpret_cast<uint32_t*>(row), columns);
            else
                SDL_ConvertPixels(columns, 1, SDL_PIXELFORMAT_BGRX8888, from, pm.RowBytes(), format, row,
                                  surface.pitch);
            copied = columns;
        }
        // Black: zero in every packed format the X server offers.
        std::memset(row + static_cast<size_t>(copied) * bytesPerPixel, 0,
                    static_cast<size_t>(surface.w - copied) * bytesPerPixel);
    }
}

void SdlDesktopWindow::ShowAgain() { Draw(); }

// The window's surface keeps the pixels presented last until the window's size
// changes; a surface made anew for a new size shows black until the next present.
void SdlDesktopWindow::Draw() {
    if (!shown_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (surface != filledSurface_ || surface->w != filledWidth_ || surface->h != filledHeight_) {
        SDL_FillRect(surface, nullptr, 0);
        filledSurface_ = surface;
        filledWidth_ = surface->w;
        filledHeight_ = surface->h;
    }
    SDL_UpdateWindowSurface(window_);
}
