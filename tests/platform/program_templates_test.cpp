// The program's menus and dialogs on our toolbox: the item numbers the program's
// handlers rely on, the keys of each dialog, and their look in the night palette.
// With SCOPECAM_SNAPSHOT_DIR set, pictures of the menu bar with an open menu and of
// every dialog are written there as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Templates.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/NightPalette.h"
#include "platform/Toolbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "tests/support/Contrast.h"

namespace {

// Keeps the last pull-down the toolbox showed, as a port of its own.
class PullDownKeepingHost : public HeadlessHost {
public:
    // Keeps only pull-down windows and ignores every other role, so after a menu closes the fields
    // hold the last pull-down presented; each later pull-down overwrites the one before.
    void PresentWindow(WindowPtr w) override {
        if (w->role != WindowRole::kPopup) return;
        origin = w->origin;
        width = RectWidth(w->portRect);
        height = RectHeight(w->portRect);
        rowBytes = w->pixMap.RowBytes();
        // Copies rowBytes times height bytes, padding included, so later reads must step rows by
        // rowBytes rather than by 4 times width.
        pixels.assign(w->pixMap.baseAddr, w->pixMap.baseAddr + static_cast<size_t>(rowBytes) * height);
    }
    Point origin;
    // Width stays 0 until a pull-down is presented, which is why the tests assert width > 0 before
    // reading pixels.
    int width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> pixels;
};

// Each test starts a fresh toolbox on this host and a virtual clock, and shuts it down afterwards,
// so no menu bar, dialog or lit title carries over between tests.
class ProgramTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto host = std::make_unique<PullDownKeepingHost>();
        // The raw pointer has to be taken before the unique_ptr is moved into InitToolbox; after
        // the move, host is empty and host_ stays the only way to reach the host.
        host_ = host.get();
        InitToolbox(std::move(host), std::make_unique<VirtualClock>());
        // Templates are registered only after InitToolbox, so the toolbox must exist before
        // GetNewMBar or GetNewDialog can find them.
        RegisterAllTemplates();
    }
    void TearDown() override { ShutdownToolbox(); }
    PullDownKeepingHost& host() { return *host_; }

    static const char* SnapshotDir() { return std::getenv("SCOPECAM_SNAPSHOT_DIR"); }
    // Does nothing when SCOPECAM_SNAPSHOT_DIR is unset; otherwise writes dir/name.png, and a
    // failed write fails the test.
    static void Snapshot(const GrafPort* port, const std::string& name) {
        if (const char* dir = SnapshotDir()) {
            EXPECT_TRUE(WritePortPNG(port, std::string(dir) + "/" + name + ".png"));
        }
    }

private:
    PullDownKeepingHost* host_ = nullptr;
};

// Every pixel of the port is red only, no brighter than the palette allows.
void ExpectNightPalette(const GrafPort* port, const char* what) {
    // Pixels are 4 bytes each: byte 1 is the red level and bytes 2 and 3 must be 0; the red lambda
    // in the legibility test reads the same byte.
    const PixMap& pm = port->pixMap;
    int lit = 0;
    for (int v = 0; v < RectHeight(pm.bounds); ++v)
        for (int h = 0; h < RectWidth(pm.bounds); ++h) {
            // For example, h = 3 and v = 2 with RowBytes 1200 gives offset 2 * 1200 + 12 = 2412.
            const uint8_t* p = pm.baseAddr + v * pm.RowBytes() + 4 * h;
            // ASSERT returns from this helper at the first wrong pixel, so one bad port reports
            // one pixel, not thousands.
            ASSERT_EQ(p[2], 0) << what << " at " << h << "," << v;
            ASSERT_EQ(p[3], 0) << what << " at " << h << "," << v;
            ASSERT_LE(p[1], night::kMaxLevel) << what << " at " << h << "," << v;
            lit += p[1] > 0;
        }
    // Requiring more than 100 lit pixels keeps an all-black port, which trivially passes the
    // colour checks, from counting as drawn.
    EXPECT_GT(lit, 100) << what << " shows next to nothing";
}

// A separator needs both empty text (length byte 0) and a disabled state, so a blank enabled item
// or a disabled item with text is not one.
bool IsSeparator(MenuHandle menu, int16_t item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return text[0] == 0 && !IsMenuItemEnabled(menu, item);
}

