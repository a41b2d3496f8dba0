// Where a point of the raw frame (buffer coordinates) shows on the screen in the
// program's level-adjusted frame window: the window shows the whole frame with one
// factor for both axes. For pressing the mouse on a star as an observer does (the
// demonstration and the tests).
#pragma once

#include "app/MainObject.h"
#include "platform/Windows.h"

inline Point FramePointOnScreen(const MainObject& app, Point framePoint) {
    WindowPtr window = app.GetFrameWindowsGroup()->GetLevelAdjustedFrameWindow();
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    Rect port;
    GetPortBounds(GetWindowPort(window), &port);
    const Rect frame = app.GetRawFrame()->GetDim();
    const int h = framePoint.h * (port.right - port.left) / frame.right;
    const int v = framePoint.v * (port.right - port.left) / frame.right;
    return Point{static_cast<int16_t>(content.top + v), static_cast<int16_t>(content.left + h)};
}
