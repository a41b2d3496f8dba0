/*
 * Draws the guide graph window from a GuideHistory. Draw erases the window to black, frames the
 * plot and draws the zero line, then the declination trace with the right-ascension trace over it,
 * then three label lines below. DrawIfDue limits this to once per kRedrawTicks while the window is
 * visible. YOf turns an error into a row, and DrawTrace turns a sample's age into a column.
 */
#include "display/GuideGraphWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Events.h"
#include "platform/NightPalette.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"

namespace {

constexpr int kTextSize = 11;
constexpr int kMargin = 8;
constexpr int kLabelHeight = GuideGraphWindow::kLabelHeight;

}  // namespace

// The window may be null; every drawing method checks for that before touching it.
GuideGraphWindow::GuideGraphWindow() : window(GetNewCWindow(kWindowTemplate, nullptr, kInFront)) {}

GuideGraphWindow::~GuideGraphWindow() {
    if (window != nullptr) DisposeWindow(window);
}

std::string GuideGraphWindow::RmsText(const GuideRms& rms) {
    char text[120];
    std::snprintf(text, sizeof text, "RMS  RA %.2f  Dec %.2f  total %.2f px", rms.east, rms.north, rms.total);
    return text;
}

std::string GuideGraphWindow::ArcSecondsText(const GuideRms& rms, double scale) {
    if (scale <= 0.0) return "";
    char text[120];
    std::snprintf(text, sizeof text, "RMS  RA %.2f\"  Dec %.2f\"  total %.2f\"  (%.2f\"/px)", rms.east * scale,
                  rms.north * scale, rms.total * scale, scale);
    return text;
}

int GuideGraphWindow::YOf(double error, Rect plot) const {
    // Inside the frame: rows top + 1 .. bottom - 2.
    const double middle = (plot.top + plot.bottom - 1) / 2.0;
    // Example: a plot with top 8 and bottom 100 gives middle 53.5 and half 44.5. So +2 px maps to
    // row 9 (top + 1), 0 to row 54 (53.5 rounded away from zero), and -2 px to row 98 (bottom -
    // 2).
    const double half = (plot.bottom - plot.top - 3) / 2.0;
    const double clipped = std::clamp(error / kFullScalePixels, -1.0, 1.0);
    // Errors up (positive) are drawn above the zero line.
    return static_cast<int>(std::lround(middle - clipped * half));
}

void GuideGraphWindow::DrawIfDue(const GuideHistory& history, double scale) {
    if (window == nullptr || !IsWindowVisible(window)) return;
    const uint32_t now = TickCount();
    // Unsigned subtraction keeps this comparison right even after TickCount wraps around.
    if (now - lastDrawTick < kRedrawTicks) return;
    Draw(history, scale);
}

void GuideGraphWindow::Draw(const GuideHistory& history, double scale) {
    if (window == nullptr) return;
    // The stamp is taken here, not in DrawIfDue, so a draw for an update event also postpones the
    // next timed draw.
    lastDrawTick = TickCount();
    SetPort(GetWindowPort(window));
    Rect bounds;
    GetPortBounds(GetWindowPort(window), &bounds);
    BackColor(blackColor);
    EraseRect(&bounds);
    TextSize(kTextSize);
    const Rect plot =
        MakeRect(bounds.left + kMargin, bounds.top + kMargin, bounds.right - kMargin, bounds.bottom - kLabelHeight);
    RGBForeColor(&night::kFrame);
    FrameRect(&plot);
    RGBForeColor(&night::kSeparator);
    const int zero = YOf(0.0, plot);
    MoveTo(plot.left + 1, zero);
    LineTo(plot.right - 2, zero);
    // Declination is drawn first so that the bright right-ascension line lies on top wherever the
    // two cross.
    DrawTrace(history, plot, false);
    DrawTrace(history, plot, true);

    const GuideRms rms = history.RmsOver(kSpanSeconds);
    RGBForeColor(&night::kText);
    MoveTo(plot.left, plot.bottom + 13);
    DrawText(RmsText(rms));
    MoveTo(plot.left, plot.bottom + 27);
    DrawText(ArcSecondsText(rms, scale));
    RGBForeColor(&night::kDimText);
    MoveTo(plot.left, plot.bottom + 41);
    char legend[96];
    std::snprintf(legend, sizeof legend, "RA bright, Dec dim;  +/-%.0f px, last %.0f s", kFullScalePixels,
                  kSpanSeconds);
    DrawText(legend);
    RGBForeColor(&night::kText);
}

// A line from sample to sample of the span; a frame without the star breaks it.
void GuideGraphWindow::DrawTrace(const GuideHistory& history, Rect plot, bool eastWest) {
    const auto& samples = history.Samples();
    if (samples.empty()) return;
    RGBForeColor(eastWest ? &night::kText : &night::kDimText);
    // Ages are measured from the newest sample, not the clock, so the newest sample always sits at
    // the right-hand end.
    const double newest = samples.back().seconds;
    const double width = plot.right - plot.left - 3;
    bool penDown = false;
    for (const GuideSample& s : samples) {
        const double age = newest - s.seconds;
        if (age > kSpanSeconds) continue;
        if (s.starLost) {
            penDown = false;
            continue;
        }
        // Age 0 maps to plot.right - 2, and age kSpanSeconds to plot.left + 1. For example, with
        // left 8 and right 300 the width is 289, so age 60 s lands at 8 + 1 + 145 = 154.
        const int x = plot.left + 1 + static_cast<int>(std::lround(width * (1.0 - age / kSpanSeconds)));
        const int y = YOf(eastWest ? s.east : s.north, plot);
        if (penDown) {
            LineTo(x, y);
        } else {
            MoveTo(x, y);
            // The zero-length line marks the point, so a sample standing alone between two breaks
            // still shows as a dot.
            LineTo(x, y);
            penDown = true;
        }
    }
}
