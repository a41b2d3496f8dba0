// The night palette keeps text legible: labels, disabled items and text on a highlight
// each stand at least 2.5 times their background in contrast ratio, and disabled items
// stay visibly dimmer than enabled ones. Every colour in it is red alone.
#include <gtest/gtest.h>

#include <iostream>

#include "platform/NightPalette.h"
#include "tests/support/Contrast.h"

namespace {

constexpr double kLegibleContrast = 2.5;
// How much brighter an enabled item is than a disabled one, at least.
constexpr double kEnabledOverDisabled = 1.4;

struct ContrastCase {
    const char* what;
    RGBColor text;
    RGBColor background;
};

TEST(NightPalette, TextStandsOutFromItsBackground) {
    const ContrastCase cases[] = {
        {"labels and items", night::kText, night::kBackground},
        {"disabled items", night::kDimText, night::kBackground},
        {"selected items", night::kHighlightText, night::kHighlight},
        {"selected text in a field", night::kText, night::kHighlight},
        {"messages", night::kAlert, night::kBackground},
    };
    for (const ContrastCase& c : cases) {
        const double ratio = ContrastRatio(c.text, c.background);
        std::cout << c.what << ": contrast " << ratio << "\n";
        EXPECT_GE(ratio, kLegibleContrast) << c.what;
    }
    EXPECT_GE(ContrastRatio(night::kText, night::kDimText), kEnabledOverDisabled);
}

TEST(NightPalette, EveryColourIsRedAloneAndWithinTheLimit) {
    const RGBColor colours[] = {night::kBackground, night::kText,      night::kDimText, night::kFrame,
                                night::kSeparator,  night::kHighlight, night::kHighlightText, night::kAlert,
                                night::kPlot};
    for (const RGBColor& c : colours) {
        EXPECT_EQ(c.green, 0);
        EXPECT_EQ(c.blue, 0);
        EXPECT_LE(c.red >> 8, night::kMaxLevel);
    }
    // The reference figures of the guidelines' formula: white on black is 21.
    EXPECT_NEAR(ContrastRatio(RGBColor{65535, 65535, 65535}, RGBColor{0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(RedContrastRatio(255, 0), 5.252, 1e-3);
}

}  // namespace
