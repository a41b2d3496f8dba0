#include "platform/host/SdlX11Connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <bitset>
#include <cstdio>
#include <string>

namespace {

void (*sWhenLost)() = nullptr;

int ConnectionLost(Display*) {
    if (sWhenLost != nullptr) sWhenLost();
    // Not reached when the watcher ends the process; Xlib exits otherwise.
    return 0;
}

bool sSurviving = false;
XErrorHandler sPreviousHandler = nullptr;
std::bitset<256> sToldCodes;
unsigned long sSurvived = 0;

// The request's name as Xlib knows it ("X_SendEvent"), or its number.
std::string RequestName(Display* display, int requestCode) {
    const std::string number = std::to_string(requestCode);
    char name[128] = {0};
    XGetErrorDatabaseText(display, "XRequest", number.c_str(), "", name, sizeof name);
    return name[0] != '\0' ? std::string(name) : "request " + number;
}

// Only reads Xlib's tables: an error handler must send the server nothing.
int ErrorReported(Display* display, XErrorEvent* error) {
    ++sSurvived;
    if (sToldCodes.test(error->error_code)) return 0;
    sToldCodes.set(error->error_code);
    char text[160] = {0};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "scopecam: the display refused %s (%s, resource 0x%lx); going on (told once for this error)\n",
                 RequestName(display, error->request_code).c_str(), text, error->resourceid);
    std::fflush(stderr);
    return 0;
}

}  // namespace

void WatchDisplayConnection(void (*lost)()) {
    sWhenLost = lost;
    XSetIOErrorHandler(ConnectionLost);
}

void SurviveDisplayErrors() {
    if (sSurviving) return;
    sSurviving = true;
    sToldCodes.reset();
    sSurvived = 0;
    sPreviousHandler = XSetErrorHandler(ErrorReported);
}

void KeepSurvivingDisplayErrors() {
    if (!sSurviving) return;
    // Setting the handler sends the server nothing; whatever put another one in place
    // (a library's own, or Xlib's default, which ends the process) is kept as the
    // one to put back at the end.
    XErrorHandler previous = XSetErrorHandler(ErrorReported);
    if (previous != ErrorReported) sPreviousHandler = previous;
}

void StopSurvivingDisplayErrors() {
    if (!sSurviving) return;
    sSurviving = false;
    XSetErrorHandler(sPreviousHandler);
    sPreviousHandler = nullptr;
}

unsigned long SurvivedDisplayErrors() { return sSurvived; }

namespace {

::Display* DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

}  // namespace

int DisplayDescriptorOf(SDL_Window* window) {
    ::Display* display = DisplayOf(window);
    return display != nullptr ? ConnectionNumber(display) : -1;
}

bool DisplayEventsWaiting(SDL_Window* window) {
    ::Display* display = DisplayOf(window);
    return display != nullptr && XEventsQueued(display, QueuedAfterFlush) > 0;
}
