// Where a telescope outside the program points, for the simulated camera to place its
// field by: an offset in image pixels from where the field was placed, north and east
// positive, as the simulated mount's pointing is kept.
#pragma once

#include "sim/SimulatedMount.h"

class SkyPointing {
public:
    virtual ~SkyPointing() = default;
    // The pointing at the latest news of the telescope; never waits for any.
    virtual MountPosition Offset() = 0;
};
