// The guide graph window: the errors of the last minutes as two traces about a zero
// line, and the RMS line, all in the night palette's reds.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Templates.h"
#include "display/GuideGraphWindow.h"
#include "platform/NightPalette.h"
#include "tests/support/PortPixelsCompare.h"
#include "tests/support/ToolboxFixture.h"

namespace {

uint32_t RedOf(const RGBColor& c) { return uint32_t(c.red >> 8) << 16; }

class GuideGraphTest : public ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        RegisterWindowTemplates();
        graph = std::make_unique<GuideGraphWindow>();
        ASSERT_NE(graph->GetWindow(), nullptr);
        GetPortBounds(GetWindowPort(graph->GetWindow()), &bounds);
    }
    const GrafPort& Port() const { return *GetWindowPort(graph->GetWindow()); }
    // The rows of column h drawn in colour.
    std::vector<int> RowsIn(int h, uint32_t colour) const {
        std::vector<int> rows;
        for (int v = bounds.top; v < bounds.bottom - GuideGraphWindow::kLabelHeight; ++v)
            if (PortPixelAt(Port(), h, v) == colour) rows.push_back(v);
        return rows;
    }

    std::unique_ptr<GuideGraphWindow> graph;
    Rect bounds{};
    GuideHistory history;
};

TEST_F(GuideGraphTest, TheRmsLineGivesPixelsAndArcSecondsOnceTheScaleIsKnown) {
    GuideRms rms;
    rms.east = 0.25;
    rms.north = 0.5;
    rms.total = std::sqrt(0.25 * 0.25 + 0.5 * 0.5);
    EXPECT_EQ(GuideGraphWindow::RmsText(rms), "RMS  RA 0.25  Dec 0.50  total 0.56 px");
    EXPECT_EQ(GuideGraphWindow::ArcSecondsText(rms, 0.0), "");
    EXPECT_EQ(GuideGraphWindow::ArcSecondsText(rms, 2.0), "RMS  RA 0.50\"  Dec 1.00\"  total 1.12\"  (2.00\"/px)");
}

// A steady error of +1 pixel east and -1 pixel north for a minute: the east trace a
// quarter of the height above the zero line (full scale is 2 pixels), the north one
// as far below; every pixel of the window is a shade of red on black.
TEST_F(GuideGraphTest, TracesStandAtTheirErrorsInTheNightPalette) {
    for (int i = 0; i <= 600; ++i) history.Add(GuideSample{100.0 + i * 0.1, 1.0, -1.0, false});
    graph->Draw(history, 0.0);
    const int plotTop = bounds.top + 8, plotBottom = bounds.bottom - GuideGraphWindow::kLabelHeight;
    const double middle = (plotTop + plotBottom - 1) / 2.0, half = (plotBottom - plotTop - 3) / 2.0;
    const int h = bounds.right - 8 - 10;  // near the newest end
    const std::vector<int> east = RowsIn(h, RedOf(night::kText));
    const std::vector<int> north = RowsIn(h, RedOf(night::kDimText));
    ASSERT_EQ(east.size(), 1u);
    ASSERT_EQ(north.size(), 1u);
    EXPECT_EQ(east[0], static_cast<int>(std::lround(middle - 0.5 * half)));
    EXPECT_EQ(north[0], static_cast<int>(std::lround(middle + 0.5 * half)));
    EXPECT_EQ(RowsIn(h, RedOf(night::kSeparator)).size(), 1u) << "the zero line";
    // Older than the minute shown: nothing drawn at the left end of the plot.
    EXPECT_TRUE(RowsIn(bounds.left + 8 + 10, RedOf(night::kText)).empty());
    for (int v = bounds.top; v < bounds.bottom; ++v)
        for (int x = bounds.left; x < bounds.right; ++x) {
            const uint32_t p = PortPixelAt(Port(), x, v);
            ASSERT_EQ(p & 0x00FFFF, 0u) << x << "," << v;
            ASSERT_LE(p >> 16, night::kMaxLevel) << x << "," << v;
        }
    // The RMS line is drawn in the text red below the plot.
    EXPECT_GT(CountPixelsOtherThan(Port(), MakeRect(bounds.left, plotBottom, bounds.right, bounds.bottom), 0), 50);
}

TEST_F(GuideGraphTest, ErrorsBeyondFullScaleStayInsideThePlot) {
    for (int i = 0; i <= 100; ++i) history.Add(GuideSample{i * 0.1, 50.0, -50.0, false});
    graph->Draw(history, 0.0);
    const int h = bounds.right - 8 - 10;
    const std::vector<int> east = RowsIn(h, RedOf(night::kText));
    ASSERT_FALSE(east.empty());
    EXPECT_EQ(east.front(), bounds.top + 8 + 1) << "just below the frame's top edge";
    const std::vector<int> north = RowsIn(h, RedOf(night::kDimText));
    ASSERT_FALSE(north.empty());
    EXPECT_EQ(north.back(), bounds.bottom - GuideGraphWindow::kLabelHeight - 2) << "just above the frame's bottom edge";
}

// Frames that lost the star break the trace: no line spans the gap.
TEST_F(GuideGraphTest, LostFramesBreakTheTrace) {
    for (int i = 0; i <= 1200; ++i) history.Add(GuideSample{i * 0.1, 1.0, 1.0, i > 300 && i < 900});
    graph->Draw(history, 0.0);
    const int plotLeft = bounds.left + 8, plotRight = bounds.right - 8;
    const int gapMiddle = plotLeft + 1 + (plotRight - plotLeft - 3) / 2;
    EXPECT_TRUE(RowsIn(gapMiddle, RedOf(night::kText)).empty());
    EXPECT_FALSE(RowsIn(plotRight - 10, RedOf(night::kText)).empty());
}

}  // namespace
