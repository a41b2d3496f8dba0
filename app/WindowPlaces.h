// Where the program's windows go on the screen.
//
// At the start every window gets a place inside the part of the screen the desktop
// leaves to windows, below the menu bar: the raw frame and the data window on the left,
// the level-adjusted frame with the histograms under it in the middle, the channels
// and the focus aid on the right. On a screen too small for the level-adjusted frame
// at full size it is shown smaller (three quarters, a half ...), as the observer could
// shrink it; the regions drawn on it are still made in the frame's own pixels.
//
// Where the observer leaves the windows (and the sizes of the two frame windows) is
// kept for each screen size, and comes back on a screen of that size where the window
// can still be taken by its title bar.
#pragma once

#include <array>
#include <string>

#include "platform/Windows.h"

struct ProgramWindows {
    enum Index { kRaw, kLevelAdjusted, kChannels, kHistograms, kData, kFocusAid, kCount };
    std::array<WindowPtr, kCount> windows{};
    // The frame both frame windows show: their sizes keep its aspect ratio.
    Rect frame{};
};

// The content rectangles of the windows, in global coordinates.
using WindowLayout = std::array<Rect, ProgramWindows::kCount>;

// What a window manager's frame adds round a window's content at most, for the
// layout's spacing: a title bar above, thin edges elsewhere.
constexpr int kDesktopFrameTop = 24;
constexpr int kDesktopFrameEdge = 2;

// The first places for windows of the given content sizes (the level-adjusted frame's
// full size among them) on a screen whose usable part is usable, below a menu bar
// ending at menuBarBottom. The level-adjusted frame's rectangle has the size it is
// shown at.
WindowLayout LayOutWindows(const WindowLayout& sizes, const Rect& usable, int menuBarBottom);

// The windows at their first places (LayOutWindows on the screen as it is now).
void PlaceWindowsByDefault(const ProgramWindows& program);
// The places (and frame windows' sizes) kept for the screen's present size; false
// when none were kept for it. Windows whose title bar would be off the screen keep
// their present places.
bool RestoreWindowPlaces(const ProgramWindows& program);
// Keeps the present places for the screen's present size.
void KeepWindowPlaces(const ProgramWindows& program);
// Whether a window whose content is content can be taken by its title bar there.
bool TitleBarOnScreen(const Rect& content, const Rect& usable, int menuBarBottom);
