// The menu manager: menu templates, the installed menu bar, item states and shortcuts.
#include "platform/Menus.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/MenuInternals.h"
#include "platform/ToolboxState.h"

namespace {

// The map is a function-local static, built on first use. Registering the same id again replaces
// the earlier template.
std::map<int16_t, MenuTemplate>& MenuTemplates() {
    static std::map<int16_t, MenuTemplate> templates;
    return templates;
}

std::map<int16_t, std::vector<int16_t>>& MenuBarTemplates() {
    static std::map<int16_t, std::vector<int16_t>> templates;
    return templates;
}

// A text of "-" becomes a separator with empty text, no shortcut and enabled false, whatever the
// template says.
std::unique_ptr<Menu> MakeMenu(const MenuTemplate& t) {
    auto menu = std::make_unique<Menu>();
    menu->id = t.id;
    menu->title = t.title;
    for (const MenuItemTemplate& it : t.items) {
        MenuItem item;
        item.separator = it.text == "-";
        item.text = item.separator ? std::string() : it.text;
        item.shortcut = item.separator ? 0 : it.shortcut;
        item.enabled = it.enabled && !item.separator;
        menu->items.push_back(item);
    }
    return menu;
}

// The item of menu, or null when item is outside it (item counts from 1).
MenuItem* ItemOf(MenuHandle menu, int16_t item) {
    if (menu == nullptr || item < 1 || item > static_cast<int>(menu->items.size())) return nullptr;
    return &menu->items[item - 1];
}

// The letter a shortcut key stands for: Ctrl+letter may arrive as its control code.
int NormalizeShortcut(int c) {
    // Only the low byte counts. Control codes 1 to 26 map to 'A' to 'Z', so 17 gives 'Q'. Other
    // values are upper-cased, so 'q' and 'Q' match, and 0 stays 0.
    c &= 0xFF;
    if (c >= 1 && c <= 26) return 'A' + c - 1;
    return std::toupper(c);
}

}  // namespace

// The manager lives in the toolbox state and is created on the first call; later calls return the
// same one.
MenuManager& TheMenuManager() {
    auto& slot = Toolbox().menus;
    if (!slot) slot = std::make_shared<MenuManager>();
    return *slot;
}

void RegisterMenuTemplate(const MenuTemplate& t) { MenuTemplates()[t.id] = t; }

void RegisterMenuBarTemplate(int16_t id, const std::vector<int16_t>& menuIds) {
    MenuBarTemplates()[id] = menuIds;
}

// Menu ids with no registered template are skipped. Each call builds a new bar with fresh menus,
// and the manager keeps it in bars.
MenuBarHandle GetNewMBar(int16_t id) {
    auto it = MenuBarTemplates().find(id);
    if (it == MenuBarTemplates().end()) return nullptr;
    auto bar = std::make_unique<MenuBar>();
    for (int16_t menuId : it->second) {
        auto t = MenuTemplates().find(menuId);
        if (t != MenuTemplates().end()) bar->menus.push_back(MakeMenu(t->second));
    }
    MenuManager& manager = TheMenuManager();
    manager.bars.push_back(std::move(bar));
    return manager.bars.back().get();
}

// Installing clears any title highlight. EnsureMenuBarWindow makes and draws the window only when
// none exists, so the redraw that follows covers a window that already exists; a null bar leaves
// an empty bar.
void SetMenuBar(MenuBarHandle bar) {
    MenuManager& manager = TheMenuManager();
    manager.installed = bar;
    manager.hilited = 0;
    EnsureMenuBarWindow(manager);
    DrawMenuBarWindow(manager);
}

void FitMenuBarToScreen() { FitMenuBarWindow(TheMenuManager()); }

// Only the installed bar is searched, and the first menu with that id is returned.
MenuHandle GetMenuHandle(int16_t id) {
    MenuManager& manager = TheMenuManager();
    if (manager.installed == nullptr) return nullptr;
    for (auto& menu : manager.installed->menus)
        if (menu->id == id) return menu.get();
    return nullptr;
}

std::unique_ptr<Menu> MakeMenuFromTemplate(int16_t id) {
    auto t = MenuTemplates().find(id);
    return t != MenuTemplates().end() ? MakeMenu(t->second) : nullptr;
}

// The menu is kept in loose, so the returned pointer stays valid while the manager exists.
MenuHandle GetMenu(int16_t id) {
    std::unique_ptr<Menu> menu = MakeMenuFromTemplate(id);
    if (!menu) return nullptr;
    MenuManager& manager = TheMenuManager();
    manager.loose.push_back(std::move(menu));
    return manager.loose.back().get();
}

void AppendResMenu(MenuHandle, uint32_t) {}

