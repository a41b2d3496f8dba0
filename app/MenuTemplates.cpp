// The menu bar and menus of the program. Item numbers count separators; the program's
// menu handlers address the items by these numbers.
#include "app/Templates.h"
#include "platform/Menus.h"

namespace {

// A separator takes an item number like any item, which is why the numbers in these menus skip.
const MenuItemTemplate kSeparator{"-"};

// A line of the keyboard reference in the View menu: shown, never chosen.
MenuItemTemplate Note(const char* text) { return MenuItemTemplate{text, 0, false}; }

// Menu 128 holds only About at item 1; MenuBarInit appends the desk accessories after it.
void RegisterApplicationMenu() {
    RegisterMenuTemplate({128, "scopecam", {{"About scopecam..."}}});
}

void RegisterFileMenu() {
    // Items 5, 9 and 10 start dimmed in MenuBarInit and are enabled once a folder is set; items 15
    // to 17 run from kPictureFormatItemBase to kPictureFormatItemLast, formats 0 to 2 in order.
    RegisterMenuTemplate({129, "File", {
        {"Hide Window", 'W'},            // 1
        kSeparator,                      // 2
        {"Movie Folder..."},             // 3
        {"Movie File Names..."},         // 4
        {"Record Movie", 'R'},           // 5
        kSeparator,                      // 6
        {"Picture Folder..."},           // 7
        {"Picture File Names..."},       // 8
        {"Save Picture", 'S'},           // 9
        {"Batch Capture...", 'B'},       // 10
        {"Cancel Batch"},                // 11
        kSeparator,                      // 12
        {"Quit", 'Q'},                   // 13
        kSeparator,                      // 14
        {"Pictures as PICT"},            // 15: one of the three is checked
        {"Pictures as FITS"},            // 16
        {"Pictures as PICT and FITS"},   // 17
    }});
}

// The program has nothing to edit; the menu is there, dimmed.
void RegisterEditMenu() {
    // Every item is a Note and so cannot be chosen; HandleEditChoice does nothing in any case.
    RegisterMenuTemplate({130, "Edit", {
        Note("Undo"), kSeparator, Note("Cut"), Note("Copy"), Note("Paste"), Note("Clear"),
    }});
}

void RegisterDebayerMenu() {
    // Items 3 to 6 are patterns 0 to 3 and items 8 to 10 algorithms 0 to 2, as offsets from
    // kBayerPatternItemBase and kDebayerAlgItemBase; an item added before them shifts what every
    // choice means.
    RegisterMenuTemplate({131, "De-Bayer", {
        {"De-Bayer Frames", 'D'},          // 1
        kSeparator,                        // 2
        {"Pattern GR/BG"},                 // 3: sensor rows green-red, blue-green
        {"Pattern RG/GB"},                 // 4
        {"Pattern BG/GR"},                 // 5
        {"Pattern GB/RG"},                 // 6
        kSeparator,                        // 7
        {"Nearest Neighbour"},             // 8
        {"Bilinear"},                      // 9
        {"Laplacian Second Order"},        // 10
    }});
}

void RegisterMiscMenu() {
    // Items 13 to 16 are reached through pow2MenuItemBase and items 25 to 28 through the constants
    // in MenuCommands.cpp, so item numbers here and there must move together; items 12 and 21 are
    // notes and cannot be chosen.
    RegisterMenuTemplate({132, "Misc", {
        {"Serial Ports..."},                        // 1
        kSeparator,                                 // 2
        {"Restore Long-Exposure Rectangle"},        // 3
        {"Clear Long-Exposure Rectangle"},          // 4
        {"Calibrate End Cutoffs"},                  // 5
        kSeparator,                                 // 6
        {"Clear Autoguide Rectangle"},              // 7
        {"Disable Declination Guiding"},            // 8
        {"Reverse North/South"},                    // 9
        {"Reverse East/West"},                      // 10
        kSeparator,                                 // 11
        Note("Focus square (right-button drag):"),  // 12
        {"16 x 16 pixels"},                         // 13
        {"32 x 32 pixels"},                         // 14
        {"64 x 64 pixels"},                         // 15
        {"128 x 128 pixels"},                       // 16
        kSeparator,                                 // 17
        {"Focus Square"},                           // 18: then a click or drag
        {"Guide on Star"},                          // 19: then a click
        {"Long-Exposure Rectangle"},                // 20: then a click
        Note("(then click in the level-adjusted frame)"),  // 21
        kSeparator,                                 // 22
        {"INDI Server..."},                         // 23
        kSeparator,                                 // 24
        {"Classic Guiding"},                        // 25: one of the two is checked
        {"Precise Guiding"},                        // 26
        {"Calibrate Guiding"},                      // 27
        {"Pixel Scale..."},                         // 28: arc-seconds a pixel, for the guide graph
    }});
}

void RegisterViewMenu() {
    // Items 3 to 13 are a keyboard reference and cannot be chosen. Channels 19 to 22, interface
    // scales 35 to 37 and the guide graph at 39 match constants in MenuCommands.cpp; items 15 to
    // 17 and the window items 24 to 29 are handled by bare number.
    RegisterMenuTemplate({133, "View", {
        {"Camera Settings..."},                        // 1
        kSeparator,                                    // 2
        Note("Keyboard commands:"),                    // 3
        Note("Arrows: move the mount while held"),     // 4
        Note("Shift+Arrows: guiding delays"),          // 5
        Note("Space: one long exposure"),              // 6
        Note(",  .  alarm -/+ 0.2 s"),                 // 7
        Note("<  >  alarm -/+ 10 s"),                  // 8
        Note("-  =  end cutoffs -/+ 5"),               // 9
        Note("1  2  exposure line on / off"),          // 10
        Note("3  4  amplifier on / off"),              // 11
        Note("[  ]  event pause -/+ 1 tick"),          // 12
        Note("{  }  video phase -/+"),                 // 13
        kSeparator,                                    // 14
        {"Clear Target"},                              // 15
        {"Target Brighter"},                           // 16
        {"Target Dimmer"},                             // 17
        kSeparator,                                    // 18
        {"All Channels"},                              // 19
        {"Red Channel"},                               // 20
        {"Green Channel"},                             // 21
        {"Blue Channel"},                              // 22
        kSeparator,                                    // 23
        {"Raw Frame Window", '1'},                     // 24
        {"Level-Adjusted Frame Window", '2'},          // 25
        {"Channels Window", '3'},                      // 26
        {"Histograms Window", '4'},                    // 27
        {"Data Window", '5'},                          // 28
        {"Focus Aid Window", '6'},                     // 29
        kSeparator,                                    // 30
        {"Set Target Mark"},                           // 31: then a click
        kSeparator,                                    // 32
        {"Night Vision"},                              // 33: checked while on
        kSeparator,                                    // 34
        {"Interface Scale 1x"},                        // 35
        {"Interface Scale 1.5x"},                      // 36
        {"Interface Scale 2x"},                        // 37
        kSeparator,                                    // 38
        {"Guide Graph Window", '7'},                   // 39
    }});
}

// Items 1 to 13 are the port functions by number; 2, 4, 9 and 12 divide the groups.
void RegisterPortUseMenu() {
    // Registered, but not among the menus the bar below lists.
    RegisterMenuTemplate({kPortUseMenuId, "Port use", {
        {"Not used"},                                  // 1
        kSeparator,                                    // 2
        {"Mount (guiding)"},                           // 3
        kSeparator,                                    // 4
        {"Exposure: DTR"},                             // 5
        {"Exposure: DTR inverted"},                    // 6
        {"Amplifier: DTR"},                            // 7
        {"Amplifier: DTR inverted"},                   // 8
        kSeparator,                                    // 9
        {"Exposure DTR + amplifier RTS"},              // 10
        {"Exposure DTR + amplifier RTS, inverted"},    // 11
        kSeparator,                                    // 12
        {"SV203 board"},                               // 13
    }});
}

}  // namespace

// The six bar menus are registered first, then bar 128, the bar MenuBarInit loads with
// GetNewMBar(128).
void RegisterMenuTemplates() {
    RegisterApplicationMenu();
    RegisterFileMenu();
    RegisterEditMenu();
    RegisterDebayerMenu();
    RegisterMiscMenu();
    RegisterViewMenu();
    RegisterPortUseMenu();
    RegisterMenuBarTemplate(128, {128, 129, 130, 131, 132, 133});
}
