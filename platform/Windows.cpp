// Windows: templates, the front-to-back list, parts under the mouse, update events.
#include "platform/Windows.h"

#include <algorithm>
#include <map>
#include <new>

#include "platform/Menus.h"
#include "platform/ToolboxState.h"

namespace {

// Registry keyed by template id; registering an id again replaces the earlier template.
std::map<int16_t, WindowTemplate>& Templates() {
    static std::map<int16_t, WindowTemplate> templates;
    return templates;
}

// The list lives in the toolbox state with the frontmost window at index 0.
std::vector<WindowPtr>& Windows() { return Toolbox().windows; }

void Notify(WindowPtr w) {
    if (Host* host = CurrentHost()) host->WindowChanged(w);
}

// The content keeps its port's size and sits at the window's global origin.
Rect ContentGlobal(WindowPtr w) {
    return MakeRect(w->origin.h, w->origin.v, w->origin.h + RectWidth(w->portRect),
                    w->origin.v + RectHeight(w->portRect));
}

Rect TitleBarGlobal(WindowPtr w) {
    Rect c = ContentGlobal(w);
    return MakeRect(c.left, c.top - kTitleBarHeight, c.right, c.top);
}

// Boxes in the title bar: the close box at its left, the zoom box at its right.
Rect CloseBoxGlobal(WindowPtr w) {
    Rect t = TitleBarGlobal(w);
    // The boxes are 12 pixels wide and, with an 18-pixel title bar, 12 tall, inset 3 from the
    // bar's top and bottom.
    return MakeRect(t.left + 4, t.top + 3, t.left + 16, t.bottom - 3);
}

Rect ZoomBoxGlobal(WindowPtr w) {
    Rect t = TitleBarGlobal(w);
    return MakeRect(t.right - 16, t.top + 3, t.right - 4, t.bottom - 3);
}

// Every public call below checks this first, so pointers not in the list, such as disposed
// windows, are ignored; the search is linear.
bool IsKnown(WindowPtr w) {
    return w != nullptr && std::find(Windows().begin(), Windows().end(), w) != Windows().end();
}

// Follows the mouse while the button is held; calls step with each new global point.
template <typename Step>
Point TrackMouse(Point start, Step step) {
    Point last = start;
    Host* host = CurrentHost();
    // Without a host it returns start and never calls step.
    if (host == nullptr) return last;
    for (MouseState m = host->PollMouse(); m.down; m = host->PollMouse()) {
        // Key releases during the drag still reach the modal key-up handler.
        ServeModalKeyUps();
        if (m.where != last) {
            step(m.where);
            last = m.where;
        }
    }
    // After the button comes up, the release position is reported once more if it differs, so the
    // caller sees where the drag ended.
    MouseState m = host->PeekMouse();
    if (m.where != last) {
        step(m.where);
        last = m.where;
    }
    return last;
}

}  // namespace

void RegisterWindowTemplate(const WindowTemplate& t) { Templates()[t.id] = t; }

// The storage argument is not used; an unregistered id gives null.
WindowPtr GetNewCWindow(int16_t templateId, void*, WindowPtr behind) {
    auto it = Templates().find(templateId);
    if (it == Templates().end()) return nullptr;
    return NewWindowFromTemplate(it->second, WindowRole::kDocument, behind);
}

