// Requests to the X server made the way a desktop program makes them by mistake: about
// a window that is gone. They travel on the connection SDL holds for a desktop window,
// so that the error comes back to this process's error handler.
//
// Kept apart from the toolbox headers: X11's headers define names (Cursor, Window)
// the toolbox uses too.
#pragma once

#include <SDL.h>

// XSendEvent of an expose event to windowId (BadWindow when it is gone), then a round
// trip so that the error has come back. False when through is not an X11 window.
bool SendEventToXWindow(SDL_Window* through, unsigned long windowId);
// XMapWindow of windowId (BadWindow when it is gone), then a round trip.
bool MapXWindow(SDL_Window* through, unsigned long windowId);
// XFillRectangle on windowId as a drawable (BadDrawable when it is gone), then a round
// trip.
bool FillXDrawable(SDL_Window* through, unsigned long windowId);