// Items listed in neither vector are not checked, for example items 12 and 21 of menu 132; menu
// 130 has only its count and its one separator checked.
TEST_F(ProgramTemplatesTest, MenusHaveTheItemsTheHandlersUse) {
    SetMenuBar(GetNewMBar(128));
    struct MenuCase {
        int16_t id;
        int16_t count;
        std::vector<int16_t> separators;
        std::vector<int16_t> commands;  // items that do something: enabled, with text
    };
    const MenuCase cases[] = {
        {128, 1, {}, {1}},
        {129, 17, {2, 6, 12, 14}, {1, 3, 4, 5, 7, 8, 9, 10, 11, 13, 15, 16, 17}},
        {130, 6, {2}, {}},
        {131, 10, {2, 7}, {1, 3, 4, 5, 6, 8, 9, 10}},
        {132, 28, {2, 6, 11, 17, 22, 24}, {1, 3, 4, 5, 7, 8, 9, 10, 13, 14, 15, 16, 18, 19, 20, 23, 25, 26, 27, 28}},
        {133, 39, {2, 14, 18, 23, 30, 32, 34, 38},
         {1, 15, 16, 17, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 31, 33, 35, 36, 37, 39}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "menu " << c.id);
        MenuHandle menu = GetMenuHandle(c.id);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(CountMenuItems(menu), c.count);
        for (int16_t item : c.separators) EXPECT_TRUE(IsSeparator(menu, item)) << item;
        for (int16_t item : c.commands) {
            EXPECT_TRUE(IsMenuItemEnabled(menu, item)) << item;
            EXPECT_FALSE(IsSeparator(menu, item)) << item;
        }
    }
    // Ctrl+Q quits: File item 13. Ctrl+7 shows the guide graph: View item 39.
    EXPECT_EQ(MenuKey('q'), (129L << 16) | 13);
    EXPECT_EQ(MenuKey('7'), (133L << 16) | 39);
    // Unlights the menu bar before the shortcut scan, so no title is left lit for the rest of the
    // test.
    HiliteMenu(0);
    // No two items share a shortcut.
    std::set<char> seen;
    for (const MenuCase& c : cases) {
        MenuHandle menu = GetMenuHandle(c.id);
        for (const MenuItem& item : menu->items) {
            if (item.shortcut != 0) {
                EXPECT_TRUE(seen.insert(item.shortcut).second) << item.shortcut;
            }
        }
    }
}

TEST_F(ProgramTemplatesTest, ThePortPopupOffersOneToThirteenWithFourDividers) {
    // This pop-up is fetched with GetMenu, not from the bar, so it is not part of the menu bar set
    // above.
    MenuHandle menu = GetMenu(kPortUseMenuId);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CountMenuItems(menu), 13);
    for (int16_t item = 1; item <= 13; ++item) {
        // Four dividers out of 13 leave nine enabled entries, and each item must be either a
        // divider or enabled, never both.
        const bool divider = item == 2 || item == 4 || item == 9 || item == 12;
        EXPECT_EQ(IsSeparator(menu, item), divider) << item;
        EXPECT_EQ(IsMenuItemEnabled(menu, item), !divider) << item;
    }
}

struct ItemExpectation {
    int16_t item;
    int16_t type;
};

// Only the listed item numbers are checked, for example dialog 130 skips item 4; type starts at -1
// so a GetDialogItem that writes nothing still fails.
TEST_F(ProgramTemplatesTest, DialogsHaveTheItemsTheProgramAddresses) {
    struct DialogCase {
        int16_t id;
        std::vector<ItemExpectation> items;
    };
    const DialogCase cases[] = {
        {128, {{1, kButtonDialogItem}}},
        {129, {{1, kRadioButtonDialogItem}, {2, kRadioButtonDialogItem}, {3, kRadioButtonDialogItem},
               {4, kRadioButtonDialogItem}, {5, kRadioButtonDialogItem}, {6, kButtonDialogItem},
               {7, kButtonDialogItem}}},
        {130, {{1, kButtonDialogItem}, {2, kEditTextDialogItem}, {3, kCheckBoxDialogItem},
               {5, kEditTextDialogItem}, {6, kEditTextDialogItem}}},
        {131, {{1, kButtonDialogItem}, {2, kButtonDialogItem}}},
        {132, {{1, kButtonDialogItem}, {2, kButtonDialogItem}, {3, kResourceControlDialogItem},
               {10, kResourceControlDialogItem}}},
        {133, {{1, kButtonDialogItem}, {2, kButtonDialogItem}, {3, kEditTextDialogItem}}},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.id);
        DialogPtr d = GetNewDialog(c.id, nullptr, kInFront);
        ASSERT_NE(d, nullptr);
        for (const ItemExpectation& e : c.items) {
            int16_t type = -1;
            GetDialogItem(d, e.item, &type, nullptr, nullptr);
            EXPECT_EQ(type, e.type) << "item " << e.item;
        }
        DisposeDialog(d);
    }
}

