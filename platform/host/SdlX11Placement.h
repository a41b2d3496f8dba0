// Where a desktop window's content sits on the screen, read and set through the X
// server itself.
//
// A window manager that frames windows (reparenting them) places the frame where a
// window asks to be put, unless the window says its place is the content's own
// (static gravity): then the frame goes round the content wherever that was asked to
// be. SDL's own placing makes up for the frame only once the manager has published
// its edges, so a window placed before that lands lower and further right by the
// frame, and the next run's place, kept from where it landed, lower still. With
// static gravity and the content's place read from the server, the toolbox's place
// is the content's, under any manager and from the first map.
//
// The screen's density, for the interface scale, is the one the desktop sets for its
// own text (the Xft.dpi resource, which desktops raise on dense screens), else the one
// the X server gives from the screen's size in millimetres.
//
// Kept apart from the toolbox headers: X11's headers define names (Cursor, Window)
// the toolbox uses too.
#pragma once

#include <optional>

struct SDL_Window;

struct DesktopPlace {
    int x = 0;
    int y = 0;
};

// Asks the window manager to take the window's places as its content's (static
// gravity). Before the window is first shown; false when it is no X11 window.
bool KeepContentPlace(SDL_Window* window);
// Asks for the content's top-left at (x, y) on the screen.
void MoveContentTo(SDL_Window* window, int x, int y);
// The content's top-left on the screen as the X server has it now.
std::optional<DesktopPlace> ContentPlaceOf(SDL_Window* window);
// The dots per inch of the screen window is on, as said above; none when unknown.
std::optional<double> DesktopDotsPerInch(SDL_Window* window);