WindowPtr NewWindowFromTemplate(const WindowTemplate& t, WindowRole role, WindowPtr behind) {
    // Held in a unique_ptr so that a failed pixel allocation throws without leaking the record.
    auto w = std::make_unique<WindowRecord>();
    w->kind = PortKind::kWindow;
    // The port's local coordinates start at 0,0; the template bounds only give size and global
    // place.
    Rect local = MakeRect(0, 0, RectWidth(t.bounds), RectHeight(t.bounds));
    if (AllocatePortPixels(w.get(), local, 32) != noErr) throw std::bad_alloc();
    w->portRect = local;
    w->clipRect = MakeRect(-32767, -32767, 32767, 32767);
    w->templateId = t.id;
    w->role = role;
    // References count up from 1 and are never reused, so an update event for a disposed window
    // finds nothing.
    w->reference = Toolbox().nextWindowReference++;
    w->title = t.title;
    // Point lists v before h, so this sets v to top and h to left.
    w->origin = Point{t.bounds.top, t.bounds.left};
    w->hasCloseBox = t.hasCloseBox;
    w->hasGrowBox = t.hasGrowBox;
    w->hasZoomBox = t.hasZoomBox;
    w->userState = t.bounds;
    WindowPtr raw = w.release();
    // kInFront, null or a behind window that is not in the list puts the window at the front;
    // otherwise it goes directly after behind.
    if (behind == kInFront || behind == nullptr || !IsKnown(behind))
        Windows().insert(Windows().begin(), raw);
    else
        Windows().insert(std::find(Windows().begin(), Windows().end(), behind) + 1, raw);
    // The host learns of the window before ShowWindow notifies it of a change.
    if (Host* host = CurrentHost()) host->WindowCreated(raw);
    if (t.visible) ShowWindow(raw);
    return raw;
}

void DisposeWindow(WindowPtr w) {
    if (!IsKnown(w)) return;
    // Removed from the list and reported to the host before ForgetPort and delete, so nothing
    // keeps the freed pointer.
    Windows().erase(std::find(Windows().begin(), Windows().end(), w));
    if (Host* host = CurrentHost()) host->WindowDisposed(w);
    ForgetPort(w);
    delete w;
}

void ShowWindow(WindowPtr w) {
    if (!IsKnown(w) || w->visible) return;
    w->visible = true;
    // Showing a window makes it due for redrawing; hiding clears that, so hidden windows never get
    // updates.
    w->updatePending = true;
    Notify(w);
}

void HideWindow(WindowPtr w) {
    if (!IsKnown(w) || !w->visible) return;
    w->visible = false;
    w->updatePending = false;
    Notify(w);
}

void BringToFront(WindowPtr w) {
    if (!IsKnown(w)) return;
    auto& list = Windows();
    list.erase(std::find(list.begin(), list.end(), w));
    list.insert(list.begin(), w);
    Notify(w);
}

void SelectWindow(WindowPtr w) { BringToFront(w); }

void SizeWindow(WindowPtr w, int width, int height, bool update) {
    // Non-positive sizes are ignored, and an unchanged size returns before any reallocation or
    // notification.
    if (!IsKnown(w) || width <= 0 || height <= 0) return;
    if (width == RectWidth(w->portRect) && height == RectHeight(w->portRect)) return;
    Rect local = MakeRect(0, 0, width, height);
    if (AllocatePortPixels(w, local, 32) != noErr) throw std::bad_alloc();
    w->portRect = local;
    // Only a visible window becomes due; with update false the flag is left as it was.
    if (update) w->updatePending = w->visible;
    Notify(w);
}

void MoveWindow(WindowPtr w, int h, int v, bool front) {
    if (!IsKnown(w)) return;
    // h and v arrive in screen order and are stored in Point's v, h order; origin is the content's
    // corner, not the title bar's.
    w->origin = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    if (front) BringToFront(w);
    Notify(w);
}

void SetWTitle(WindowPtr w, ConstStr255Param title) {
    if (!IsKnown(w)) return;
    w->title = PascalToString(title);
    Notify(w);
}

void GetWTitle(WindowPtr w, Str255 title) {
    // An unknown window reads as an empty title.
    CopyCStringToPascal(IsKnown(w) ? w->title : std::string(), title);
}

bool IsWindowVisible(WindowPtr w) { return IsKnown(w) && w->visible; }

// Reads w directly, so w must be a live window.
bool IsProgramWindow(WindowPtr w) {
    return w->role == WindowRole::kDocument || w->role == WindowRole::kDialog;
}

WindowPtr FrontWindow() {
    // Hidden windows and the toolbox's menu bar and menus are skipped.
    for (WindowPtr w : Windows())
        if (w->visible && IsProgramWindow(w)) return w;
    return nullptr;
}

