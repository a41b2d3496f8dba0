/*
 * Registers the program's templates: six window templates with fixed ids, titles and screen
 * rectangles, then the menu, dialog and picture templates.
 */
#include "app/Templates.h"

#include "platform/Toolbox.h"

namespace {

// Every window template starts hidden and has a close box; only the grow and zoom boxes differ
// between windows.
WindowTemplate MakeWindowTemplate(int16_t id, const char* title, Rect bounds, bool grow, bool zoom) {
    WindowTemplate t;
    t.id = id;
    t.title = title;
    t.bounds = bounds;
    t.visible = false;
    t.hasCloseBox = true;
    t.hasGrowBox = grow;
    t.hasZoomBox = zoom;
    return t;
}

}  // namespace

void RegisterWindowTemplates() {
    // Content rectangles in screen coordinates, below the menu bar and title bars.
    RegisterWindowTemplate(MakeWindowTemplate(128, "Raw Frame", MakeRect(8, 44, 328, 284), true, true));
    RegisterWindowTemplate(
        MakeWindowTemplate(129, "Level Adjusted Frame", MakeRect(340, 44, 980, 524), true, true));
    // Channels, Data, Focus Aid and Guide Graph get neither a grow nor a zoom box, so only the two
    // frame windows have them.
    RegisterWindowTemplate(MakeWindowTemplate(130, "Channels", MakeRect(992, 44, 1152, 404), false, false));
    RegisterWindowTemplate(MakeWindowTemplate(131, "Data", MakeRect(8, 320, 328, 650), false, false));
    RegisterWindowTemplate(MakeWindowTemplate(132, "Focus Aid", MakeRect(1164, 44, 1564, 364), false, false));
    RegisterWindowTemplate(MakeWindowTemplate(137, "Guide Graph", MakeRect(340, 536, 820, 790), false, false));
}

void RegisterAllTemplates() {
    RegisterWindowTemplates();
    RegisterMenuTemplates();
    RegisterDialogTemplates();
    RegisterPictureTemplates();
}
