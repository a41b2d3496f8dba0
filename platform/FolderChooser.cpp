// The folder chooser dialog on top of a FolderBrowser.
#include "platform/FolderChooser.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/DialogInternals.h"
#include "platform/Dialogs.h"
#include "platform/FolderBrowser.h"
#include "platform/NightPalette.h"
#include "platform/ToolboxDrawing.h"

namespace {

// Pixel height of each list row; drawing, VisibleRows and the hit test in PressInList all divide
// by it, so they stay in step when it changes.
constexpr int kRowHeight = 18;
constexpr int kScrollStripWidth = 14;
// Two presses on the same row count as a double click when their TickCount values are at most this
// far apart.
constexpr uint32_t kDoubleClickTicks = 30;

// Both dialogs here are centred, with their first item the default button and their
// second the cancel button.
DialogTemplate CenteredTemplate(std::string title, int width, int height, std::vector<DialogItemTemplate> items) {
    // Return and Escape act on the default and cancel items, so the first two items of each
    // template must be the confirming and cancelling buttons.
    DialogTemplate t;
    t.title = std::move(title);
    t.bounds = MakeRect(0, 0, width, height);
    t.centered = true;
    t.defaultItem = 1;
    t.cancelItem = 2;
    t.items = std::move(items);
    return t;
}

DialogTemplate ChooserTemplate() {
    static_assert(kFolderChooserChoose == 1 && kFolderChooserCancel == 2);
    // Items are numbered by their place in this list, counting from 1 (FolderChooserItemBounds
    // reads items[item - 1]), so the order must match FolderChooserItem; a new item goes at the
    // end with a new enumerator.
    return CenteredTemplate("Choose a Folder", 520, 380,
                            {
                                {DialogItemKind::kButton, MakeRect(430, 340, 500, 362), "Choose"},
                                {DialogItemKind::kButton, MakeRect(340, 340, 410, 362), "Cancel"},
                                {DialogItemKind::kEditText, MakeRect(76, 16, 500, 40), ""},
                                {DialogItemKind::kStaticText, MakeRect(20, 20, 72, 38), "Folder:", false},
                                {DialogItemKind::kButton, MakeRect(20, 52, 100, 74), "Up"},
                                {DialogItemKind::kButton, MakeRect(112, 52, 192, 74), "Open"},
                                {DialogItemKind::kUserItem, MakeRect(20, 84, 500, 302), ""},
                                {DialogItemKind::kStaticText, MakeRect(20, 308, 500, 336), "", false},
                                {DialogItemKind::kButton, MakeRect(204, 52, 304, 74), "New Folder"},
                            });
}

// The dialog that asks for a new folder's name, in front of the chooser.
enum NewFolderPromptItem : int16_t {
    // Numbered by position in NewFolderTemplate, like the chooser's items.
    kNewFolderCreate = 1,
    kNewFolderCancel,
    kNewFolderName,
    kNewFolderLabel,
};

DialogTemplate NewFolderTemplate() {
    return CenteredTemplate(
        "New Folder", 360, 120,
        {
            {DialogItemKind::kButton, MakeRect(270, 80, 340, 102), "Create"},
            {DialogItemKind::kButton, MakeRect(180, 80, 250, 102), "Cancel"},
            {DialogItemKind::kEditText, MakeRect(20, 40, 340, 64), "untitled folder"},
            {DialogItemKind::kStaticText, MakeRect(20, 14, 340, 34), "Name of the new folder:", false},
        });
}

// Lives on RunFolderChooser's stack; its address is kept as the dialog window's refcon so that
// DrawList and ChooserFilter, which get only the dialog, can reach it.
struct ChooserState {
    explicit ChooserState(const std::string& start) : browser(start) {}
    FolderBrowser browser;
    DialogPtr dialog = nullptr;
    int selected = -1;  // index into the sub-folders, -1 for none
    int firstRow = 0;   // the sub-folder shown in the list's first row
    // Row and tick of the last single click, for spotting a double click; -1 means none is
    // pending.
    int lastClickRow = -1;
    uint32_t lastClickTick = 0;
};

// Only valid while RunFolderChooser's dialog exists, since the refcon points at that call's local
// state.
ChooserState& StateOf(DialogPtr dialog) {
    return *reinterpret_cast<ChooserState*>(GetWRefCon(GetDialogWindow(dialog)));
}

Rect ItemBox(DialogPtr dialog, int16_t item) {
    Rect r;
    GetDialogItem(dialog, item, nullptr, nullptr, &r);
    return r;
}

// The part of the list that holds rows, and the strip at its right for scrolling.
Rect RowsArea(const Rect& list) {
    // Insets the list by its 1-pixel frame and gives the strip the right-hand kScrollStripWidth
    // pixels: the template's list (20,84)-(500,302) gives rows (21,85)-(485,301) and strip
    // (485,85)-(499,301).
    return MakeRect(list.left + 1, list.top + 1, list.right - 1 - kScrollStripWidth, list.bottom - 1);
}
Rect ScrollStrip(const Rect& list) {
    return MakeRect(list.right - 1 - kScrollStripWidth, list.top + 1, list.right - 1, list.bottom - 1);
}
// Whole rows only: with the template's list, 216 pixels of rows / 18 = 12 rows.
int VisibleRows(const Rect& list) { return RectHeight(RowsArea(list)) / kRowHeight; }

int RowCount(const ChooserState& s) { return static_cast<int>(s.browser.SubFolders().size()); }

// The thumb of the scroll strip: its share of the strip is the share of rows shown.
Rect ScrollThumb(const ChooserState& s, const Rect& list) {
    const Rect strip = ScrollStrip(list);
    const int rows = RowCount(s), shown = VisibleRows(list);
    const int height = RectHeight(strip);
    // The thumb is at least 12 pixels tall. Example: 48 rows, 12 shown, strip 216 tall gives a
    // thumb of 216 * 12 / 48 = 54 and a travel of 162.
    const int thumbHeight = std::max(12, height * shown / std::max(rows, 1));
    const int travel = height - thumbHeight;
    // firstRow is scaled over its largest value, rows - shown, so the last page puts the thumb at
    // the strip's bottom; with 48 rows and firstRow 18 the top is 162 * 18 / 36 = 81 below the
    // strip's top. The rows > shown test keeps the division from being by zero or a negative
    // number.
    const int top = strip.top + (rows > shown ? travel * s.firstRow / (rows - shown) : 0);
    return MakeRect(strip.left + 2, top, strip.right - 2, top + thumbHeight);
}

void DrawList(DialogPtr dialog, int16_t item) {
    const ChooserState& s = StateOf(dialog);
    const Rect list = ItemBox(dialog, item);
    FillRectWith(list, night::kBackground);
    FrameRectWith(list, night::kFrame);
    const Rect rows = RowsArea(list);
    const auto& names = s.browser.SubFolders();
    if (names.empty()) {
        const Rect first = MakeRect(rows.left, rows.top, rows.right, rows.top + kRowHeight);
        DrawTextWith("(no sub-folders)", rows.left + 8, CenteredBaseline(first), night::kDimText, first);
    }
    // Draws from firstRow down, stopping early when the list runs out; a trailing "/" marks each
    // name as a folder.
    for (int r = 0; r < VisibleRows(list); ++r) {
        const int index = s.firstRow + r;
        if (index >= RowCount(s)) break;
        const Rect row = MakeRect(rows.left, rows.top + r * kRowHeight, rows.right, rows.top + (r + 1) * kRowHeight);
        const bool selected = index == s.selected;
        if (selected) FillRectWith(row, night::kHighlight);
        DrawTextWith(names[index] + "/", row.left + 8, CenteredBaseline(row),
                     selected ? night::kHighlightText : night::kText, row);
    }
    // The strip and thumb appear only when the rows do not all fit.
    if (RowCount(s) > VisibleRows(list)) {
        const Rect strip = ScrollStrip(list);
        LineWith(strip.left, strip.top, strip.left, strip.bottom - 1, night::kSeparator);
        FillRectWith(ScrollThumb(s, list), night::kSeparator);
    }
}

// The path field holds any path the system takes (PATH_MAX bytes with its end), not
// only the 255 characters of a length-prefixed string: it is read and set directly.
void SetText(DialogPtr dialog, int16_t item, const std::string& text) {
    ControlHandle h = nullptr;
    GetDialogItem(dialog, item, nullptr, &h, nullptr);
    // An edit field is set through its own buffer, which has no 255-character limit; scroll goes
    // back to 0 so a long path shows its start.
    if (h != nullptr && h->kind == DialogItemKind::kEditText) {
        h->edit.SetText(text);
        h->scroll = 0;
        RefreshDialogItem(*h);
        return;
    }
    // Any other item goes through a Str255.
    Str255 s;
    CopyCStringToPascal(text, s);
    SetDialogItemText(h, s);
}

std::string GetText(DialogPtr dialog, int16_t item) {
    ControlHandle h = nullptr;
    GetDialogItem(dialog, item, nullptr, &h, nullptr);
    // Reads the edit buffer directly for the same reason SetText writes it.
    if (h != nullptr && h->kind == DialogItemKind::kEditText) return h->edit.Text();
    Str255 s;
    GetDialogItemText(h, s);
    return PascalToString(s);
}

// Tells the observer why an action was refused: the message first, then the beep.
void Refuse(ChooserState& s, const std::string& message) {
    SetText(s.dialog, kFolderChooserMessage, message);
    SysBeep(1);
}

// After moving to another folder: its path in the field, its sub-folders listed.
void ShowFolder(ChooserState& s) {
    // Selection, scroll position and any pending click refer to the old folder's list, so all are
    // reset before the new list is drawn.
    s.selected = -1;
    s.firstRow = 0;
    s.lastClickRow = -1;
    SetText(s.dialog, kFolderChooserPath, s.browser.Folder());
    SetText(s.dialog, kFolderChooserMessage, "");
    DrawDialog(s.dialog);
}

void Select(ChooserState& s, int index) {
    const Rect list = ItemBox(s.dialog, kFolderChooserList);
    s.selected = index;
    if (index >= 0) {
        // Scrolls just enough to show the selected row: with 12 rows visible, firstRow 0 and index
        // 15, clamp(0, 4, 15) gives 4, so rows 4..15 show with 15 last.
        s.firstRow = std::clamp(s.firstRow, index - VisibleRows(list) + 1, index);
        // Selecting a row puts its full path in the path field, so Choose and Open then act on
        // that sub-folder, not on the folder shown.
        SetText(s.dialog, kFolderChooserPath, s.browser.PathOf(s.browser.SubFolders()[index]));
    }
    SetText(s.dialog, kFolderChooserMessage, "");
    DrawDialog(s.dialog);
}

void MoveSelection(ChooserState& s, int delta) {
    if (RowCount(s) == 0) return;
    // With nothing selected, Down starts from -1 and lands on the first row, Up starts from the
    // row count and lands on the last; the clamp stops movement at either end.
    const int from = s.selected < 0 ? (delta > 0 ? -1 : RowCount(s)) : s.selected;
    Select(s, std::clamp(from + delta, 0, RowCount(s) - 1));
}

void GoUp(ChooserState& s) {
    if (s.browser.GoUp()) {
        ShowFolder(s);
    } else {
        // Only at "/", where there is no parent; no message is shown.
        SysBeep(1);
    }
}

// Opens the folder named in the path field (a listed folder once selected).
void OpenTyped(ChooserState& s) {
    std::string message;
    // The field holds whatever was typed, or the path Select put there.
    if (s.browser.GoTo(GetText(s.dialog, kFolderChooserPath), &message)) {
        ShowFolder(s);
    } else {
        Refuse(s, message);
    }
}

void Scroll(ChooserState& s, int rows) {
    const Rect list = ItemBox(s.dialog, kFolderChooserList);
    // firstRow stays between 0 and rows minus visible rows, floored at 0 so a short list never
    // scrolls: 30 rows with 12 visible allow 0..18.
    s.firstRow = std::clamp(s.firstRow + rows, 0, std::max(0, RowCount(s) - VisibleRows(list)));
    DrawDialog(s.dialog);
}

// A press in the list: selects a row, opens it on a double click, or scrolls a page
// when it is in the strip.
void PressInList(ChooserState& s) {
    // GetMouse reports in the current port's local coordinates, so the dialog's port is made
    // current for the call and the caller's port restored.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetDialogPort(s.dialog));
    Point p;
    GetMouse(&p);
    SetPort(saved);
    // Waits for the button to come up; the press acts on where it began, and the thumb cannot be
    // dragged.
    while (StillDown()) {
    }
    const Rect list = ItemBox(s.dialog, kFolderChooserList);
    const Rect strip = ScrollStrip(list);
    // In the strip, a press above the thumb pages up, below it pages down, and on the thumb does
    // nothing.
    if (PtInRect(p, &strip)) {
        const Rect thumb = ScrollThumb(s, list);
        if (p.v < thumb.top) Scroll(s, -VisibleRows(list));
        if (p.v >= thumb.bottom) Scroll(s, VisibleRows(list));
        return;
    }
    // Row from the vertical offset: with the rows' top at 85 and a press at 130, (130 - 85) / 18 =
    // 2, plus firstRow. A press below the last row, or in an empty list, clears the selection.
    const int index = s.firstRow + (p.v - RowsArea(list).top) / kRowHeight;
    if (index >= RowCount(s)) {
        Select(s, -1);
        return;
    }
    const uint32_t now = TickCount();
    // A second press on the same row within kDoubleClickTicks opens it; unsigned subtraction keeps
    // the interval right across a tick-counter wrap. ShowFolder clears lastClickRow, so a click in
    // a new folder never pairs with one in the old.
    if (index == s.lastClickRow && now - s.lastClickTick <= kDoubleClickTicks) {
        if (s.browser.Enter(s.browser.SubFolders()[index])) ShowFolder(s);
        return;
    }
    // Remembered so that the next press can complete a double click.
    s.lastClickRow = index;
    s.lastClickTick = now;
    Select(s, index);
}

// Asks for a name; true with it when Create was pressed.
bool AskNewFolderName(std::string& name) {
    // A modal dialog of its own, in front of the chooser, which takes no events until it closes.
    DialogPtr prompt = NewDialogFromTemplate(NewFolderTemplate(), kInFront);
    ShowWindow(GetDialogWindow(prompt));
    int16_t hit = 0;
    do {
        ModalDialog(nullptr, &hit);
    } while (hit == kNewFolderName || hit == kNewFolderLabel);
    // The name is read before DisposeDialog, after which the field no longer exists.
    if (hit == kNewFolderCreate) name = GetText(prompt, kNewFolderName);
    DisposeDialog(prompt);
    return hit == kNewFolderCreate;
}

// New Folder: the folder is made in the folder shown, which then becomes the new one.
void MakeNewFolder(ChooserState& s) {
    std::string name;
    if (!AskNewFolderName(name)) return;
    std::string message;
    // On success the browser has already moved into the new folder, so ShowFolder lists that
    // folder; any other result leaves the folder shown and comes with a message.
    if (s.browser.MakeFolder(name, &message) == FolderBrowser::NewFolder::kMade) {
        ShowFolder(s);
    } else {
        Refuse(s, message);
    }
}

// Arrow keys work the list before the path field sees them; Ctrl+N is New Folder.
bool ChooserFilter(DialogPtr dialog, EventRecord* event, int16_t*) {
    // Returning false hands every event except a key press to ModalDialog as usual.
    if (event->what != keyDown && event->what != autoKey) return false;
    ChooserState& s = StateOf(dialog);
    const unsigned char c = static_cast<unsigned char>(event->message & charCodeMask);
    // The command modifier is the Ctrl key the header describes.
    const bool command = (event->modifiers & cmdKey) != 0;
    if (c == kUpArrowCharCode) {
        command ? GoUp(s) : MoveSelection(s, -1);
    } else if (c == kDownArrowCharCode) {
        command ? OpenTyped(s) : MoveSelection(s, 1);
    } else if (command && (c == 'n' || c == 'N')) {
        MakeNewFolder(s);
    } else {
        return false;
    }
    // Turning the event into a null event consumes it, so the path field never also receives the
    // arrow or the N; false because no item was hit.
    event->what = nullEvent;  // used up here
    return false;
}

// Whether the folder in the path field may be chosen; if so, its path.
bool TryChoose(ChooserState& s, std::string& chosen) {
    // Resolve makes "~" and relative text absolute before it is checked.
    const std::string path = s.browser.Resolve(GetText(s.dialog, kFolderChooserPath));
    std::string message;
    if (FolderBrowser::Check(path, &message) != FolderBrowser::Verdict::kChoosable) {
        Refuse(s, message);
        return false;
    }
    std::error_code error;
    // canonical resolves links and ".."; when it fails, the already checked path from Resolve is
    // returned as it is.
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    chosen = error ? path : real.string();
    return true;
}

}  // namespace

