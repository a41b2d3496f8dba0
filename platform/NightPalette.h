// The one palette of everything drawn on the program's black backgrounds (menu bar,
// menus, dialogs and their controls, the data window, the histograms and their
// labels): dim red on black, so that the screen does not spoil the observer's dark
// adaptation at the telescope. Only the red component is ever used.
//
// The levels keep text legible: labels, disabled items and text on a highlight each
// stand at least 2.5 times their background in contrast ratio ((L1 + 0.05) / (L2 +
// 0.05) of sRGB relative luminances): labels 4.2, disabled items 2.7, text on a
// highlight 3.6. Disabled items stay 1.6 times dimmer than enabled ones.
#pragma once

#include <cstdint>

#include "platform/MacTypes.h"

namespace night {

// A red of the given 8-bit level as a 16-bit colour.
constexpr RGBColor Red(uint8_t level) { return RGBColor{uint16_t(level * 257), 0, 0}; }

constexpr RGBColor kBackground{0, 0, 0};
constexpr RGBColor kText = Red(0xE0);          // titles, items, labels, figures
constexpr RGBColor kDimText = Red(0xA8);       // disabled items, hints
constexpr RGBColor kFrame = Red(0x90);         // outlines of controls, menus and plots
constexpr RGBColor kSeparator = Red(0x48);     // dividing lines
constexpr RGBColor kHighlight = Red(0x40);     // fill of the item under the mouse, pressed buttons, selections
constexpr RGBColor kHighlightText = Red(0xE8); // text on a highlight
constexpr RGBColor kAlert = Red(0xE8);         // messages that ask for attention
constexpr RGBColor kPlot = Red(0xC0);          // histogram columns and slider thumbs

// The brightest red the palette holds; no pixel drawn in it exceeds it.
constexpr uint8_t kMaxLevel = 0xE8;

}  // namespace night
