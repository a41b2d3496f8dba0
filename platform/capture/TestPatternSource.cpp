/*
 * Draws the test pattern into 32-bit frame targets and hands out a new frame every two clock
 * ticks. Deliver takes its frame number from the tick count and draws that number's pattern. It
 * and NextFrameMicros share lastFrame_, which starts at UINT32_MAX to mean that nothing has been
 * delivered yet.
 */
#include "platform/capture/TestPatternSource.h"

#include <cmath>

#include "platform/Events.h"

namespace {

// Eight bars across the top half; the bar under column x is x * 8 / width, so at width 640 column
// 100 falls in bar 1.
constexpr uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                 {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

void DrawPatternRow(uint8_t* row, int width, int y, int height, int spotH, int spotV) {
    bool inBars = y < height / 2;
    for (int x = 0; x < width; ++x, row += 4) {
        uint8_t r, g, b;
        if (inBars) {
            const uint8_t* bar = kBars[x * 8 / width];
            r = bar[0];
            g = bar[1];
            b = bar[2];
        } else {
            // The ramp runs from 0 at the left edge to 255 at the right; the max keeps a
            // one-pixel-wide frame from dividing by zero.
            r = g = b = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));
        }
        int dh = x - spotH, dv = y - spotV;
        // Every pixel within 8 pixels of the spot's centre turns white, over bars and ramp alike.
        if (dh * dh + dv * dv <= 64) r = g = b = 255;
        row[0] = 0;
        row[1] = r;
        row[2] = g;
        row[3] = b;
    }
}

}  // namespace

bool TestPatternSource::Open(std::string&) { return true; }

void TestPatternSource::DrawPattern(const FrameTarget& t, uint32_t n) {
    // The spot goes round the frame's centre once every 4 seconds at 30 frames a second.
    double angle = (n % 120) * (2.0 * M_PI / 120.0);
    // At 640 by 480 and n = 0 the spot sits at (480, 240), a quarter width right of centre.
    int spotH = t.width / 2 + static_cast<int>(std::lround(t.width / 4.0 * std::cos(angle)));
    int spotV = t.height / 2 + static_cast<int>(std::lround(t.height / 4.0 * std::sin(angle)));
    for (int y = 0; y < t.height; ++y)
        DrawPatternRow(t.base + static_cast<size_t>(y) * t.rowBytes, t.width, y, t.height, spotH, spotV);
}

// Before the first delivery a frame is waiting already: a time long past.
uint64_t TestPatternSource::NextFrameMicros() const {
    if (lastFrame_ == UINT32_MAX) return 1;
    // Frame k covers ticks 2k and 2k+1, so the next frame is due at tick 2 * (lastFrame_ + 1).
    return TickDueMicros((lastFrame_ + 1) * 2);
}

CaptureResult TestPatternSource::Deliver(const FrameTarget& target) {
    uint32_t frame = TickCount() / 2;
    // A call within the same two ticks as the last delivery draws nothing; a late call skips
    // straight to the current frame number.
    if (frame == lastFrame_) return CaptureResult::kNoFrame;
    lastFrame_ = frame;
    DrawPattern(target, frame);
    return CaptureResult::kFreshFrame;
}
