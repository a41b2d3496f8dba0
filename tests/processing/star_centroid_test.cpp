// MeasureStarCentroid: the guide star's centre to a fraction of a pixel, whatever the
// sky's background, and no star where the square shows none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "processing/StarCentroid.h"
#include "tests/support/FrameAccess.h"
#include "tests/support/ToolboxFixture.h"

namespace {

constexpr int kSize = 120;
constexpr double kStarSigma = 1.3;
constexpr double kNoiseSigma = 1.6;

// The light of a unit star that falls in pixel i along one axis.
double PixelShare(int i, double centre) {
    const double scale = 1.0 / (kStarSigma * std::numbers::sqrt2);
    return 0.5 * (std::erf((i + 0.5 - centre) * scale) - std::erf((i - 0.5 - centre) * scale));
}

struct FakeStar {
    double x, y, flux;
};

class StarCentroidTest : public ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        frame = MakeFrame(kSize, kSize);
    }

    // A grey sky of that background with Gaussian read noise (rounded and clipped to
    // bytes as a camera does), and the stars on it.
    void Paint(double background, const std::vector<FakeStar>& stars, uint32_t seed) {
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, kNoiseSigma);
        FillFrame(*frame, [&](int x, int y) {
            double v = background + noise(random);
            for (const FakeStar& s : stars) v += s.flux * PixelShare(x, s.x) * PixelShare(y, s.y);
            const auto level = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            return Rgb{level, level, level};
        });
    }

    StarCentroid Measure() { return MeasureStarCentroid(*frame, MakeRect(10, 10, 110, 110)); }

    std::unique_ptr<GWorldWrapper> frame;
};

TEST_F(StarCentroidTest, FindsTheStarWithinATenthOfAPixelOnAnyBackground) {
    const FakeStar positions[] = {{60.0, 60.0, 2000}, {47.3, 52.8, 2000}, {71.71, 55.16, 1200}, {58.5, 66.5, 1200}};
    uint32_t seed = 1;
    for (double background : {0.0, 10.0, 60.0}) {
        for (const FakeStar& star : positions) {
            Paint(background, {star}, seed++);
            const StarCentroid c = Measure();
            ASSERT_TRUE(c.found) << "background " << background << " star " << star.x << ", " << star.y;
            EXPECT_NEAR(c.x, star.x, 0.1) << "background " << background << " flux " << star.flux;
            EXPECT_NEAR(c.y, star.y, 0.1) << "background " << background << " flux " << star.flux;
            EXPECT_NEAR(c.background, background, 1.0);
            EXPECT_GT(c.brightness, 0.5 * star.flux);
        }
    }
}

// The ring gives the noise: about the read noise on a sky well above black.
TEST_F(StarCentroidTest, TheRingGivesTheBackgroundAndTheNoise) {
    Paint(60.0, {{60.0, 60.0, 2000}}, 7);
    const StarCentroid c = Measure();
    EXPECT_NEAR(c.background, 60.0, 0.5);
    EXPECT_NEAR(c.noiseSigma, kNoiseSigma, 0.3);
}

// A faint neighbour in the square and a hot pixel far off do not pull the centre, as
// they pull the centroid of every pixel of the square.
TEST_F(StarCentroidTest, NeighboursAndHotPixelsDoNotPullTheCentre) {
    Paint(30.0, {{55.4, 62.2, 2000}, {85.0, 35.0, 300}}, 11);
    SetPixel(*frame, 20, 100, Rgb{220, 220, 220});
    const StarCentroid c = Measure();
    ASSERT_TRUE(c.found);
    EXPECT_NEAR(c.x, 55.4, 0.1);
    EXPECT_NEAR(c.y, 62.2, 0.1);
}

TEST_F(StarCentroidTest, ASquareWithoutAStarIsStarLost) {
    for (double background : {0.0, 10.0, 60.0}) {
        Paint(background, {}, 3);
        EXPECT_FALSE(Measure().found) << "background " << background;
    }
    FillFrame(*frame, Rgb{0, 0, 0});
    EXPECT_FALSE(Measure().found) << "a black frame";
    SetPixel(*frame, 60, 60, Rgb{250, 250, 250});
    EXPECT_FALSE(Measure().found) << "a lone hot pixel";
}

TEST_F(StarCentroidTest, ASquareOutsideTheFrameHoldsNoStar) {
    Paint(10.0, {{60.0, 60.0, 2000}}, 5);
    EXPECT_FALSE(MeasureStarCentroid(*frame, MakeRect(200, 200, 300, 300)).found);
}

}  // namespace
