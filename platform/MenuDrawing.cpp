// Drawing of the menu bar and the pull-downs in the night palette.
#include <algorithm>

#include "platform/MenuInternals.h"
#include "platform/NightPalette.h"
#include "platform/PortStateSaver.h"
#include "platform/ToolboxDrawing.h"

namespace {

// The toolbox's own windows are drawn at once; a pending update would only reach the
// program, which has nothing to draw there.
void ClearPendingUpdate(WindowPtr w) {
    BeginUpdate(w);
    EndUpdate(w);
}

// The text starts kMenuTitlePadding pixels right of the title's left edge. The highlight colour
// wins over the dimmed one, so a disabled menu's title is drawn in highlight text while the bar
// flashes or the menu is highlighted.
void DrawMenuTitle(const Menu& menu, const Rect& title, bool hilited) {
    // The highlight stops above the bar's bottom line.
    const Rect fill = MakeRect(title.left, title.top, title.right, title.bottom - 1);
    if (hilited) FillRectWith(fill, night::kHighlight);
    const RGBColor& color = hilited ? night::kHighlightText : menu.enabled ? night::kText : night::kDimText;
    DrawTextWith(menu.title, title.left + kMenuTitlePadding, CenteredBaseline(fill), color, fill);
}

void DrawSeparator(const Rect& item) {
    // The line sits halfway down the separator's rectangle, rounding down, and is inset 6 pixels
    // on the left and 7 on the right.
    const int v = item.top + RectHeight(item) / 2;
    LineWith(item.left + 6, v, item.right - 7, v, night::kSeparator);
}

// number counts from 1 and must name an existing item, because items[number - 1] is indexed
// without a check; DrawPullDown passes 1 to the item count.
void DrawItem(const Menu& menu, int number, bool hilited) {
    const MenuItem& item = menu.items[number - 1];
    const Rect r = MenuItemLocalRect(menu, number);
    if (item.separator) {
        DrawSeparator(r);
        return;
    }
    const bool selectable = MenuItemSelectable(menu, number);
    // Only selectable items take the highlight, so a disabled item under the mouse stays unlit and
    // keeps its dim text.
    const bool lit = hilited && selectable;
    if (lit) FillRectWith(r, night::kHighlight);
    const RGBColor& text = lit ? night::kHighlightText : selectable ? night::kText : night::kDimText;
    if (item.checked) {
        // The check mark is a 10 by 10 box centred vertically; for a rectangle 19 high, top =
        // r.top + (19 - 10) / 2 = r.top + 4.
        const int top = r.top + (RectHeight(r) - 10) / 2;
        DrawCheckMarkIn(MakeRect(r.left + 6, top, r.left + 16, top + 10), text);
    }
    const int baseline = CenteredBaseline(r);
    // The item text starts at the fixed column kMenuMarkColumn, not at an offset from r.left.
    DrawTextWith(item.text, kMenuMarkColumn, baseline, text, r);
    const std::string hint = ShortcutHint(item.shortcut);
    if (!hint.empty()) {
        // The hint is right-aligned so that it ends kMenuRightPadding pixels inside the right
        // edge; with r.right 150 and a hint 40 wide, h = 151 - 14 - 40 = 97.
        const int h = r.right + 1 - kMenuRightPadding - ToolboxTextWidth(hint);
        DrawTextWith(hint, h, baseline, text, r);
    }
}

}  // namespace

// The bar spans the screen's width at its top, kMenuBarHeight tall. It is drawn before ShowWindow,
// so it appears already drawn.
void EnsureMenuBarWindow(MenuManager& manager) {
    if (manager.installed == nullptr || manager.barWindow != nullptr) return;
    const Rect screen = GetMainScreenBounds();
    WindowTemplate t;
    t.bounds = MakeRect(screen.left, screen.top, screen.right, screen.top + kMenuBarHeight);
    t.hasCloseBox = false;
    manager.barWindow = NewWindowFromTemplate(t, WindowRole::kMenuBar, nullptr);
    DrawMenuBarWindow(manager);
    ShowWindow(manager.barWindow);
    ClearPendingUpdate(manager.barWindow);
}

void FitMenuBarWindow(MenuManager& manager) {
    WindowPtr w = manager.barWindow;
    if (w == nullptr) return;
    const Rect screen = GetMainScreenBounds();
    // Both calls pass false, and the redraw below repaints the resized window.
    SizeWindow(w, RectWidth(screen), kMenuBarHeight, false);
    MoveWindow(w, screen.left, screen.top, false);
    DrawMenuBarWindow(manager);
    ClearPendingUpdate(w);
}

void DrawMenuBarWindow(MenuManager& manager) {
    WindowPtr w = manager.barWindow;
    if (w == nullptr) return;
    PortStateSaver saver(w);
    // A flash shows the bar as a highlighted title is shown, all across.
    const int bottom = w->portRect.bottom - 1;
    FillRectWith(w->portRect, night::kBackground);
    if (manager.flashing) FillRectWith(MakeRect(w->portRect.left, w->portRect.top, w->portRect.right, bottom),
                                       night::kHighlight);
    LineWith(w->portRect.left, bottom, w->portRect.right - 1, bottom, night::kSeparator);
    // With no bar installed, only the background and the bottom line are drawn.
    if (manager.installed == nullptr) return;
    // The loop runs over the title rectangles and indexes menus with the same i, so it relies on
    // MenuTitleRects giving one rectangle per menu, in the same order.
    const std::vector<Rect> titles = MenuTitleRects(*manager.installed);
    for (size_t i = 0; i < titles.size(); ++i) {
        const Menu& menu = *manager.installed->menus[i];
        DrawMenuTitle(menu, titles[i], manager.flashing || menu.id == manager.hilited);
    }
}

// Items count from 1, so a hilitedItem of 0 lights no item.
void DrawPullDown(WindowPtr window, const Menu& menu, int16_t hilitedItem) {
    PortStateSaver saver(window);
    FillRectWith(window->portRect, night::kBackground);
    FrameRectWith(window->portRect, night::kFrame);
    for (int i = 1; i <= static_cast<int>(menu.items.size()); ++i) DrawItem(menu, i, i == hilitedItem);
}

WindowPtr OpenPullDownWindow(const Menu& menu, const Rect& globalBounds) {
    WindowTemplate t;
    t.bounds = globalBounds;
    t.hasCloseBox = false;
    WindowPtr w = NewWindowFromTemplate(t, WindowRole::kPopup, kInFront);
    // The window is drawn with no item lit before it is shown.
    DrawPullDown(w, menu, 0);
    ShowWindow(w);
    ClearPendingUpdate(w);
    return w;
}
