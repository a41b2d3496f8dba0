// Night vision's red copies of the frames: luminance into the red byte, green and blue
// zero, padding untouched; the frame itself while night vision is off.
#include <gtest/gtest.h>

#include "display/NightVision.h"
#include "tests/support/FrameAccess.h"
#include "tests/support/ToolboxFixture.h"

namespace {

class NightVisionTest : public ToolboxTest {};

struct LuminanceCase {
    Rgb in;
    uint8_t red;
};

// Rec. 709 weights 54, 183, 19 in 256ths, rounded: greys keep their level.
TEST_F(NightVisionTest, EachPixelsLuminanceGoesIntoRedAlone) {
    const LuminanceCase cases[] = {
        {{0, 0, 0}, 0},        {{255, 255, 255}, 255}, {{128, 128, 128}, 128}, {{1, 1, 1}, 1},
        {{255, 0, 0}, 54},     {{0, 255, 0}, 182},     {{0, 0, 255}, 19},      {{255, 255, 0}, 236},
        {{10, 200, 30}, 147},  {{254, 254, 254}, 254},
    };
    for (int width : {7, 10}) {  // an odd width and an even one
        auto frame = MakeFrame(width, static_cast<int>(std::size(cases)));
        auto red = MakeFrame(width, static_cast<int>(std::size(cases)));
        FillPadding(*red, 0xAB);
        for (size_t i = 0; i < std::size(cases); ++i)
            for (int x = 0; x < width; ++x) SetPixel(*frame, x, static_cast<int>(i), cases[i].in);
        ASSERT_TRUE(ConvertFrameToNightRed(*frame, *red));
        for (size_t i = 0; i < std::size(cases); ++i) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(GetPixel(*red, x, static_cast<int>(i)), (Rgb{cases[i].red, 0, 0}))
                    << "width " << width << " case " << i << " x " << x;
            }
            EXPECT_EQ(GetPixel(*frame, 0, static_cast<int>(i)), cases[i].in) << "the frame itself is unchanged";
        }
        EXPECT_TRUE(PaddingHolds(*red, 0xAB)) << "padding is never touched";
    }
}

TEST_F(NightVisionTest, AFrameOfAnotherSizeIsRefused) {
    auto frame = MakeFrame(8, 6);
    auto other = MakeFrame(8, 5);
    FillFrame(*other, Rgb{1, 2, 3});
    EXPECT_FALSE(ConvertFrameToNightRed(*frame, *other));
    EXPECT_EQ(GetPixel(*other, 0, 0), (Rgb{1, 2, 3}));
}

TEST_F(NightVisionTest, WindowsShowTheFrameItselfUntilNightVisionIsOn) {
    auto frame = MakeFrame(9, 4);
    auto channel = MakeFrame(3, 2);
    FillFrame(*frame, Rgb{0, 255, 0});
    FillFrame(*channel, Rgb{90, 90, 90});
    NightVisionFrames night;
    EXPECT_EQ(&night.Shown(*frame), frame.get());
    night.SetOn(true);
    GWorldWrapper& red = night.Shown(*frame);
    ASSERT_NE(&red, frame.get());
    EXPECT_EQ(GetPixel(red, 8, 3), (Rgb{182, 0, 0}));
    EXPECT_EQ(GetPixel(*frame, 8, 3), (Rgb{0, 255, 0}));
    // Each size has its copy; a frame of the first size again reuses the first.
    GWorldWrapper& redChannel = night.Shown(*channel);
    EXPECT_NE(&redChannel, &red);
    EXPECT_EQ(GetPixel(redChannel, 2, 1), (Rgb{90, 0, 0}));
    FillFrame(*frame, Rgb{255, 255, 255});
    EXPECT_EQ(&night.Shown(*frame), &red);
    EXPECT_EQ(GetPixel(red, 0, 0), (Rgb{255, 0, 0}));
    night.SetOn(false);
    EXPECT_EQ(&night.Shown(*frame), frame.get());
}

}  // namespace
