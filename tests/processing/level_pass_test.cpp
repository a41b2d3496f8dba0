// The level pass (the copy of the raw frame, histogram counts, level remap and channel
// images in one walk of the rows) against the steps it replaces run one after the
// other: the same bytes in the frame and the channel images, the same histograms, and
// the row padding untouched, on random frames of odd sizes and channel images of
// several sizes, with and without the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "display/Histogram.h"
#include "processing/FramePixels.h"
#include "processing/GreyChannels.h"
#include "processing/ImageProcs.h"
#include "processing/LevelPass.h"
#include "tests/support/FrameAccess.h"
#include "tests/support/ToolboxFixture.h"

namespace {

class LevelPassTest : public ToolboxTest {};

void FillRandomBytes(GWorldWrapper& frame, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    const int width = RectWidth(frame.GetDim()), height = RectHeight(frame.GetDim());
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < 4 * width; ++i) FrameRow(frame, y)[i] = static_cast<uint8_t>(byte(random));
    }
}

void CopyBytes(GWorldWrapper& from, GWorldWrapper& to) {
    const int width = RectWidth(from.GetDim()), height = RectHeight(from.GetDim());
    for (int y = 0; y < height; ++y) std::copy(FrameRow(from, y), FrameRow(from, y) + 4 * width, FrameRow(to, y));
}

bool SamePixelBytes(GWorldWrapper& a, GWorldWrapper& b) {
    const int width = RectWidth(a.GetDim()), height = RectHeight(a.GetDim());
    for (int y = 0; y < height; ++y) {
        if (!std::equal(FrameRow(a, y), FrameRow(a, y) + 4 * width, FrameRow(b, y))) return false;
    }
    return true;
}

struct Levels {
    int dark[4];
    int light[4];
    double gamma[4];
};

