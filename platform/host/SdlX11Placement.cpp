/*
 * Reads and sets a window's on-screen place and finds the screen density by talking to the X
 * server directly. X11WindowOf gets the X display and window out of SDL's window-manager info. For
 * non-X11 windows it gives nothing, and the functions then return false or nothing, or in
 * MoveContentTo's case fall back to SDL's own positioning. DesktopDotsPerInch prefers the Xft.dpi
 * resource and otherwise works the density out from the screen's size.
 */
#include "platform/host/SdlX11Placement.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

std::optional<X11Window> X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

}  // namespace

bool KeepContentPlace(SDL_Window* window) {
    const std::optional<X11Window> x = X11WindowOf(window);
    if (!x) return false;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return false;
    long supplied = 0;
    // SDL has set the size hints already (fixed sizes, the place asked for): they stay.
    if (XGetWMNormalHints(x->display, x->window, hints, &supplied) == 0) hints->flags = 0;
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(x->display, x->window, hints);
    XFree(hints);
    return true;
}

void MoveContentTo(SDL_Window* window, int x, int y) {
    const std::optional<X11Window> w = X11WindowOf(window);
    if (!w) {
        SDL_SetWindowPosition(window, x, y);
        return;
    }
    XMoveWindow(w->display, w->window, x, y);
    // Flushes so the move reaches the server now, rather than at the next Xlib call that flushes.
    XFlush(w->display);
}

std::optional<DesktopPlace> ContentPlaceOf(SDL_Window* window) {
    const std::optional<X11Window> w = X11WindowOf(window);
    if (!w) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's own origin into root coordinates gives the content's top-left, not
    // the frame's.
    if (!XTranslateCoordinates(w->display, w->window, DefaultRootWindow(w->display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return DesktopPlace{x, y};
}

namespace {

std::optional<double> XftDotsPerInch(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        const double parsed = std::strtod(value.addr, nullptr);
        // A value that does not parse reads as 0 through strtod and is dropped along with negative
        // values, which leaves the screen-size fallback to decide.
        if (parsed > 0) dpi = parsed;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace

std::optional<double> DesktopDotsPerInch(SDL_Window* window) {
    const std::optional<X11Window> w = X11WindowOf(window);
    if (!w) return std::nullopt;
    if (const std::optional<double> xft = XftDotsPerInch(w->display)) return xft;
    const int screen = DefaultScreen(w->display);
    const int millimetres = DisplayWidthMM(w->display, screen);
    // A width of 0 mm means the server does not know it, so nothing is returned rather than
    // dividing by zero.
    if (millimetres <= 0) return std::nullopt;
    // Converts pixels per millimetre to inches, so 1920 pixels across 508 mm gives 1920 × 25.4 /
    // 508 = 96.
    return DisplayWidth(w->display, screen) * 25.4 / millimetres;
}
