// Drawing of dialog items in the night palette. Each item draws inside its own
// bounds (the default button's ring just outside them), so what the program draws
// around the items stays.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/DialogInternals.h"
#include "platform/NightPalette.h"
#include "platform/PortStateSaver.h"
#include "platform/ToolboxDrawing.h"
#include "platform/Utf8.h"

namespace {

// Side of the square mark; MarkBox shrinks it to the item's height when the item is shorter, so a
// 10-pixel-high check box gets a 10-pixel box.
constexpr int kMarkSize = 12;         // check boxes and radio buttons
// Measured from the mark's left edge, not its right, so with the full 12-pixel mark the title
// starts 6 pixels past the box.
constexpr int kTitleAfterMark = 18;   // from the mark's left edge to its title
// RingRect grows the bounds by this on every side, so the default button's ring lies outside its
// bounds and EraseDialogItem must clear the larger rectangle.
constexpr int kRingOutset = 4;        // the default button's ring
// Applied on both sides: a field 100 wide shows 92 pixels of text, starting 4 pixels in from the
// frame.
constexpr int kEditInset = 4;         // from an editable text's frame to its text
constexpr int kLineGap = 2;           // between lines of static text

bool IsDefaultButton(const DialogItem& item) {
    // Matches the dialog's default item by number, so only a button whose number equals the
    // owner's defaultItem gets the ring.
    return item.kind == DialogItemKind::kButton && item.owner->defaultItem == item.number;
}

Rect RingRect(const DialogItem& item) {
    Rect r = item.bounds;
    // Negative insets grow the rectangle: bounds (10,10)-(70,30) become (6,6)-(74,34).
    InsetRect(&r, -kRingOutset, -kRingOutset);
    return r;
}

Rect Inset(Rect r, int by) {
    InsetRect(&r, by, by);
    return r;
}

const RGBColor& TitleColour(const DialogItem& item, bool pressed) {
    // Pressed wins over enabled, so a pressed title shows the highlight text colour even when the
    // item is disabled.
    if (pressed) return night::kHighlightText;
    return item.enabled ? night::kText : night::kDimText;
}

// The square a check box's or radio button's mark sits in, centred vertically.
Rect MarkBox(const DialogItem& item) {
    const int size = std::min<int>(kMarkSize, RectHeight(item.bounds));
    // Centres the box: in a 20-pixel-high item the 12-pixel box starts 4 pixels below the top,
    // with integer division rounding any odd leftover downward.
    const int top = item.bounds.top + (RectHeight(item.bounds) - size) / 2;
    return MakeRect(item.bounds.left, top, item.bounds.left + size, top + size);
}

void DrawButton(const DialogItem& item, bool pressed) {
    const Rect& r = item.bounds;
    // The highlight is filled one pixel in and before the frame, so the frame drawn next stays
    // visible on top of it.
    if (pressed) FillRectWith(Inset(r, 1), night::kHighlight);
    FrameRoundedWith(r, item.enabled ? night::kFrame : night::kSeparator);
    const int width = ToolboxTextWidth(item.text);
    // A title wider than the button gets a left edge before r.left; passing r keeps the drawing
    // inside the button.
    DrawTextWith(item.text, r.left + (RectWidth(r) - width) / 2, CenteredBaseline(r), TitleColour(item, pressed), r);
    if (IsDefaultButton(item)) FrameRoundedWith(RingRect(item), night::kFrame, 2);
}

void DrawMarkTitle(const DialogItem& item, bool pressed) {
    const Rect& r = item.bounds;
    DrawTextWith(item.text, r.left + kTitleAfterMark, CenteredBaseline(r), TitleColour(item, pressed), r);
}

void DrawCheckBox(const DialogItem& item, bool pressed) {
    const Rect box = MarkBox(item);
    if (pressed) FillRectWith(Inset(box, 1), night::kHighlight);
    FrameRectWith(box, item.enabled ? night::kFrame : night::kSeparator);
    // The mark always uses the unpressed title colour, so it stays in normal or dim text colour
    // while the box shows pressed.
    if (item.value != 0) DrawCheckMarkIn(Inset(box, 1), TitleColour(item, false));
    DrawMarkTitle(item, pressed);
}

void DrawRadioButton(const DialogItem& item, bool pressed) {
    const Rect box = MarkBox(item);
    if (pressed) {
        // These calls change the port's foreground colour; DrawDialogItem holds a PortStateSaver
        // for the port around every item drawing.
        RGBForeColor(&night::kHighlight);
        const Rect inner = Inset(box, 1);
        PaintOval(&inner);
    }
    RGBForeColor(item.enabled ? &night::kFrame : &night::kSeparator);
    FrameOval(&box);
    if (item.value != 0) {
        RGBForeColor(&TitleColour(item, false));
        // Three pixels in on each side: a 12-pixel box gives a 6-pixel dot.
        const Rect dot = Inset(box, 3);
        PaintOval(&dot);
    }
    DrawMarkTitle(item, pressed);
}

void DrawPopup(const DialogItem& item, bool pressed) {
    const Rect& r = item.bounds;
    if (pressed) FillRectWith(Inset(r, 1), night::kHighlight);
    FrameRoundedWith(r, item.enabled ? night::kFrame : night::kSeparator);
    Str255 text;
    // The item's value is the number of the chosen menu item, whose text is shown as the popup's
    // title.
    GetMenuItemText(item.menu.get(), item.value, text);
    // The arrow is 16 pixels wide, 4 from the right edge; the text area stops 2 pixels before it,
    // so long item text is cut off rather than running under the arrow.
    const Rect arrow = MakeRect(r.right - 20, r.top + 1, r.right - 4, r.bottom - 1);
    const Rect textArea = MakeRect(r.left + 1, r.top + 1, arrow.left - 2, r.bottom - 1);
    DrawTextWith(PascalToString(text), r.left + 8, CenteredBaseline(r), TitleColour(item, pressed), textArea);
    DrawDownTriangleIn(arrow, TitleColour(item, pressed));
}

// Breaks text into lines no wider than width, at spaces where possible; "\n" ends a
// line.
std::vector<std::string> WrapText(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The "<=" makes empty text give one empty line and a trailing "\n" give a final empty line:
    // "ab\n" yields "ab" and "".
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            const size_t space = paragraph.find(' ', i);
            const std::string word = paragraph.substr(i, space == std::string::npos ? std::string::npos : space - i);
            const std::string candidate = line.empty() ? word : line + " " + word;
            // A break happens only when the line already holds a word, so a single word wider than
            // width still takes a line of its own and is never split.
            if (!line.empty() && ToolboxTextWidth(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (space == std::string::npos) break;
            i = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void DrawStaticText(const DialogItem& item) {
    const Rect& r = item.bounds;
    const int ascent = ToolboxTextAscent();
    const int lineHeight = ascent + ToolboxTextDescent() + kLineGap;
    int baseline = r.top + ascent;
    for (const std::string& line : WrapText(item.text, RectWidth(r))) {
        // Stops at the first line whose top reaches the bottom of the bounds; lines above it are
        // drawn.
        if (baseline - ascent >= r.bottom) break;
        DrawTextWith(line, r.left, baseline, night::kText, r);
        baseline += lineHeight;
    }
}

int TextLeft(const DialogItem& item) { return item.bounds.left + kEditInset; }

// Pixels from the start of the text to the boundary before character index.
int PrefixWidth(const DialogItem& item, int index) {
    // The index counts bytes of the UTF-8 text; callers pass character boundaries.
    return ToolboxTextWidth(std::string_view(item.edit.Text()).substr(0, static_cast<size_t>(index)));
}

// Scrolls so that the caret stays inside the field.
void KeepCaretVisible(DialogItem& item) {
    const int visible = RectWidth(item.bounds) - 2 * kEditInset;
    // The "- 1" keeps a column for the caret after the last character: with 92 visible pixels,
    // text up to 91 wide needs no scrolling.
    if (PrefixWidth(item, static_cast<int>(item.edit.Text().size())) <= visible - 1) {
        item.scroll = 0;  // the whole text fits
        return;
    }
    const int caret = PrefixWidth(item, item.edit.Caret());
    // Caret past the right edge: with caret at 150, scroll 0 and 92 visible, scroll becomes 59 and
    // the caret lands in the last visible column.
    if (caret - item.scroll > visible - 1) item.scroll = caret - visible + 1;
    if (caret < item.scroll) item.scroll = caret;
    item.scroll = std::max(0, item.scroll);
}

void DrawEditText(DialogItem& item) {
    const Rect& r = item.bounds;
    const bool focused = item.owner->focusItem == item.number;
    FrameRectWith(r, focused ? night::kText : night::kFrame);
    // Must run before left is computed, since left depends on the scroll it updates.
    KeepCaretVisible(item);
    const Rect inside = Inset(r, 1);
    const int left = TextLeft(item) - item.scroll;
    if (focused && item.edit.HasSelection()) {
        // The selection uses the same scrolled positions as the text and is cut to the inside of
        // the frame, so it never covers the frame.
        const Rect sel = MakeRect(left + PrefixWidth(item, item.edit.SelectionStart()), r.top + 2,
                                  left + PrefixWidth(item, item.edit.SelectionEnd()), r.bottom - 2);
        Rect shown;
        if (SectRect(&sel, &inside, &shown)) FillRectWith(shown, night::kHighlight);
    }
    DrawTextWith(item.edit.Text(), left, CenteredBaseline(r), night::kText, inside);
    if (focused && !item.edit.HasSelection()) {
        const int h = left + PrefixWidth(item, item.edit.Caret());
        // A caret scrolled outside the frame's inside is not drawn.
        if (h >= inside.left && h < inside.right) LineWith(h, r.top + 3, h, r.bottom - 4, night::kText);
    }
}

}  // namespace

void DrawDialogItem(DialogItem& item, bool pressed) {
    // An invisible item draws nothing, not even its background.
    if (!item.visible) return;
    if (item.kind == DialogItemKind::kUserItem) {
        // The program's own area: only its drawing procedure, if any, draws there.
        if (item.drawProc != nullptr) {
            PortStateSaver saver(item.owner->window);
            item.drawProc(item.owner, item.number);
        }
        return;
    }
    PortStateSaver saver(item.owner->window);
    // Each standard item first clears its own bounds, wiping its previous pressed or checked look;
    // the default ring lies outside them and is drawn over again.
    FillRectWith(item.bounds, night::kBackground);
    switch (item.kind) {
        // Already handled above; listed so the switch covers every kind.
        case DialogItemKind::kUserItem: break;
        case DialogItemKind::kButton: DrawButton(item, pressed); break;
        case DialogItemKind::kCheckBox: DrawCheckBox(item, pressed); break;
        case DialogItemKind::kRadioButton: DrawRadioButton(item, pressed); break;
        case DialogItemKind::kPopup: DrawPopup(item, pressed); break;
        case DialogItemKind::kStaticText: DrawStaticText(item); break;
        case DialogItemKind::kEditText: DrawEditText(item); break;
    }
}

void RefreshDialogItem(DialogItem& item, bool pressed) {
    // Skipped while the window is hidden; the item shows its state when the dialog is next drawn.
    if (IsWindowVisible(item.owner->window)) DrawDialogItem(item, pressed);
}

void SetUserItemDrawProc(DialogPtr dialog, int16_t itemNo, UserItemProcPtr proc) {
    DialogItem* item = DialogItemOf(dialog, itemNo);
    // Only user items take a drawing procedure; other item numbers are ignored.
    if (item == nullptr || item->kind != DialogItemKind::kUserItem) return;
    item->drawProc = proc;
    RefreshDialogItem(*item);
}

void EraseDialogItem(DialogItem& item) {
    PortStateSaver saver(item.owner->window);
    FillRectWith(IsDefaultButton(item) ? RingRect(item) : item.bounds, night::kBackground);
}

int EditTextIndexAt(const DialogItem& item, int h) {
    // Converts a window position into text coordinates by removing the inset and adding the
    // scroll.
    const int x = h - TextLeft(item) + item.scroll;
    const std::string& text = item.edit.Text();
    int previous = 0;
    // Boundaries are between characters, never inside one of several bytes.
    for (size_t start = 0; start < text.size();) {
        const size_t next = NextCharacterStart(text, start);
        const int boundary = PrefixWidth(item, static_cast<int>(next));
        // Past the middle of the character: the boundary after it is nearer.
        if (x < (previous + boundary) / 2) return static_cast<int>(start);
        previous = boundary;
        start = next;
    }
    return static_cast<int>(text.size());
}

void PaintDialogBackground(DialogRecord& dialog) {
    PortStateSaver saver(dialog.window);
    // Fills the whole port rectangle, unlike item drawing, which keeps to each item's bounds.
    FillRectWith(dialog.window->portRect, night::kBackground);
}

void DrawDialog(DialogPtr dialog) {
    if (!IsLiveDialog(dialog)) return;
    // Items draw in list order, so where bounds overlap a later item covers an earlier one.
    for (auto& item : dialog->items) DrawDialogItem(*item);
}
