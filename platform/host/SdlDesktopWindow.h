// The desktop window that shows one toolbox window: a window of the desktop whose
// content is the toolbox window's content, pixel for pixel at the interface scale of
// 100 %, each toolbox pixel a block of 1.5 or 2 desktop pixels at 150 or 200 % (the
// toolbox's places and sizes likewise, so that the toolbox's screen is the desktop's
// divided by the scale). The pixels go into the
// window's own surface (shared memory with the X server), turned from the toolbox's
// byte order (unused, red, green, blue) into the desktop's on the way.
//
// By role: program windows and dialogs get the desktop's frame (resizable when the
// toolbox window has a grow box); the menu bar is a thin window without a frame at the
// top of the screen; pull-down and pop-up menus are frameless pop-up windows.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Windows.h"

// A desktop length or coordinate in toolbox pixels at the scale: rounded down (also
// below zero), so that a point inside a scaled toolbox pixel belongs to that pixel.
inline int DesktopToToolbox(int desktop, int scalePercent) {
    const int scaled = desktop * 100;
    return scaled >= 0 ? scaled / scalePercent : -((-scaled + scalePercent - 1) / scalePercent);
}

class SdlDesktopWindow {
public:
    // Null with the reason in error when the desktop refuses the window.
    static std::unique_ptr<SdlDesktopWindow> Create(WindowPtr w, int scalePercent, std::string& error);
    SdlDesktopWindow(const SdlDesktopWindow&) = delete;
    SdlDesktopWindow& operator=(const SdlDesktopWindow&) = delete;
    ~SdlDesktopWindow();

    SDL_Window* Native() const { return window_; }
    uint32_t Id() const { return SDL_GetWindowID(window_); }

    // Brings the desktop window to what the toolbox changed in w since last time:
    // shown or hidden, place, size, title.
    void Follow(WindowPtr w);
    // Takes the place and size the desktop gave the window as the toolbox's own, so
    // that Follow does not send them back.
    void AcceptPlace(Point origin);
    // Sets the desktop window's size to the toolbox window's even when the toolbox has
    // not changed it (after the program answered a resize by the window manager).
    void ForceSize(WindowPtr w);
    // Shows w at another interface scale: size, place and pixels.
    void ChangeScale(WindowPtr w, int scalePercent);

    // Uploads w's pixels and shows them.
    void Present(WindowPtr w);
    // Shows w's pixels again (the desktop lost them, or made the window anew for a new
    // size): the toolbox's present pixels, except for a program window whose update is
    // due, which shows what was uploaded last (black when none, or when its size has
    // changed since) until it has been drawn.
    void ShowAgain(WindowPtr w);

    // The desktop's idea of the window, in toolbox pixels: content's top-left on the
    // screen and size.
    Point DesktopOrigin() const;
    void DesktopSize(int* width, int* height) const;

private:
    explicit SdlDesktopWindow(SDL_Window* window);
    int ToDesktop(int toolbox) const { return toolbox * scalePercent_ / 100; }
    int FromDesktop(int desktop) const { return DesktopToToolbox(desktop, scalePercent_); }
    void ApplySize();
    void ApplyPlace();
    void PrepareColumnMap(int count);
    void CopyIntoSurface(SDL_Surface& surface, const PixMap& pm, int width, int height);
    void Draw();

    SDL_Window* window_ = nullptr;
    int scalePercent_ = 100;
    // For scaled copies: the toolbox column under each desktop column (made for the
    // scale columnMapScale_), and a row of toolbox pixels widened to desktop columns.
    std::vector<int> columnMap_;
    int columnMapScale_ = 0;
    std::vector<uint32_t> widened_;
    // The surface that holds the pixels presented last, and its size then: the
    // desktop makes a new one (without them) when the window's size changes.
    const SDL_Surface* filledSurface_ = nullptr;
    int filledWidth_ = 0;
    int filledHeight_ = 0;
    bool shown_ = false;
    // The toolbox's place, size and title as last applied or accepted.
    Point origin_;
    int width_ = 0;
    int height_ = 0;
    std::string title_;
};
