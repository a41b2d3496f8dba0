// The simulated sky's seeing and the camera's rotation: how the mount's pointing
// becomes the place of the field in a frame.
#include <cmath>
#include <numbers>

#include "sim/SimulatedSky.h"
#include "sim/SkyRandom.h"

namespace {

// A stream of the seed's random numbers of its own, apart from the sky's others.
constexpr uint64_t kSeeingStream = 101;

}  // namespace

MountPosition SimulatedSky::FieldPointing(MountPosition pointing) const {
    if (settings_.cameraRotationDegrees == 0.0) return pointing;
    const double turn = settings_.cameraRotationDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    // East is the image's left and north its bottom at no rotation; turning the camera
    // turns both together.
    return MountPosition{c * pointing.east - s * pointing.north, s * pointing.east + c * pointing.north};
}

MountPosition SimulatedSky::ApparentPointing(uint64_t frameNumber, MountPosition pointing) const {
    MountPosition p = FieldPointing(pointing);
    if (settings_.seeingRms <= 0.0) return p;
    SkyRandom random(settings_.seed, kSeeingStream, frameNumber);
    // Each axis carries half of the mean square.
    const double perAxis = settings_.seeingRms / std::numbers::sqrt2;
    p.east += perAxis * random.Gaussian();
    p.north += perAxis * random.Gaussian();
    return p;
}
