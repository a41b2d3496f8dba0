// The centre of the guide star in the guiding square, to a fraction of a pixel, for
// precise guiding. The sky's background and the noise are taken from the square's
// outer ring (where the star is not): the background is the ring's median and the
// noise its spread. Only pixels more than kNoiseSigmas noise sigmas above the
// background count, each weighted by its value above the background, and only near
// the star's peak, so that faint neighbours and stray noise far from the star do not
// pull the centre.
#pragma once

#include "platform/MacTypes.h"

class GWorldWrapper;

struct StarCentroid {
    // False when the square shows no star (the star-lost rule of GuideSquareHoldsStar)
    // or no pixel stands clearly above the background.
    bool found = false;
    // Image coordinates: pixel x covers x - 0.5 .. x + 0.5.
    double x = 0.0;
    double y = 0.0;
    // The star's light above the background, summed over the pixels that count.
    double brightness = 0.0;
    double background = 0.0;
    double noiseSigma = 0.0;
    int pixels = 0;
};

// Pixels of the square's border that make up its outer ring.
constexpr int kStarRingWidth = 4;
// How far above the background (in noise sigmas) a pixel must be to count.
constexpr double kNoiseSigmas = 3.0;
// Pixels counted round the peak: a square of this half-size about it.
constexpr int kStarReach = 10;

// Measures the star in rect (right column and bottom row excluded, clipped to the
// frame) on the pixels' values (the largest of red, green and blue).
StarCentroid MeasureStarCentroid(GWorldWrapper& frame, Rect rect);