TEST_F(ProgramTemplatesTest, TheHistogramsDialogLeavesItsItemsInTheOpenCells) {
    DialogPtr d = GetNewDialog(129, nullptr, kInFront);
    const Rect content = GetDialogPort(d)->portRect;
    // These minimum sizes leave room for the buttons checked below, whose right edge reaches 580
    // at a top of 190.
    EXPECT_GE(RectWidth(content), 590);
    EXPECT_GE(RectHeight(content), 220);
    Rect box;
    for (int16_t i = 1; i <= 5; ++i) {
        GetDialogItem(d, i, nullptr, nullptr, &box);
        // MakeRect takes left, top, right, bottom: radio 1 spans 132 to 144 and radio 5 spans 372
        // to 384, each 12 by 12 and 60 apart.
        EXPECT_EQ(box, MakeRect(132 + 60 * (i - 1), 190, 144 + 60 * (i - 1), 202)) << i;
    }
    GetDialogItem(d, 6, nullptr, nullptr, &box);
    EXPECT_EQ(box, MakeRect(430, 190, 500, 210));
    GetDialogItem(d, 7, nullptr, nullptr, &box);
    EXPECT_EQ(box, MakeRect(510, 190, 580, 210));
    EXPECT_FALSE(IsWindowVisible(GetDialogWindow(d)));  // the program shows it from the View menu
    DisposeDialog(d);
}

TEST_F(ProgramTemplatesTest, ModalDialogsAnswerReturnAndEscape) {
    struct KeyCase {
        int16_t id;
        unsigned char key;
        int16_t hit;
    };
    // Escape gives item 2 in dialogs 132 and 133 but item 1 in dialog 128, whose only listed item
    // is its button.
    const KeyCase cases[] = {
        {128, kReturnCharCode, 1}, {128, kEscapeCharCode, 1}, {130, kReturnCharCode, 1},
        {131, kReturnCharCode, 1}, {132, kReturnCharCode, 1}, {132, kEscapeCharCode, 2},
        {133, kReturnCharCode, 1}, {133, kEscapeCharCode, 2},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.id << " key " << int(c.key));
        DialogPtr d = GetNewDialog(c.id, nullptr, kInFront);
        ShowWindow(GetDialogWindow(d));
        // The key is queued before ModalDialog runs, and a single call is expected to return with
        // that key's item.
        host().PushKeyDown(c.key);
        int16_t hit = 0;
        ModalDialog(nullptr, &hit);
        EXPECT_EQ(hit, c.hit);
        DisposeDialog(d);
    }
}

TEST_F(ProgramTemplatesTest, TheBatchDialogReadsAFreshNumber) {
    DialogPtr d = GetNewDialog(133, nullptr, kInFront);
    ShowWindow(GetDialogWindow(d));
    ControlHandle field = nullptr;
    GetDialogItem(d, 3, nullptr, &field, nullptr);
    Str255 text;
    GetDialogItemText(field, text);
    EXPECT_EQ(PascalToString(text), "1");
    // The "1" is selected: typing replaces it.
    host().PushKeyDown('1');
    host().PushKeyDown('2');
    host().PushKeyDown(kReturnCharCode);
    int16_t hit = 0;
    // Looped because the typed digits can end a call with some other item hit; only Return's hit
    // of item 1 ends the loop.
    do ModalDialog(nullptr, &hit);
    while (hit != 1);
    GetDialogItemText(field, text);
    // The field starts as a selected "1", so typing 1 and 2 replaces it and gives "12" rather than
    // "112".
    EXPECT_EQ(PascalToString(text), "12");
    DisposeDialog(d);
}