bool RunFolderChooser(std::string& folder) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    // The browser falls back to the home folder, then "/", when folder is not an existing folder.
    ChooserState state(folder);
    state.dialog = NewDialogFromTemplate(ChooserTemplate(), kInFront);
    // The refcon carries the state's address for StateOf; the state outlives the dialog, which is
    // disposed before this function returns.
    SetWRefCon(GetDialogWindow(state.dialog), reinterpret_cast<long>(&state));
    // DrawList is called each time the dialog draws the list item.
    SetUserItemDrawProc(state.dialog, kFolderChooserList, DrawList);
    ControlHandle path = nullptr;
    GetDialogItem(state.dialog, kFolderChooserPath, nullptr, &path, nullptr);
    // One byte of PATH_MAX is left for the terminator, as the system counts it.
    if (path != nullptr) path->edit.SetMaxLength(PATH_MAX - 1);
    SetText(state.dialog, kFolderChooserPath, state.browser.Folder());
    ShowWindow(GetDialogWindow(state.dialog));

    bool chosen = false;
    // Only a Choose that passes TryChoose, or Cancel, ends the loop; a refused Choose leaves the
    // dialog open showing its message.
    for (bool done = false; !done;) {
        int16_t hit = 0;
        ModalDialog(ChooserFilter, &hit);
        switch (hit) {
            case kFolderChooserChoose: {
                std::string path;
                if (TryChoose(state, path)) {
                    folder = path;
                    chosen = done = true;
                }
                break;
            }
            case kFolderChooserCancel: done = true; break;
            case kFolderChooserUp: GoUp(state); break;
            case kFolderChooserOpen: OpenTyped(state); break;
            case kFolderChooserList: PressInList(state); break;
            case kFolderChooserNewFolder: MakeNewFolder(state); break;
            default: break;
        }
    }
    DisposeDialog(state.dialog);
    SetPort(savedPort);
    return chosen;
}

Rect FolderChooserItemBounds(int16_t item) {
    const DialogTemplate t = ChooserTemplate();
    // Computed from the template, not a live dialog, so it works before the chooser runs; an item
    // number outside 1..item count gives an empty Rect.
    if (item < 1 || item > static_cast<int16_t>(t.items.size())) return Rect{};
    const Rect content = DialogContentBounds(t);
    // Item bounds are local to the content, so they are offset by where DialogContentBounds puts
    // the centred content.
    return OffsetRectCopy(t.items[item - 1].bounds, content.left, content.top);
}

Rect FolderChooserRowBounds(int row) {
    const Rect rows = RowsArea(FolderChooserItemBounds(kFolderChooserList));
    // Row 0 is the top row of the rows area; row is not range-checked, so any number yields a
    // rectangle.
    return MakeRect(rows.left, rows.top + row * kRowHeight, rows.right, rows.top + (row + 1) * kRowHeight);
}