int16_t FindWindow(Point pt, WindowPtr* which) {
    *which = nullptr;
    // The menu bar band wins over any window beneath it.
    if (pt.v >= 0 && pt.v < kMenuBarHeight) return inMenuBar;
    // Windows are tried front to back, so the first visible program window under the point wins;
    // its title bar is tested before its content.
    for (WindowPtr w : Windows()) {
        if (!w->visible || !IsProgramWindow(w)) continue;
        Rect content = ContentGlobal(w);
        Rect title = TitleBarGlobal(w);
        if (PtInRect(pt, &title)) {
            *which = w;
            Rect close = CloseBoxGlobal(w), zoom = ZoomBoxGlobal(w);
            if (w->hasCloseBox && PtInRect(pt, &close)) return inGoAway;
            // The part reports the direction of the next zoom: a zoomed window answers inZoomIn.
            if (w->hasZoomBox && PtInRect(pt, &zoom)) return w->zoomed ? inZoomIn : inZoomOut;
            return inDrag;
        }
        if (PtInRect(pt, &content)) {
            *which = w;
            // The grow box is the kGrowBoxSize square in the content's bottom-right corner.
            Rect grow = MakeRect(content.right - kGrowBoxSize, content.bottom - kGrowBoxSize,
                                 content.right, content.bottom);
            if (w->hasGrowBox && PtInRect(pt, &grow)) return inGrow;
            return inContent;
        }
    }
    return inDesk;
}

OSStatus GetWindowBounds(WindowPtr w, WindowRegionCode region, Rect* bounds) {
    if (!IsKnown(w)) return paramErr;
    *bounds = ContentGlobal(w);
    // The structure adds only the title bar above the content; no other frame is counted.
    if (region == kWindowStructureRgn) bounds->top -= kTitleBarHeight;
    return noErr;
}

OSStatus SetWindowBounds(WindowPtr w, WindowRegionCode region, const Rect* bounds) {
    if (!IsKnown(w)) return paramErr;
    Rect content = *bounds;
    if (region == kWindowStructureRgn) content.top += kTitleBarHeight;
    // Moved first, then resized with an update, so the window shows at its new size.
    MoveWindow(w, content.left, content.top, false);
    SizeWindow(w, RectWidth(content), RectHeight(content), true);
    return noErr;
}

CGrafPtr GetWindowPort(WindowPtr w) { return w; }

WindowPtr GetWindowFromPort(CGrafPtr port) {
    if (port == nullptr || port->kind != PortKind::kWindow) return nullptr;
    return static_cast<WindowPtr>(port);
}

void GlobalToLocal(Point* pt) {
    // Points are left as they are when the current port is not a window's.
    if (WindowPtr w = GetWindowFromPort(CurrentPort())) {
        pt->h = static_cast<int16_t>(pt->h - w->origin.h);
        pt->v = static_cast<int16_t>(pt->v - w->origin.v);
    }
}

void LocalToGlobal(Point* pt) {
    if (WindowPtr w = GetWindowFromPort(CurrentPort())) {
        pt->h = static_cast<int16_t>(pt->h + w->origin.h);
        pt->v = static_cast<int16_t>(pt->v + w->origin.v);
    }
}

void SetWRefCon(WindowPtr w, long refCon) {
    if (IsKnown(w)) w->refCon = refCon;
}

long GetWRefCon(WindowPtr w) { return IsKnown(w) ? w->refCon : 0; }

void InvalWindowRect(WindowPtr w, const Rect*) {
    // The rectangle is not used; the whole window becomes due.
    if (IsKnown(w) && w->visible) w->updatePending = true;
}

void BeginUpdate(WindowPtr w) {
    if (IsKnown(w)) w->updatePending = false;
}

// Nothing to do: BeginUpdate alone clears the pending flag.
void EndUpdate(WindowPtr) {}

WindowPtr WindowFromReference(uint32_t reference) {
    // Searches every window, hidden and toolbox ones included.
    for (WindowPtr w : Windows())
        if (w->reference == reference) return w;
    return nullptr;
}

