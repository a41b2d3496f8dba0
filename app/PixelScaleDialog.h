// The Pixel Scale dialog (Misc menu): the arc-seconds a pixel of the guiding camera,
// with which the guide graph also shows its errors in arc-seconds.
#pragma once

#include <optional>
#include <string>

inline constexpr short kPixelScaleDialogId = 141;

// Asks for the pixel scale, current shown first (blank when 0). The number given (0
// or more) on OK; nothing on Cancel or a quit. A text that is not such a number beeps
// and the dialog stays.
std::optional<double> RunPixelScaleDialog(double current);

// The number a text gives as a pixel scale: a decimal of 0 up to 3600; nothing else.
std::optional<double> ParsePixelScale(const std::string& text);