TEST_F(ProgramTemplatesTest, TheAboutBoxNamesTheVersionAndTheModifierKeys) {
    DialogPtr d = GetNewDialog(128, nullptr, kInFront);
    std::string all;
    // Every item's text is joined with newlines, so a needed phrase may be found in any item, but
    // not across two items.
    for (int16_t i = 1; i <= CountDITL(d); ++i) {
        ControlHandle h = nullptr;
        GetDialogItem(d, i, nullptr, &h, nullptr);
        Str255 text;
        GetDialogItemText(h, text);
        all += PascalToString(text) + "\n";
    }
    for (const char* needed : {SCOPECAM_VERSION, "command = Ctrl", "shift = Shift", "option = Alt",
                               "control = Super", "right mouse button"})
        EXPECT_NE(all.find(needed), std::string::npos) << needed;
    DisposeDialog(d);
}

TEST_F(ProgramTemplatesTest, EveryDialogLooksRightInTheDark) {
    for (int16_t id = 128; id <= 133; ++id) {
        SCOPED_TRACE(testing::Message() << "dialog " << id);
        DialogPtr d = GetNewDialog(id, nullptr, kInFront);
        ShowWindow(GetDialogWindow(d));
        // Dialog 132 is staged before drawing: items 5 to 10 hidden, the pop-ups set to entries 3
        // and 13, and two paths drawn at y 55 and 85.
        if (id == 132) {
            // Two ports listed, as the program shows them: paths in 9-point text
            // beside their pop-ups, the pop-ups of absent ports hidden.
            for (int16_t item = 5; item <= 10; ++item) HideDialogItem(d, item);
            ControlHandle popup = nullptr;
            GetDialogItem(d, 3, nullptr, &popup, nullptr);
            SetControlValue(popup, 3);
            GetDialogItem(d, 4, nullptr, &popup, nullptr);
            SetControlValue(popup, 13);
            // The port is set first so that TextSize and DrawText land in the dialog; the size
            // goes back to 12 afterwards.
            SetPort(GetDialogPort(d));
            TextSize(9);
            for (int port = 0; port < 2; ++port) {
                MoveTo(10, 55 + 30 * port);
                DrawText(port == 0 ? "/dev/ttyUSB0" : "/dev/ttyACM0");
            }
            TextSize(12);
        }
        DrawDialog(d);
        ExpectNightPalette(GetDialogPort(d), "dialog");
        Snapshot(GetDialogPort(d), "dialog-" + std::to_string(id));
        DisposeDialog(d);
    }
}

TEST_F(ProgramTemplatesTest, TheMenuBarWithAnOpenMenuLooksRightInTheDark) {
    SetMenuBar(GetNewMBar(128));
    MenuHandle file = GetMenuHandle(129);
    // Disabled and checked items put dim text and a check mark into the picture, so both get
    // tested against the palette.
    DisableMenuItem(file, 5);
    DisableMenuItem(file, 9);
    DisableMenuItem(file, 10);
    MenuHandle view = GetMenuHandle(133);
    CheckMenuItem(view, 19, true);
    for (int16_t menu : {129, 133}) {
        const Rect title = GetMenuTitleRect(menu);
        const Point press{int16_t((title.top + title.bottom) / 2), int16_t((title.left + title.right) / 2)};
        const Rect hover = GetMenuItemRectWhenOpen(menu, menu == 129 ? 3 : 24);
        const Point over{int16_t((hover.top + hover.bottom) / 2), int16_t((hover.left + hover.right) / 2)};
        host().SetMouse(press, true);
        // Point lists v before h, so release happens at v 900, h 1800, away from the menu;
        // MenuSelect returns 0 with nothing chosen, and the pull-down last presented still shows
        // the hovered item lit.
        host().ScriptMouse({{over, true}, {over, true}, {Point{900, 1800}, false}});
        EXPECT_EQ(MenuSelect(press), 0);
        ASSERT_GT(host().width, 0);
        HiliteMenu(menu);  // lit as it was while the menu was open

        // The bar and the menu as they were on the screen, in one picture.
        WindowPtr bar = nullptr;
        for (WindowPtr w = FirstWindow(); w != nullptr; w = NextWindow(w))
            if (w->role == WindowRole::kMenuBar) bar = w;
        ASSERT_NE(bar, nullptr);
        ExpectNightPalette(bar, "menu bar");
        GWorldPtr picture = nullptr;
        // For example, origin (h 40, v 20) and a 200 by 300 menu give a 260 by 330 picture,
        // leaving 20 pixels to the right and 10 below.
        const Rect bounds = MakeRect(0, 0, host().origin.h + host().width + 20, host().origin.v + host().height + 10);
        ASSERT_EQ(NewGWorld(&picture, 32, &bounds, nullptr, nullptr, 0), noErr);
        for (int v = 0; v < bounds.bottom; ++v) {
            uint8_t* row = picture->pixMap.baseAddr + v * picture->pixMap.RowBytes();
            // Each row is cleared first so margins stay black; the bar fills its top rows, and the
            // kept menu is laid over them at 4 times origin.h bytes.
            std::memset(row, 0, 4 * static_cast<size_t>(bounds.right));
            if (v < kMenuBarHeight) std::memcpy(row, bar->pixMap.baseAddr + v * bar->pixMap.RowBytes(), 4 * bounds.right);
            const int menuRow = v - host().origin.v;
            if (menuRow >= 0 && menuRow < host().height)
                std::memcpy(row + 4 * host().origin.h, host().pixels.data() + menuRow * host().rowBytes, 4 * host().width);
        }
        ExpectNightPalette(picture, "open menu");
        Snapshot(picture, "menu-" + std::to_string(menu));
        DisposeGWorld(picture);
        HiliteMenu(0);
    }
}