TEST_F(LevelPassTest, OneWalkGivesTheBytesOfTheStepsOneAfterTheOther) {
    struct Case {
        int width, height;  // the frame
        int channelWidth, channelHeight;
        Rect histogramRect;
    };
    const Case cases[] = {
        {37, 23, 9, 5, MakeRect(3, 2, 30, 19)},
        {64, 48, 16, 12, MakeRect(0, 0, 64, 48)},
        {101, 7, 25, 1, MakeRect(50, 6, 51, 7)},
        {33, 40, 33, 40, MakeRect(1, 1, 2, 40)},  // channel images as large as the frame
        {20, 18, 7, 13, MakeRect(0, 0, 0, 0)},    // stretched unevenly; an empty rectangle
    };
    const Levels levelSets[] = {
        {{8, 20, 16, 24}, {230, 200, 210, 190}, {0.8, 1.2, 1.0, 0.7}},  // the value channel too
        {{0, 20, 0, 0}, {255, 200, 255, 128}, {1.0, 1.5, 1.0, 1.0}},    // colours only
        {{0, 0, 0, 0}, {255, 255, 255, 255}, {1.0, 1.0, 1.0, 1.0}},     // neutral: no remap
    };
    std::mt19937 random(77);
    for (const Case& c : cases) {
        for (const Levels& levels : levelSets) {
            for (const bool copy : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.width << "x" << c.height << " channels " << c.channelWidth << "x" << c.channelHeight
                             << " dark[0] " << levels.dark[0] << " copy " << copy);
                auto frame = MakeFrame(c.width, c.height);
                auto expected = MakeFrame(c.width, c.height);
                // With the copy, the frame holds other bytes and the raw frame those the
                // steps start from, copied into the frame by CopyWorldBits.
                auto raw = MakeFrame(c.width, c.height);
                FillRandomBytes(copy ? *raw : *frame, random);
                if (copy) {
                    FillRandomBytes(*frame, random);
                    FillPadding(*raw, 0x3C);
                    raw->CopyWorldBits(raw->GetDim(), expected->GetDim(), expected->GetGWorldPtr());
                    ASSERT_TRUE(CopiesWholeFrameExactly(*raw, *frame));
                } else {
                    CopyBytes(*frame, *expected);
                }
                FillPadding(*frame, 0x5A);
                std::unique_ptr<GWorldWrapper> walked[3], stepped[3];
                for (int i = 0; i < 3; ++i) {
                    walked[i] = MakeFrame(c.channelWidth, c.channelHeight);
                    stepped[i] = MakeFrame(c.channelWidth, c.channelHeight);
                    FillRandomBytes(*walked[i], random);
                    FillPadding(*walked[i], 0x5A);
                }

                // The steps one after the other.
                Histogram expectedHistograms[4] = {{256, 0, 50}, {256, 0, 50}, {256, 0, 50}, {256, 0, 50}};
                ASSERT_TRUE(GenerateHistograms(*expected, c.histogramRect, expectedHistograms[0], expectedHistograms[1],
                                               expectedHistograms[2], expectedHistograms[3]));
                RemapImageComponentsFromLevelCutoffs(*expected, 256, levels.dark, levels.light, levels.gamma);
                for (int i = 0; i < 3; ++i) {
                    expected->CopyWorldBits(expected->GetDim(), stepped[i]->GetDim(), stepped[i]->GetGWorldPtr());
                    MakeGreyFromChannel(*stepped[i], kRedByte + i);
                }

                // The walk.
                const ChannelImages channels{walked[0].get(), walked[1].get(), walked[2].get()};
                ASSERT_TRUE(ChannelsSampleExactly(*frame, channels));
                const auto tables = LevelRemapTables(256, levels.dark, levels.light, levels.gamma);
                EXPECT_EQ(tables.has_value(), levels.dark[0] != 0 || levels.dark[1] != 0);
                LaneCounts counts{};
                LevelPassSteps steps;
                steps.histogramRect = &c.histogramRect;
                steps.counts = &counts;
                steps.tables = tables ? &*tables : nullptr;
                steps.channels = &channels;
                steps.copyFrom = copy ? raw.get() : nullptr;
                RunLevelPass(*frame, steps);
                Histogram histograms[4] = {{256, 0, 50}, {256, 0, 50}, {256, 0, 50}, {256, 0, 50}};
                FillHistograms(counts, histograms[0], histograms[1], histograms[2], histograms[3]);

                EXPECT_TRUE(SamePixelBytes(*frame, *expected));
                EXPECT_TRUE(PaddingHolds(*frame, 0x5A));
                for (int i = 0; i < 3; ++i) {
                    EXPECT_TRUE(SamePixelBytes(*walked[i], *stepped[i])) << "channel " << i;
                    EXPECT_TRUE(PaddingHolds(*walked[i], 0x5A)) << "channel " << i;
                }
                for (int h = 0; h < 4; ++h) {
                    for (int level = 0; level < 256; ++level)
                        ASSERT_EQ(histograms[h].GetBin(level), expectedHistograms[h].GetBin(level))
                            << h << " " << level;
                }
                if (copy) {
                    EXPECT_TRUE(PaddingHolds(*raw, 0x3C));
                }
            }
        }
    }
}

// The copy in the walk only where it gives a whole-frame copy's bytes: not from a
// frame of another size (the copy scales), nor into a frame whose port would colour
// the copy or clip it, nor from the frame itself.
TEST_F(LevelPassTest, CopiesThatWouldScaleColourOrClipAreLeftToCopyWorldBits) {
    auto frame = MakeFrame(20, 10);
    auto raw = MakeFrame(20, 10);
    EXPECT_TRUE(CopiesWholeFrameExactly(*raw, *frame));
    EXPECT_FALSE(CopiesWholeFrameExactly(*frame, *frame));
    EXPECT_FALSE(CopiesWholeFrameExactly(*MakeFrame(21, 10), *frame));
    EXPECT_FALSE(CopiesWholeFrameExactly(*MakeFrame(20, 9), *frame));
    frame->GetGWorldPtr()->fgColor = RGBColor{0xFFFF, 0, 0};
    EXPECT_FALSE(CopiesWholeFrameExactly(*raw, *frame));
    frame->GetGWorldPtr()->fgColor = RGBColor{0, 0, 0};
    frame->GetGWorldPtr()->clipRect = MakeRect(0, 0, 19, 10);
    EXPECT_FALSE(CopiesWholeFrameExactly(*raw, *frame));
}

