/*
 * Each function borrows the X Display that SDL opened for a window and sends one request about a
 * window id. XSync then waits for the server's replies, so any error caused by the request has
 * reached the error handler before the function returns.
 */
#include "tests/support/XRequests.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

Display* DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // SDL_VERSION must fill info.version before SDL_GetWindowWMInfo fills the rest; a null window,
    // a failed query or a non-X11 backend yields nullptr.
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

}  // namespace

bool SendEventToXWindow(SDL_Window* through, unsigned long windowId) {
    Display* display = DisplayOf(through);
    if (display == nullptr) return false;
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.window = windowId;
    event.xexpose.width = 1;
    event.xexpose.height = 1;
    XSendEvent(display, windowId, False, ExposureMask, &event);
    XSync(display, False);
    return true;
}

bool MapXWindow(SDL_Window* through, unsigned long windowId) {
    Display* display = DisplayOf(through);
    if (display == nullptr) return false;
    XMapWindow(display, windowId);
    XSync(display, False);
    return true;
}

bool FillXDrawable(SDL_Window* through, unsigned long windowId) {
    Display* display = DisplayOf(through);
    if (display == nullptr) return false;
    // Draws a 4x4 rectangle with the screen's default GC.
    XFillRectangle(display, windowId, DefaultGC(display, DefaultScreen(display)), 0, 0, 4, 4);
    XSync(display, False);
    return true;
}
