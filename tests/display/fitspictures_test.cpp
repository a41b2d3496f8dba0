// Pictures saved as FITS: a raw colour mosaic of the simulated sky, in each of the four
// layouts, is de-Bayered by Siril with the right colours (a red star stays red, a blue
// one blue); the file-names dialog's telescope and observer reach the header and are
// kept; a grey camera gives one plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "sim/SimulatedSky.h"
#include "tests/support/CaptureFrames.h"
#include "tests/support/FitsReaders.h"
#include "tests/support/FramePipelineFixture.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class FitsPicturesTest : public FramePipelineTest {
protected:
    void Type(const std::string& text) {
        for (char c : text) host().PushKeyDown(static_cast<unsigned char>(c));
    }
    void ChoosePictureFolder(const std::string& path) {
        host().PushKeyDown('a', cmdKey);
        Type(path);
        host().PushKeyDown(kReturnCharCode);
        ASSERT_TRUE(group_->SetSavePictureLocation());
    }
    void UseCamera(SampleLayout samples, const std::string& model) {
        group_->SetPictureCamera([=] {
            FrameWindowsGroup::PictureCamera camera;
            camera.samples = samples;
            camera.facts.model = model;
            camera.facts.framePeriodSeconds = 0.04;
            return camera;
        });
    }
    // The sky's frame 0 rendered into frame.
    static void RenderSky(GWorldWrapper& frame, SampleLayout samples) {
        SkySettings settings;
        settings.seed = 7;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.samples = samples;
        SimulatedSky sky(settings);
        sky.Render(TargetOf(frame), 0, MountPosition{}, FrameExposure{});
    }
    static std::vector<SkyStar> Stars() {
        SkySettings settings;
        settings.seed = 7;
        settings.width = kWidth;
        settings.height = kHeight;
        return SimulatedSky(settings).StarsInView(MountPosition{});
    }

    TempFolder folder_{"scopecam-fits-pictures"};
};

// Light above the plane's median in a 5 x 5 box round a star, in a three-plane image
// (plane, row, column), rows from the top.
double BoxLight(const std::vector<uint16_t>& samples, int plane, double cx, double cy, double median) {
    double sum = 0.0;
    const int x0 = static_cast<int>(std::lround(cx)), y0 = static_cast<int>(std::lround(cy));
    for (int y = y0 - 2; y <= y0 + 2; ++y)
        for (int x = x0 - 2; x <= x0 + 2; ++x)
            sum += samples[static_cast<size_t>(plane) * kWidth * kHeight + static_cast<size_t>(y) * kWidth + x] - median;
    return sum;
}