// Channel images the walk cannot fill as the copies would: of different sizes, larger
// than the frame, or copied into with other colours or a clip.
TEST_F(LevelPassTest, ChannelImagesThatACopyWouldFillOtherwiseAreRefused) {
    auto frame = MakeFrame(40, 30);
    auto a = MakeFrame(10, 7);
    auto b = MakeFrame(10, 7);
    auto c = MakeFrame(10, 7);
    EXPECT_TRUE(ChannelsSampleExactly(*frame, ChannelImages{a.get(), b.get(), c.get()}));
    auto other = MakeFrame(10, 8);
    EXPECT_FALSE(ChannelsSampleExactly(*frame, ChannelImages{a.get(), other.get(), c.get()}));
    auto larger = MakeFrame(41, 30);
    EXPECT_FALSE(ChannelsSampleExactly(*frame, ChannelImages{larger.get(), larger.get(), larger.get()}));
    c->StartUsingGWorld();
    BackColor(blackColor);
    c->FinishUsingGWorld();
    EXPECT_FALSE(ChannelsSampleExactly(*frame, ChannelImages{a.get(), b.get(), c.get()}));
    b->StartUsingGWorld();
    const Rect half = MakeRect(0, 0, 5, 7);
    ClipRect(&half);
    b->FinishUsingGWorld();
    EXPECT_FALSE(ChannelsSampleExactly(*frame, ChannelImages{a.get(), b.get(), a.get()}));
}

// Every path of the channel sampling gives the plain path's bytes: rows of a few to
// several stretches of the sampler long, halved (the quarter-size channel images),
// copied whole, stretched unevenly and shrunk steeply, the last column included; the
// row is held in a buffer of exactly its pixels, so that a read past them shows under
// the address sanitizer, and the channel rows are checked not to be written past.
TEST(ChannelSamplePaths, EveryPathGivesThePlainBytes) {
    struct Case {
        int rowPixels;
        int count;
    };
    const Case cases[] = {{1, 1}, {2, 1}, {31, 15}, {32, 16}, {33, 17}, {40, 40}, {513, 256},
                          {514, 257}, {1920, 960}, {1280, 1280}, {100, 700}, {2000, 33}};
    const std::vector<ChannelSamplePath> paths = AvailableChannelSamplePaths();
    ASSERT_FALSE(paths.empty());
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const Case& c : cases) {
        std::vector<uint8_t> row(4 * static_cast<size_t>(c.rowPixels));
        for (uint8_t& b : row) b = static_cast<uint8_t>(byte(random));
        std::vector<int> columns(static_cast<size_t>(c.count));
        for (int x = 0; x < c.count; ++x) {
            const int64_t centre = (2 * int64_t{x} + 1) * c.rowPixels;  // the column under pixel x's centre
            columns[static_cast<size_t>(x)] = static_cast<int>(centre / (2 * int64_t{c.count}));
        }
        constexpr size_t kGuard = 64;
        const size_t bytes = 4 * static_cast<size_t>(c.count);
        std::vector<uint8_t> want[3];
        for (auto& w : want) w.assign(bytes + kGuard, 0xA5);
        SampleRowIntoChannels(row.data(), columns.data(), c.count, want[0].data(), want[1].data(), want[2].data());
        for (const ChannelSamplePath& path : paths) {
            SCOPED_TRACE(testing::Message() << path.name << ", " << c.count << " of " << c.rowPixels << " pixels");
            std::vector<uint8_t> got[3];
            for (auto& g : got) g.assign(bytes + kGuard, 0xA5);
            path.sampleRow(row.data(), c.rowPixels, columns.data(), c.count, got[0].data(), got[1].data(),
                           got[2].data());
            for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], want[i]) << "channel " << i;
        }
    }
    // The plain path's own bytes, one pixel worked out: unused byte kept, the component
    // in bytes 1..3.
    const uint8_t pixel[4] = {0x11, 0x22, 0x33, 0x44};
    const int column = 0;
    uint8_t red[4], green[4], blue[4];
    SampleRowIntoChannels(pixel, &column, 1, red, green, blue);
    EXPECT_EQ(std::vector<uint8_t>(red, red + 4), (std::vector<uint8_t>{0x11, 0x22, 0x22, 0x22}));
    EXPECT_EQ(std::vector<uint8_t>(green, green + 4), (std::vector<uint8_t>{0x11, 0x33, 0x33, 0x33}));
    EXPECT_EQ(std::vector<uint8_t>(blue, blue + 4), (std::vector<uint8_t>{0x11, 0x44, 0x44, 0x44}));
}

}  // namespace
