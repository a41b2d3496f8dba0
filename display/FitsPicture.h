// A frame as a FITS picture holds it: full colour as three planes (red, green, blue);
// a grey frame or a raw colour mosaic, whose one sample a pixel is in all three colour
// bytes, as one plane of that sample. Rows from the top down, as the frame has them.
#pragma once

#include <string>

#include "image/GWorldWrapper.h"
#include "platform/capture/CaptureSource.h"
#include "platform/services/FitsWriter.h"

// The 8-bit samples of the whole frame.
FitsImage FitsImageOfFrame(GWorldWrapper& frame, SampleLayout samples);

// A camera's deep frame as it gave it: one plane of 16-bit samples.
FitsImage FitsImageOfDeepFrame(const DeepFrame& frame);

// The colour filter cell at the top-left sample of a raw mosaic ("GRBG", "RGGB",
// "BGGR", "GBRG"), which is the first sample of a top-down file; "" for other frames.
std::string BayerPatternName(SampleLayout samples);