double PlaneMedian(const std::vector<uint16_t>& samples, int plane) {
    std::vector<uint16_t> values(samples.begin() + plane * kWidth * kHeight,
                                 samples.begin() + (plane + 1) * kWidth * kHeight);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The colour sky as planes R, G, B (the reference Siril's result is held against).
std::vector<uint16_t> Planes(GWorldWrapper& frame) {
    std::vector<uint16_t> samples(3 * kWidth * kHeight);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                samples[static_cast<size_t>(c) * kWidth * kHeight + static_cast<size_t>(y) * kWidth + x] =
                    ChannelAt(frame, x, y, c);
    return samples;
}

// Siril converts the folder's one FITS into a de-Bayered sequence picture.
ChildResult DebayerWithSiril(const fs::path& dir) {
    std::ofstream(dir / "debayer.ssf") << "requires 1.0.0\nconvert debayered -debayer\n";
    fs::create_directories(dir / "home");
    return RunChild({"env", "HOME=" + (dir / "home").string(), "siril-cli", "-d", (dir / "in").string(), "-s",
                     (dir / "debayer.ssf").string()},
                    std::chrono::seconds(60));
}

TEST_F(FitsPicturesTest, SirilDeBayersEachLayoutWithTheSkysColours) {
    if (!ProgramOnPath("siril-cli")) GTEST_SKIP() << "siril is not installed (scripts/setup installs it)";
    Build(kWidth, kHeight);
    ChoosePictureFolder(folder_.path());
    group_->SetSavePictureFormat(PictureFormat::kFits);

    // The colour sky: which stars are clearly red and which clearly blue.
    auto colour = MakeFrame(kWidth, kHeight);
    RenderSky(*colour, SampleLayout::kColour);
    const std::vector<uint16_t> reference = Planes(*colour);
    const double refRed = PlaneMedian(reference, 0), refBlue = PlaneMedian(reference, 2);
    struct Tinted {
        SkyStar star;
        bool red;
    };
    std::vector<Tinted> tinted;
    for (const SkyStar& s : Stars()) {
        if (s.x < 8 || s.y < 8 || s.x > kWidth - 8 || s.y > kHeight - 8) continue;
        int peak = 0;
        for (int c = 0; c < 3; ++c) peak = std::max<int>(peak, ChannelAt(*colour, int(s.x), int(s.y), c));
        if (peak < 40 || peak > 240) continue;  // bright enough, and not saturated
        // Tints from the reddest (red 1.3 times green, blue 0.7) to the bluest.
        const double r = BoxLight(reference, 0, s.x, s.y, refRed), b = BoxLight(reference, 2, s.x, s.y, refBlue);
        if (r > 1.25 * b) tinted.push_back({s, true});
        if (b > 1.25 * r) tinted.push_back({s, false});
    }
    ASSERT_TRUE(std::any_of(tinted.begin(), tinted.end(), [](const Tinted& t) { return t.red; }))
        << "a red star in the field";
    ASSERT_TRUE(std::any_of(tinted.begin(), tinted.end(), [](const Tinted& t) { return !t.red; }))
        << "a blue star in the field";

    const std::pair<SampleLayout, const char*> layouts[] = {{SampleLayout::kBayerGRBG, "GRBG"},
                                                            {SampleLayout::kBayerRGGB, "RGGB"},
                                                            {SampleLayout::kBayerBGGR, "BGGR"},
                                                            {SampleLayout::kBayerGBRG, "GBRG"}};
    for (const auto& [layout, name] : layouts) {
        SCOPED_TRACE(name);
        UseCamera(layout, "simulated sky");
        RenderSky(*raw_, layout);
        ASSERT_TRUE(group_->SavePresentPicture(0.0).Saved());
        const std::vector<std::string> names = folder_.Names();
        ASSERT_EQ(names.size(), 1u);
        const AstropyFits saved = ReadWithAstropy(folder_ / names[0]);
        ASSERT_TRUE(saved.read) << saved.output;
        EXPECT_EQ(saved.shape, (std::vector<int>{kHeight, kWidth})) << "one plane of raw samples";
        EXPECT_EQ(saved.Text("BAYERPAT"), name);

        TempFolder work("scopecam-siril");
        fs::create_directories(fs::path(work.path()) / "in");
        fs::rename(folder_ / names[0], work / ("in/" + names[0]));
        const ChildResult siril = DebayerWithSiril(work.path());
        const std::string out = work / "in/debayered_00001.fit";
        ASSERT_TRUE(fs::exists(out)) << siril.output;
        const AstropyFits debayered = ReadWithAstropy(out);
        ASSERT_TRUE(debayered.read) << debayered.output;
        ASSERT_EQ(debayered.shape, (std::vector<int>{3, kHeight, kWidth}));
        // Siril keeps the rows as the file has them, top row first.
        const double red = PlaneMedian(debayered.samples, 0), blue = PlaneMedian(debayered.samples, 2);
        for (const Tinted& t : tinted) {
            const double r = BoxLight(debayered.samples, 0, t.star.x, t.star.y, red);
            const double b = BoxLight(debayered.samples, 2, t.star.x, t.star.y, blue);
            if (t.red) {
                EXPECT_GT(r, 1.1 * b) << "a red star at " << t.star.x << ", " << t.star.y << " stays red";
            } else {
                EXPECT_GT(b, 1.1 * r) << "a blue star at " << t.star.x << ", " << t.star.y << " stays blue";
            }
        }
    }
}

// The telescope and observer typed in the file-names dialog (Tab moves between the
// fields) are written into the header and shown again the next time, also after a
// restart; a grey camera's picture is one plane, and a plain frame's exposure is the
// camera's frame time.
TEST_F(FitsPicturesTest, TheDialogsTelescopeAndObserverReachTheHeaderAndAreKept) {
    Build(64, 48);
    ChoosePictureFolder(folder_.path());
    UseCamera(SampleLayout::kMono, "USB webcam");
    FillFrame(*raw_, [](int x, int y) {
        const uint8_t v = static_cast<uint8_t>(x * 3 + y);
        return Rgb{v, v, v};
    });
    host().PushKeyDown('a', cmdKey);
    Type("Orion");
    host().PushKeyDown(kTabCharCode);
    Type("80 mm refractor");
    host().PushKeyDown(kTabCharCode);
    Type("J. Doe");
    host().PushKeyDown(kReturnCharCode);
    group_->GetSavePictureFileHeader();

    ASSERT_TRUE(group_->SavePresentPicture(0.0).Saved());
    const AstropyFits fits = ReadWithAstropy(folder_ / "Orion-000.fits");
    ASSERT_TRUE(fits.read) << fits.output;
    EXPECT_EQ(fits.Text("OBJECT"), "Orion");
    EXPECT_EQ(fits.Text("TELESCOP"), "80 mm refractor");
    EXPECT_EQ(fits.Text("OBSERVER"), "J. Doe");
    EXPECT_EQ(fits.Text("INSTRUME"), "USB webcam");
    EXPECT_DOUBLE_EQ(fits.Number("EXPTIME"), 0.04);
    EXPECT_FALSE(fits.Has("BAYERPAT"));
    EXPECT_FALSE(fits.Has(kFitsBatchNumberKeyword)) << "no batch";
    ASSERT_EQ(fits.shape, (std::vector<int>{48, 64}));
    EXPECT_EQ(fits.samples[1 * 64 + 5], 16) << "row 1, column 5, from the top";

    // The next run shows them in the dialog again; OK keeps them.
    StartNewRun();
    host().PushKeyDown(kReturnCharCode);
    group_->GetSavePictureFileHeader();
    ASSERT_TRUE(group_->SavePresentPicture(0.0).Saved());
    const AstropyFits again = ReadWithAstropy(folder_ / "Orion-001.fits");
    EXPECT_EQ(again.Text("TELESCOP"), "80 mm refractor");
    EXPECT_EQ(again.Text("OBSERVER"), "J. Doe");
    EXPECT_NE(ReadPrefsText().find("telescope = \"80 mm refractor\""), std::string::npos) << ReadPrefsText();
}

}  // namespace
