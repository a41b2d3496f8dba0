// What a line of text looks like when the toolbox draws it on its own: for tests that
// check a window shows a given label, pixel for pixel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/GWorldWrapper.h"
#include "platform/NightPalette.h"
#include "platform/QuickDraw.h"
#include "tests/support/FrameAccess.h"

struct TextAt {
    std::string text;
    int h;  // where the text starts
    int v;  // its baseline
};

// A width x height frame painted black with each text drawn over it in the night
// palette's text red (the program's labels) at size textSize (plain face).
inline std::unique_ptr<GWorldWrapper> RedTextOnBlack(int width, int height, const std::vector<TextAt>& texts,
                                                     int textSize) {
    auto frame = MakeFrame(width, height);
    frame->StartUsingGWorld();
    const Rect all = frame->GetDim();
    ForeColor(blackColor);
    PaintRect(&all);
    RGBForeColor(&night::kText);
    TextSize(textSize);
    TextFace(normal);
    for (const TextAt& t : texts) {
        MoveTo(t.h, t.v);
        DrawText(t.text);
    }
    ForeColor(blackColor);
    frame->FinishUsingGWorld();
    return frame;
}
