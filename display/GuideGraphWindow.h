// The guide graph: the star's error along the mount's two axes over the last minutes,
// right-hand end the newest frame, with the root mean square of each axis and of both
// together, in pixels and (once the observer gives the pixel scale) arc-seconds.
// Drawn in the night palette: right ascension in the bright red, declination in the
// dim red, the zero line and the frame dimmer still.
#pragma once

#include <cstdint>
#include <string>

#include "control/GuideHistory.h"
#include "platform/MacTypes.h"
#include "platform/Windows.h"

class GuideGraphWindow {
public:
    static constexpr int16_t kWindowTemplate = 137;
    // Seconds the graph spans, and the error at its top and bottom edges.
    static constexpr double kSpanSeconds = 120.0;
    static constexpr double kFullScalePixels = 2.0;
    // The graph is redrawn at most this often while guiding.
    static constexpr uint32_t kRedrawTicks = 15;
    // Rows below the plot for the label lines.
    static constexpr int kLabelHeight = 48;

    // The window is made hidden.
    GuideGraphWindow();
    ~GuideGraphWindow();
    GuideGraphWindow(const GuideGraphWindow&) = delete;
    GuideGraphWindow& operator=(const GuideGraphWindow&) = delete;

    WindowPtr GetWindow() const { return window; }
    // Draws the whole window from the history (update events, and when due).
    void Draw(const GuideHistory& history, double arcSecondsPerPixel);
    // Draws when the window is visible and kRedrawTicks have passed since the last.
    void DrawIfDue(const GuideHistory& history, double arcSecondsPerPixel);

    // The label lines of the RMS over the span: in pixels, and in arc-seconds ("" while
    // the pixel scale is not given).
    static std::string RmsText(const GuideRms& rms);
    static std::string ArcSecondsText(const GuideRms& rms, double arcSecondsPerPixel);

private:
    void DrawTrace(const GuideHistory& history, Rect plot, bool eastWest);
    int YOf(double error, Rect plot) const;

    WindowPtr window = nullptr;
    uint32_t lastDrawTick = 0;
};
