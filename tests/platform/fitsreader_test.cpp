// FITS pictures read from memory, as INDI cameras send their frames: files the
// program's own writer makes (16-bit and 8-bit, with a Bayer pattern) come back with
// their samples and keywords; bytes that are no FITS file are refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/FitsReader.h"
#include "platform/services/FitsWriter.h"

namespace {

FitsImage Ramp(int width, int height, int bits) {
    FitsImage image;
    image.width = width;
    image.height = height;
    image.bitsPerSample = bits;
    const int top = bits == 8 ? 255 : 65535;
    for (int i = 0; i < width * height; ++i) image.samples.push_back(static_cast<uint16_t>((i * 4099) % (top + 1)));
    return image;
}

std::vector<uint8_t> FileOf(const FitsImage& image, const std::string& bayer = "", int offsetX = 0) {
    FitsHeader header;
    header.bayerPattern = bayer;
    header.bayerOffsetX = offsetX;
    std::string error;
    std::vector<uint8_t> bytes = MakeFitsFile(image, header, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

TEST(FitsReader, SixteenBitSamplesComeBackWithEveryValue) {
    // The extremes too: BZERO 32768 makes 0 and 65535 the file's -32768 and 32767.
    FitsImage image = Ramp(7, 5, 16);
    image.samples[0] = 0;
    image.samples[1] = 65535;
    image.samples[2] = 32768;
    const std::vector<uint8_t> bytes = FileOf(image);
    FitsPictureData picture;
    const FitsReadResult read = ReadFitsPicture(bytes.data(), bytes.size(), picture);
    ASSERT_TRUE(read.Ok()) << read.reason;
    EXPECT_EQ(picture.width, 7);
    EXPECT_EQ(picture.height, 5);
    EXPECT_EQ(picture.bitsPerSample, 16);
    EXPECT_EQ(picture.samples, image.samples);
    EXPECT_EQ(picture.bayerPattern, "");
}

TEST(FitsReader, EightBitSamplesAndTheBayerKeywords) {
    const FitsImage image = Ramp(4, 6, 8);
    const std::vector<uint8_t> bytes = FileOf(image, "GBRG", 1);
    FitsPictureData picture;
    ASSERT_TRUE(ReadFitsPicture(bytes.data(), bytes.size(), picture).Ok());
    EXPECT_EQ(picture.bitsPerSample, 8);
    EXPECT_EQ(picture.samples, image.samples);
    EXPECT_EQ(picture.bayerPattern, "GBRG");
    EXPECT_EQ(picture.bayerOffsetX, 1);
    EXPECT_EQ(picture.bayerOffsetY, 0);
}

TEST(FitsReader, BytesThatAreNoPictureAreRefused) {
    FitsPictureData picture;
    const std::string text = "SIMPLE? no, a text file that only looks a little like one";
    const std::vector<uint8_t> notFits(text.begin(), text.end());
    const FitsReadResult wrong = ReadFitsPicture(notFits.data(), notFits.size(), picture);
    EXPECT_EQ(wrong.status, FitsReadStatus::kNotFits);
    EXPECT_FALSE(wrong.reason.empty());
    EXPECT_EQ(ReadFitsPicture(nullptr, 0, picture).status, FitsReadStatus::kNotFits);
    // A whole file cut short: its samples are not all there.
    const std::vector<uint8_t> whole = FileOf(Ramp(64, 64, 16));
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 2880 + 100);
    EXPECT_EQ(ReadFitsPicture(cut.data(), cut.size(), picture).status, FitsReadStatus::kCutShort);
    const std::vector<uint8_t> lastSampleGone(whole.begin(), whole.begin() + 2880 + 64 * 64 * 2 - 1);
    EXPECT_EQ(ReadFitsPicture(lastSampleGone.data(), lastSampleGone.size(), picture).status,
              FitsReadStatus::kCutShort);
    const std::vector<uint8_t> withoutPadding(whole.begin(), whole.begin() + 2880 + 64 * 64 * 2);
    EXPECT_TRUE(ReadFitsPicture(withoutPadding.data(), withoutPadding.size(), picture).Ok());
}

}  // namespace