// Measured on the screen: the brightest pixel of an item's text against the item's own
// background (black, or the highlight under the mouse).
TEST_F(ProgramTemplatesTest, LabelsDisabledItemsAndSelectedTextAreLegibleInTheOpenMenu) {
    SetMenuBar(GetNewMBar(128));
    constexpr int16_t kFile = 129, kSelected = 3, kLabel = 4, kDisabled = 5;
    DisableMenuItem(GetMenuHandle(kFile), kDisabled);
    const Rect title = GetMenuTitleRect(kFile);
    const Point press{int16_t((title.top + title.bottom) / 2), int16_t((title.left + title.right) / 2)};
    const Rect hover = GetMenuItemRectWhenOpen(kFile, kSelected);
    const Point over{int16_t((hover.top + hover.bottom) / 2), int16_t((hover.left + hover.right) / 2)};
    host().SetMouse(press, true);
    host().ScriptMouse({{over, true}, {over, true}, {Point{900, 1800}, false}});
    EXPECT_EQ(MenuSelect(press), 0);
    ASSERT_GT(host().width, 0);
    // Reads the kept pull-down's red byte; local shifts an item rectangle from screen to menu
    // coordinates by subtracting the menu's origin.
    auto red = [&](int h, int v) { return host().pixels[static_cast<size_t>(v * host().rowBytes + 4 * h + 1)]; };
    auto local = [&](int16_t item) { return OffsetRectCopy(GetMenuItemRectWhenOpen(kFile, item), -host().origin.h, -host().origin.v); };
    // Scans the whole item rectangle for its highest red level, taken as the text's brightest
    // pixel.
    auto brightest = [&](int16_t item) {
        const Rect r = local(item);
        uint8_t most = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) most = std::max(most, red(h, v));
        return most;
    };
    // Samples two pixels in from the left and one down from the top, a spot expected to be
    // background rather than text.
    auto background = [&](int16_t item) { return red(local(item).left + 2, local(item).top + 1); };
    struct Figure {
        const char* what;
        int16_t item;
    };
    for (const Figure& f : {Figure{"label", kLabel}, Figure{"disabled item", kDisabled}, Figure{"selected item", kSelected}}) {
        const double ratio = RedContrastRatio(brightest(f.item), background(f.item));
        std::cout << f.what << ": text " << int(brightest(f.item)) << " on " << int(background(f.item))
                  << ", contrast " << ratio << "\n";
        EXPECT_GE(ratio, 2.5) << f.what;
    }
    // The palette stores 16-bit levels and the screen 8-bit ones, so the highlight's red is
    // shifted down by 8 to compare.
    EXPECT_EQ(background(kSelected), night::kHighlight.red >> 8);
    EXPECT_EQ(background(kLabel), 0);
    // The same 1.4 ratio the palette test asks of enabled over disabled text, measured here on the
    // drawn pixels.
    EXPECT_GE(RedContrastRatio(brightest(kLabel), brightest(kDisabled)), 1.4) << "disabled items look disabled";
    HiliteMenu(0);
}

}  // namespace