void EnableMenuItem(MenuHandle menu, int16_t item) {
    // Item 0 changes the whole menu, and the bar is redrawn because the title's colour depends on
    // menu->enabled. Item changes are not redrawn here.
    if (menu != nullptr && item == 0) {
        menu->enabled = true;
        DrawMenuBar();
    } else if (MenuItem* it = ItemOf(menu, item); it != nullptr && !it->separator) {
        it->enabled = true;
    }
}

void DisableMenuItem(MenuHandle menu, int16_t item) {
    if (menu != nullptr && item == 0) {
        menu->enabled = false;
        DrawMenuBar();
    } else if (MenuItem* it = ItemOf(menu, item)) {
        it->enabled = false;
    }
}

void CheckMenuItem(MenuHandle menu, int16_t item, bool checked) {
    if (MenuItem* it = ItemOf(menu, item); it != nullptr && !it->separator) it->checked = checked;
}

void DeleteMenuItem(MenuHandle menu, int16_t item) {
    // Later items move up by one, so their numbers, and choices made from them, drop by one.
    if (ItemOf(menu, item) != nullptr) menu->items.erase(menu->items.begin() + (item - 1));
}

bool IsMenuItemEnabled(MenuHandle menu, int16_t item) {
    if (menu != nullptr && item == 0) return menu->enabled;
    const MenuItem* it = ItemOf(menu, item);
    return it != nullptr && it->enabled;
}

bool IsMenuItemChecked(MenuHandle menu, int16_t item) {
    const MenuItem* it = ItemOf(menu, item);
    return it != nullptr && it->checked;
}

int16_t CountMenuItems(MenuHandle menu) {
    return menu != nullptr ? static_cast<int16_t>(menu->items.size()) : 0;
}

void GetMenuItemText(MenuHandle menu, int16_t item, Str255 text) {
    const MenuItem* it = ItemOf(menu, item);
    // A missing item gives an empty string.
    CopyCStringToPascal(it != nullptr ? it->text : std::string(), text);
}

// Menus are searched left to right and items top to bottom, and the first matching shortcut
// decides. If that item cannot be chosen, the result is 0 with no further search. Menu 129, item 3
// gives (129 << 16) | 3 = 8454147.
long MenuKey(int16_t c) {
    MenuManager& manager = TheMenuManager();
    if (manager.installed == nullptr) return 0;
    const int key = NormalizeShortcut(c);
    if (key == 0) return 0;
    for (auto& menu : manager.installed->menus) {
        for (size_t i = 0; i < menu->items.size(); ++i) {
            const MenuItem& item = menu->items[i];
            if (item.shortcut == 0 || NormalizeShortcut(item.shortcut) != key) continue;
            if (!MenuItemSelectable(*menu, static_cast<int>(i) + 1)) return 0;
            HiliteMenu(menu->id);
            return (static_cast<long>(menu->id) << 16) | static_cast<long>(i + 1);
        }
    }
    return 0;
}

void HiliteMenu(int16_t id) {
    MenuManager& manager = TheMenuManager();
    // An unchanged highlight skips the redraw.
    if (manager.hilited == id) return;
    manager.hilited = id;
    DrawMenuBarWindow(manager);
}

int16_t GetHilitedMenu() { return TheMenuManager().hilited; }

void DrawMenuBar() {
    MenuManager& manager = TheMenuManager();
    EnsureMenuBarWindow(manager);
    DrawMenuBarWindow(manager);
}

namespace {

// Long enough to be seen, short enough not to hide the titles for long.
constexpr uint64_t kFlashTicks = 6;

void EndFlashWhenDue() {
    MenuManager& manager = TheMenuManager();
    // The task runs with each round of background tasks but ends the flash only once the clock
    // reaches flashEndsMicros. It then removes both the task and the wake-up source and redraws
    // the bar unlit.
    if (!manager.flashing || MicrosecondsNow() < manager.flashEndsMicros) return;
    manager.flashing = false;
    RemoveBackgroundTask(manager.flashTask);
    RemoveWakeUpSource(manager.flashWakeUp);
    DrawMenuBarWindow(manager);
}

}  // namespace

void FlashMenuBar() {
    MenuManager& manager = TheMenuManager();
    if (manager.barWindow == nullptr || !manager.barWindow->visible) return;
    // 6 ticks give 6 * 1000000 / 60 = 100000 microseconds. Multiplying before dividing keeps the
    // result exact.
    manager.flashEndsMicros = MicrosecondsNow() + kFlashTicks * 1000000 / 60;
    // A flash during a flash only moves the end time; the task and wake-up source already added
    // stay in place.
    if (manager.flashing) return;
    manager.flashing = true;
    DrawMenuBarWindow(manager);
    manager.flashTask = AddBackgroundTask(EndFlashWhenDue);
    manager.flashWakeUp = AddWakeUpSource([] { return WakeUp{TheMenuManager().flashEndsMicros, -1}; });
}

bool MenuBarFlashing() { return TheMenuManager().flashing; }