void DragWindow(WindowPtr w, Point start, const Rect* limit) {
    if (!IsKnown(w)) return;
    Point origin = w->origin;
    TrackMouse(start, [&](Point m) {
        // Points outside limit are skipped, so the window stays at the last accepted place.
        if (limit && !PtInRect(m, limit)) return;
        // The mouse's offset from start is added to the origin taken before the drag.
        MoveWindow(w, origin.h + (m.h - start.h), origin.v + (m.v - start.v), false);
    });
    // The window comes to the front even when it did not move.
    BringToFront(w);
}

long GrowWindow(WindowPtr w, Point start, const Rect* sizeLimits) {
    if (!IsKnown(w)) return 0;
    int width0 = RectWidth(w->portRect), height0 = RectHeight(w->portRect);
    Point end = TrackMouse(start, [](Point) {});
    // Only the final point counts. Example: 300 by 200, dragged 20 right and 10 up, gives 320 by
    // 190, returned as (190 << 16) | 320.
    int width = width0 + (end.h - start.h), height = height0 + (end.v - start.v);
    if (sizeLimits) {
        width = std::clamp<int>(width, sizeLimits->left, sizeLimits->right);
        height = std::clamp<int>(height, sizeLimits->top, sizeLimits->bottom);
    }
    if (width == width0 && height == height0) return 0;
    return (static_cast<long>(height) << 16) | (width & 0xFFFF);
}

bool TrackBox(WindowPtr w, Point start, int16_t) {
    if (!IsKnown(w)) return false;
    Point end = TrackMouse(start, [](Point) {});
    Rect zoom = ZoomBoxGlobal(w);
    // A release inside the zoom box, or a click without movement, counts as a zoom; the part
    // argument is not used.
    return PtInRect(end, &zoom) || end == start;
}

void ZoomWindow(WindowPtr w, int16_t part, bool front) {
    if (!IsKnown(w)) return;
    Rect target;
    if (part == inZoomOut) {
        // Zooming out saves the current content rectangle so zooming in can restore it.
        GetWindowBounds(w, kWindowContentRgn, &w->userState);
        Rect screen = GetMainScreenBounds();
        // Fills the main screen with 4-pixel margins below the menu bar and title bar. Example: a
        // 1920 by 1080 screen at 0,0 gives 4, 40, 1916, 1076 (20 + 18 + 2 = 40).
        target = MakeRect(screen.left + 4, screen.top + kMenuBarHeight + kTitleBarHeight + 2,
                          screen.right - 4, screen.bottom - 4);
        w->zoomed = true;
    } else {
        target = w->userState;
        w->zoomed = false;
    }
    SetWindowBounds(w, kWindowContentRgn, &target);
    if (front) BringToFront(w);
}

Rect GetMainScreenBounds() {
    Host* host = CurrentHost();
    // Without a host a 1920 by 1080 screen is assumed.
    return host ? host->ScreenBounds() : MakeRect(0, 0, 1920, 1080);
}

Rect GetScreenUsableBounds() {
    Host* host = CurrentHost();
    return host ? host->UsableBounds() : GetMainScreenBounds();
}

int GetInterfaceScale() {
    Host* host = CurrentHost();
    return host ? host->InterfaceScale() : 100;
}

void SetInterfaceScale(int percent) {
    Host* host = CurrentHost();
    // No host or an unchanged scale does nothing; otherwise the menu bar is refitted to the new
    // width.
    if (host == nullptr || percent == host->InterfaceScale()) return;
    host->SetInterfaceScale(percent);
    FitMenuBarToScreen();
}

int GetSuggestedInterfaceScale() {
    Host* host = CurrentHost();
    return host ? host->SuggestedInterfaceScale() : 100;
}

WindowPtr FirstWindow() { return Windows().empty() ? nullptr : Windows().front(); }

WindowPtr NextWindow(WindowPtr w) {
    auto& list = Windows();
    auto it = std::find(list.begin(), list.end(), w);
    // Null for the last window and for one not in the list.
    if (it == list.end() || ++it == list.end()) return nullptr;
    return *it;
}
