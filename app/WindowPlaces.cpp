/*
 * Computes, keeps and restores where the program's windows sit. LayOutWindows works in frame
 * rectangles (content plus the desktop's title bar and edges). The raw and data windows form a
 * left column. The level-adjusted frame, with the histograms under it and the channels beside it,
 * is tried at ever smaller fractions until that group fits. The focus aid then takes the candidate
 * spot that covers least, and every frame is pushed into the area and turned back into content.
 * KeepWindowPlaces stores each content rectangle in preferences under a key naming the window and
 * screen size, which RestoreWindowPlaces reads back.
 */
#include "app/WindowPlaces.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/services/PreferencesStore.h"

namespace {

// Between the windows' frames and the usable area's edges, and between two frames.
constexpr int kScreenMargin = 4;
constexpr int kGap = 6;

// The level-adjusted frame's sizes tried in turn, as fractions of the frame.
struct Fraction {
    int numerator;
    int denominator;
};
// Tried in this order; the first fraction that lets the histograms and channels fit is kept, and
// if none fits, the frames from the last, a quarter, stay.
constexpr Fraction kFrameFractions[] = {{1, 1}, {3, 4}, {2, 3}, {1, 2}, {1, 3}, {1, 4}};

// The frame windows are never made smaller than this.
constexpr int kSmallestFrameWidth = 40;

// The names the places are kept under.
constexpr const char* kWindowNames[ProgramWindows::kCount] = {"raw", "level-adjusted", "channels",
                                                             "histograms", "data", "focus-aid"};

// How much of a title bar must be on the screen for the window to be taken by it.
constexpr int kTakeableTitleBar = 60;

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

// The inverse of FrameAt: the title bar comes off the top and the thin edge off the other three
// sides.
Rect ContentOf(const Rect& frame) {
    return MakeRect(frame.left + kDesktopFrameEdge, frame.top + kDesktopFrameTop, frame.right - kDesktopFrameEdge,
                    frame.bottom - kDesktopFrameEdge);
}

// The frame of a window of the content size of size, with its top-left at (left, top).
Rect FrameAt(int left, int top, const Rect& size) {
    // Example: content 320x240 at (8, 44) gives the frame (8, 44)-(332, 310), that is 320 + 2*2
    // wide and 240 + 24 + 2 high.
    return MakeRect(left, top, left + Width(size) + 2 * kDesktopFrameEdge,
                    top + Height(size) + kDesktopFrameTop + kDesktopFrameEdge);
}

// Moves without resizing: first left and up until the right and bottom edges are inside, then
// right and down for the left and top, so a frame larger than the area ends with its top-left on
// the area's.
Rect FrameFittedIn(const Rect& frame, const Rect& area) {
    Rect r = frame;
    OffsetRect(&r, std::min(0, area.right - r.right), std::min(0, area.bottom - r.bottom));
    OffsetRect(&r, std::max(0, area.left - r.left), std::max(0, area.top - r.top));
    return r;
}

bool Inside(const Rect& r, const Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// Zero when the rectangles only touch or do not meet.
long OverlapArea(const Rect& a, const Rect& b) {
    const long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The width comes first, floored at kSmallestFrameWidth, and the height follows the aspect ratio
// with integer division: a 640x480 frame at 2/3 becomes 426 wide and 426*480/640 = 319 high. A
// zero-width frame keeps its height.
Rect ScaledFrameSize(const Rect& frame, Fraction f) {
    const int width = std::max(kSmallestFrameWidth, Width(frame) * f.numerator / f.denominator);
    return MakeRect(0, 0, width, Width(frame) > 0 ? width * Height(frame) / Width(frame) : Height(frame));
}

// Of the candidate frames, the first inside the area that covers none of the others;
// else the one inside that covers least of them.
Rect LeastCoveringFrame(const std::vector<Rect>& candidates, const std::vector<Rect>& others, const Rect& area) {
    std::optional<Rect> best;
    long bestCover = 0;
    for (const Rect& c : candidates) {
        if (!Inside(c, area)) continue;
        long cover = 0;
        for (const Rect& o : others) cover += OverlapArea(c, o);
        if (!best || cover < bestCover) {
            best = c;
            bestCover = cover;
        }
        // A candidate covering nothing cannot be beaten, so the search stops there; on equal cover
        // the earlier candidate stays, since only a strictly smaller cover replaces it.
        if (cover == 0) break;
    }
    // When no candidate lies inside the area, the last one is pushed into it instead.
    return best ? *best : FrameFittedIn(candidates.back(), area);
}

int MenuBarBottom() { return GetMainScreenBounds().top + kMenuBarHeight; }

// Example: the raw window on a 1920x1080 screen is kept under "window raw 1920x1080", so each
// screen size has its own places.
std::string PlaceKey(int window, const Rect& screen) {
    return std::string("window ") + kWindowNames[window] + " " + std::to_string(Width(screen)) + "x" +
           std::to_string(Height(screen));
}

Rect ContentRectOf(WindowPtr w) {
    Rect r;
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
}

bool IsFrameWindow(int index) { return index == ProgramWindows::kRaw || index == ProgramWindows::kLevelAdjusted; }

// A frame window's width as kept, made a size that keeps the frame's aspect ratio.
void SizeFrameWindow(WindowPtr w, int width, const Rect& frame) {
    // The upper bound is never below kSmallestFrameWidth, so the clamp's bounds stay ordered even
    // for an empty or tiny frame.
    width = std::clamp(width, kSmallestFrameWidth, std::max(kSmallestFrameWidth, Width(frame)));
    const int height = Width(frame) > 0 ? width * Height(frame) / Width(frame) : Height(frame);
    // No SizeWindow call when the window already has that size.
    if (width == RectWidth(w->portRect) && height == RectHeight(w->portRect)) return;
    SizeWindow(w, width, height, true);
}

}  // namespace

WindowLayout LayOutWindows(const WindowLayout& sizes, const Rect& usable, int menuBarBottom) {
    using W = ProgramWindows;
    // The usable rectangle inset by kScreenMargin, its top taken from the lower of the usable top
    // and the menu bar's bottom.
    const Rect area = MakeRect(usable.left + kScreenMargin, std::max<int>(usable.top, menuBarBottom) + kScreenMargin,
                               usable.right - kScreenMargin, usable.bottom - kScreenMargin);
    std::array<Rect, W::kCount> frames{};
    frames[W::kRaw] = FrameAt(area.left, area.top, sizes[W::kRaw]);
    frames[W::kData] = FrameAt(area.left, frames[W::kRaw].bottom + kGap, sizes[W::kData]);
    // The middle column starts past the wider of the raw and data frames.
    const int middle = std::max(frames[W::kRaw].right, frames[W::kData].right) + kGap;

    // The largest level-adjusted frame with the histograms below it and the channels
    // to its right.
    for (const Fraction f : kFrameFractions) {
        frames[W::kLevelAdjusted] = FrameAt(middle, area.top, ScaledFrameSize(sizes[W::kLevelAdjusted], f));
        frames[W::kHistograms] = FrameAt(middle, frames[W::kLevelAdjusted].bottom + kGap, sizes[W::kHistograms]);
        frames[W::kChannels] = FrameAt(frames[W::kLevelAdjusted].right + kGap, area.top, sizes[W::kChannels]);
        // Channels reaching down beside the histograms go right of them.
        if (frames[W::kChannels].bottom + kGap > frames[W::kHistograms].top)
            frames[W::kChannels] = FrameAt(std::max(frames[W::kLevelAdjusted].right, frames[W::kHistograms].right) + kGap,
                                           area.top, sizes[W::kChannels]);
        // The top and left are fixed by construction, so the group fits when the histograms pass
        // neither the bottom nor the right edge and the channels stay left of the right edge.
        if (frames[W::kHistograms].bottom <= area.bottom && frames[W::kHistograms].right <= area.right &&
            frames[W::kChannels].right <= area.right)
            break;
    }

    // The focus aid beside or below the channels, else where it covers least.
    const Rect& channels = frames[W::kChannels];
    const Rect& histograms = frames[W::kHistograms];
    const Rect focusAid = sizes[W::kFocusAid];
    // In order: right of the channels, below them, below them clear of the histograms, right of
    // the histograms, under the data window, and the area's bottom-right corner.
    const std::vector<Rect> candidates = {
        FrameAt(channels.right + kGap, area.top, focusAid),
        FrameAt(channels.left, channels.bottom + kGap, focusAid),
        FrameAt(std::max<int>(channels.left, histograms.right + kGap), channels.bottom + kGap, focusAid),
        FrameAt(histograms.right + kGap, histograms.top, focusAid),
        FrameAt(area.left, frames[W::kData].bottom + kGap, focusAid),
        FrameAt(area.right - Width(focusAid) - 2 * kDesktopFrameEdge,
                area.bottom - Height(focusAid) - kDesktopFrameTop - kDesktopFrameEdge, focusAid),
    };
    // Every window placed before the focus aid counts as one to avoid.
    const std::vector<Rect> others(frames.begin(), frames.begin() + W::kFocusAid);
    frames[W::kFocusAid] = LeastCoveringFrame(candidates, others, area);

    WindowLayout layout{};
    // Each frame, even one that overruns, is shifted inside the area before it is turned back into
    // content.
    for (int i = 0; i < W::kCount; ++i) layout[i] = ContentOf(FrameFittedIn(frames[i], area));
    return layout;
}

// The window needs 60 pixels of its width on the screen (its whole width if narrower), the title
// bar's top no higher than the menu bar or usable top, and its content's top above the usable
// bottom.
bool TitleBarOnScreen(const Rect& content, const Rect& usable, int menuBarBottom) {
    const int shown = std::min(content.right, usable.right) - std::max(content.left, usable.left);
    return shown >= std::min(Width(content), kTakeableTitleBar) &&
           content.top - kDesktopFrameTop >= std::max<int>(usable.top, menuBarBottom) && content.top < usable.bottom;
}

void PlaceWindowsByDefault(const ProgramWindows& program) {
    WindowLayout sizes{};
    for (int i = 0; i < ProgramWindows::kCount; ++i)
        sizes[i] = program.windows[i] != nullptr ? program.windows[i]->portRect : Rect{};
    // The level-adjusted window is laid out from the full frame, not its present size, so it
    // shrinks only as far as the screen needs.
    sizes[ProgramWindows::kLevelAdjusted] = MakeRect(0, 0, Width(program.frame), Height(program.frame));
    const WindowLayout layout = LayOutWindows(sizes, GetScreenUsableBounds(), MenuBarBottom());
    for (int i = 0; i < ProgramWindows::kCount; ++i) {
        WindowPtr w = program.windows[i];
        if (w == nullptr) continue;
        // Only the level-adjusted window is resized, to the layout's width; its height follows the
        // frame's aspect ratio.
        if (i == ProgramWindows::kLevelAdjusted) SizeFrameWindow(w, Width(layout[i]), program.frame);
        MoveWindow(w, layout[i].left, layout[i].top, false);
    }
}

bool RestoreWindowPlaces(const ProgramWindows& program) {
    PreferencesStore& store = ApplicationPreferences();
    const Rect screen = GetMainScreenBounds();
    const Rect usable = GetScreenUsableBounds();
    bool found = false;
    for (int i = 0; i < ProgramWindows::kCount; ++i) {
        WindowPtr w = program.windows[i];
        const std::optional<std::string> kept = store.GetString(PlaceKey(i, screen));
        int h = 0, v = 0, width = 0, height = 0;
        // Missing windows and entries that are absent or do not read as four integers are skipped.
        if (w == nullptr || !kept || std::sscanf(kept->c_str(), "%d %d %d %d", &h, &v, &width, &height) != 4) continue;
        found = true;
        // Frame windows are sized first so the title-bar check below uses their new size.
        if (IsFrameWindow(i)) SizeFrameWindow(w, width, program.frame);
        const Rect content = MakeRect(h, v, h + RectWidth(w->portRect), v + RectHeight(w->portRect));
        // A place whose title bar would be out of reach is not applied, yet the window still
        // counts as found.
        if (TitleBarOnScreen(content, usable, MenuBarBottom())) MoveWindow(w, h, v, false);
    }
    return found;
}

void KeepWindowPlaces(const ProgramWindows& program) {
    PreferencesStore& store = ApplicationPreferences();
    const Rect screen = GetMainScreenBounds();
    for (int i = 0; i < ProgramWindows::kCount; ++i) {
        WindowPtr w = program.windows[i];
        if (w == nullptr) continue;
        const Rect c = ContentRectOf(w);
        // Written as "left top width height", the order RestoreWindowPlaces reads.
        store.SetString(PlaceKey(i, screen), std::to_string(c.left) + " " + std::to_string(c.top) + " " +
                                                 std::to_string(Width(c)) + " " + std::to_string(Height(c)));
    }
    // The store is synchronized once, after every window's place has been set.
    store.Synchronize();
}
