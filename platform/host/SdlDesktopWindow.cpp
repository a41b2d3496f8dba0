#include "platform/host/SdlDesktopWindow.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/host/SdlX11Placement.h"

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

std::unique_ptr<SdlDesktopWindow> SdlDesktopWindow::Create(WindowPtr w, int scalePercent, std::string& error) {
    const auto desktop = [scalePercent](int toolbox) { return toolbox * scalePercent / 100; };
    SDL_Window* window = SDL_CreateWindow(DesktopTitle(w).c_str(), desktop(w->origin.h), desktop(w->origin.v),
                                          desktop(WidthOf(w)), desktop(HeightOf(w)), FlagsFor(w));
    if (window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // The places asked for are the content's, framed or not (SdlX11Placement.h).
    KeepContentPlace(window);
    std::unique_ptr<SdlDesktopWindow> d(new SdlDesktopWindow(window));
    d->scalePercent_ = scalePercent;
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
        ApplySize();
    }
    if (w->origin != origin_) {
        origin_ = w->origin;
        ApplyPlace();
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

void SdlDesktopWindow::ApplySize() { SDL_SetWindowSize(window_, ToDesktop(width_), ToDesktop(height_)); }

void SdlDesktopWindow::ApplyPlace() { MoveContentTo(window_, ToDesktop(origin_.h), ToDesktop(origin_.v)); }

void SdlDesktopWindow::ForceSize(WindowPtr w) {
    width_ = WidthOf(w);
    height_ = HeightOf(w);
    int dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &dw, &dh);
    if (dw != ToDesktop(width_) || dh != ToDesktop(height_)) ApplySize();
}

void SdlDesktopWindow::ChangeScale(WindowPtr w, int scalePercent) {
    if (scalePercent == scalePercent_) return;
    scalePercent_ = scalePercent;
    width_ = WidthOf(w);
    height_ = HeightOf(w);
    origin_ = w->origin;
    ApplySize();
    ApplyPlace();
    if (shown_) Present(w);
}

Point SdlDesktopWindow::DesktopOrigin() const {
    int x = 0, y = 0;
    if (const std::optional<DesktopPlace> place = ContentPlaceOf(window_)) {
        x = place->x;
        y = place->y;
    } else {
        SDL_GetWindowPosition(window_, &x, &y);
    }
    return Point{static_cast<int16_t>(FromDesktop(y)), static_cast<int16_t>(FromDesktop(x))};
}

// A size between two toolbox sizes counts as the nearer one.
void SdlDesktopWindow::DesktopSize(int* width, int* height) const {
    int dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &dw, &dh);
    *width = (dw * 100 + scalePercent_ / 2) / scalePercent_;
    *height = (dh * 100 + scalePercent_ / 2) / scalePercent_;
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

// The toolbox column under each of count desktop columns at the scale (every toolbox
// pixel a run of desktop pixels: 1.5 each at 150 %, alternately one and two), kept
// until the width or the scale changes.
void SdlDesktopWindow::PrepareColumnMap(int count) {
    if (static_cast<int>(columnMap_.size()) == count && columnMapScale_ == scalePercent_) return;
    columnMap_.resize(static_cast<size_t>(count));
    for (int d = 0; d < count; ++d) columnMap_[static_cast<size_t>(d)] = d * 100 / scalePercent_;
    columnMapScale_ = scalePercent_;
    widened_.resize(static_cast<size_t>(count));
}

// At the top-left, pixel for pixel or scaled up; a frame the window manager made
// larger than the toolbox window shows black beyond it.
void SdlDesktopWindow::CopyIntoSurface(SDL_Surface& surface, const PixMap& pm, int width, int height) {
    const int rows = std::min(ToDesktop(height), surface.h);
    const int columns = std::min(ToDesktop(width), surface.w);
    const Uint32 format = surface.format->format;
    const int bytesPerPixel = surface.format->BytesPerPixel;
    const bool reversible = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const bool scaled = scalePercent_ != 100;
    if (scaled) PrepareColumnMap(columns);
    auto* pixels = static_cast<uint8_t*>(surface.pixels);
    for (int y = 0; y < surface.h; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * surface.pitch;
        int copied = 0;
        if (y < rows) {
            const int from = y * 100 / scalePercent_;
            if (y > 0 && (y - 1) * 100 / scalePercent_ == from) {
                // The same toolbox row as the desktop row above it.
                std::memcpy(row, row - surface.pitch, static_cast<size_t>(columns) * bytesPerPixel);
            } else {
                const auto* source =
                    reinterpret_cast<const uint32_t*>(pm.baseAddr + static_cast<size_t>(from) * pm.RowBytes());
                if (scaled) {
                    // The row widened in toolbox pixels, before its bytes are turned.
                    for (int x = 0; x < columns; ++x)
                        widened_[static_cast<size_t>(x)] = source[columnMap_[static_cast<size_t>(x)]];
                    source = widened_.data();
                }
                if (reversible)
                    ReverseByteOrderRow(source, reinterpret_cast<uint32_t*>(row), columns);
                else
                    SDL_ConvertPixels(columns, 1, SDL_PIXELFORMAT_BGRX8888, source, columns * 4, format, row,
                                      surface.pitch);
            }
            copied = columns;
        }
        // Black: zero in every packed format the X server offers.
        std::memset(row + static_cast<size_t>(copied) * bytesPerPixel, 0,
                    static_cast<size_t>(surface.w - copied) * bytesPerPixel);
    }
}

void SdlDesktopWindow::ShowAgain(WindowPtr w) {
    if (IsProgramWindow(w) && w->updatePending)
        Draw();
    else
        Present(w);
}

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
