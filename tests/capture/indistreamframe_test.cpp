// Raw stream frames of an INDI camera read from their bytes: the depth told by the
// byte count for the stream frame's size, 16-bit samples low byte first, and byte
// counts that make no such frame refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture/IndiStreamFrame.h"

namespace {

TEST(IndiStreamFrame, OneByteASampleIsAnEightBitFrameRowByRow) {
    const std::vector<uint8_t> bytes = {0, 1, 2, 250, 251, 255};
    DeepFrame frame;
    std::string why;
    ASSERT_TRUE(DecodeIndiStreamFrame(bytes, 3, 2, 16, frame, why)) << why;
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.bitsPerSample, 8);
    EXPECT_EQ(frame.samples, (std::vector<uint16_t>{0, 1, 2, 250, 251, 255}));
}

TEST(IndiStreamFrame, TwoBytesASampleAreLowByteFirstAtTheCamerasDepth) {
    const std::vector<uint8_t> bytes = {0x34, 0x12, 0xff, 0x0f, 0x00, 0x01, 0x01, 0x00};
    DeepFrame frame;
    std::string why;
    ASSERT_TRUE(DecodeIndiStreamFrame(bytes, 2, 2, 12, frame, why)) << why;
    EXPECT_EQ(frame.bitsPerSample, 12);
    EXPECT_EQ(frame.samples, (std::vector<uint16_t>{0x1234, 0x0fff, 0x0100, 0x0001}));
    // A depth out of range is held to 9..16 bits.
    ASSERT_TRUE(DecodeIndiStreamFrame(bytes, 2, 2, 0, frame, why)) << why;
    EXPECT_EQ(frame.bitsPerSample, 9);
    ASSERT_TRUE(DecodeIndiStreamFrame(bytes, 2, 2, 32, frame, why)) << why;
    EXPECT_EQ(frame.bitsPerSample, 16);
}

TEST(IndiStreamFrame, BytesThatMakeNoFrameOfTheSizeAreRefused) {
    struct Case {
        size_t bytes;
        int width;
        int height;
    };
    // Colour (3 bytes a pixel), a compressed frame, a cut-short one, no size at all.
    for (const Case& c : {Case{3 * 12, 4, 3}, Case{7, 4, 3}, Case{11, 4, 3}, Case{12, 0, 3}, Case{12, 4, -3}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, " + std::to_string(c.width) + "x" + std::to_string(c.height));
        DeepFrame frame;
        std::string why;
        EXPECT_FALSE(DecodeIndiStreamFrame(std::vector<uint8_t>(c.bytes, 9), c.width, c.height, 16, frame, why));
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
