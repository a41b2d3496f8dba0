// The whole program capturing from a camera on a real INDI server: the application
// object built from the command line (--indi, --camera indi:DEVICE) on the headless host
// and the real clock, indiserver with indi_simulator_ccd on a free port. The simulator
// draws no stars here (it takes them from a catalogue Debian does not ship); its frames
// hold sky glow and noise, raised with SIM_NOISE so that they have a known level. What
// the driver does is read back with indi_getprop, apart from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainObject.h"
#include "app/PictureFiles.h"
#include "app/Templates.h"
#include "platform/capture/CameraSettingsDialog.h"
#include "platform/capture/IndiCamera.h"
#include "tests/support/FitsReaders.h"
#include "tests/support/FrameAccess.h"
#include "tests/support/IndiProgramFixture.h"
#include "tests/support/SerFile.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDevice = "CCD Simulator";
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
// Short exposures keep the tests quick.
constexpr int32_t kTestExposureMillis = 200;

std::string Property(const std::string& rest) { return std::string(kDevice) + "." + rest; }

// The share of the frame's pixels (green byte) above black, and their mean level.
struct Brightness {
    double lit = 0.0;
    double mean = 0.0;
};

Brightness BrightnessOf(GWorldWrapper& frame) {
    const Rect dim = frame.GetDim();
    size_t lit = 0, count = 0;
    double sum = 0.0;
    for (int y = 0; y < dim.bottom; y += 4)
        for (int x = 0; x < dim.right; x += 4) {
            const Rgb c = GetPixel(frame, x, y);
            lit += c.g > 0;
            sum += c.g;
            ++count;
        }
    return {static_cast<double>(lit) / count, sum / count};
}

class IndiCameraProgramTest : public IndiProgramFixture {
protected:
    // The simulator connected and its noise raised before the program comes, so that
    // every frame has the level; bayer: its frames as an RGGB mosaic.
    void StartServer(bool bayer = false) {
        server.emplace(std::vector<std::string>{"indi_simulator_ccd"}, kDevice);
        ASSERT_TRUE(server->Running()) << "indiserver did not start; log " << server->Log();
        // The simulator offers its colour filter layout from its connection on.
        if (bayer) {
            ASSERT_TRUE(server->Set(Property("SIMULATE_BAYER.INDI_ENABLED=On")));
        }
        ASSERT_TRUE(server->Set(Property("CONNECTION.CONNECT=On")));
        ASSERT_TRUE(server->Set(Property("SIMULATOR_SETTINGS.SIM_NOISE=3000")));
    }

    void Start() {
        StartProgram({"--headless", "--indi", "localhost:" + std::to_string(server->Port()), "--camera",
                      std::string(IndiCamera::kCameraPrefix) + kDevice});
        ASSERT_NE(Camera(), nullptr) << "the INDI camera did not open";
        ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kTestExposureMillis));
    }

    IndiCamera* Camera() const { return dynamic_cast<IndiCamera*>(app->GetWebcamInterface()->GetSource()); }


    // Frames that came in after now, shown by the program.
    bool RunFrames(int64_t frames, std::chrono::milliseconds limit = 20s) {
        const int64_t from = Camera()->FramesReceived();
        return PassUntil([&] { return Camera()->FramesReceived() >= from + frames; }, limit) &&
               PassUntil([&] { return Camera()->DeepSamples() != nullptr; }, 2s);
    }

};

TEST_F(IndiCameraProgramTest, FramesArriveAtTheCameraSizeAndAutoShowsTheirFaintSky) {
    StartServer();
    Start();
    const Rect dim = app->GetRawFrame()->GetDim();
    EXPECT_EQ(RectWidth(dim), kWidth);
    EXPECT_EQ(RectHeight(dim), kHeight);
    ASSERT_TRUE(RunFrames(2)) << "no frames from the simulator";
    const DeepFrame* deep = Camera()->DeepSamples();
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->width, kWidth);
    EXPECT_EQ(deep->height, kHeight);
    // The sky and its noise: far below the 16-bit top, far above zero.
    std::vector<uint16_t> sorted = deep->samples;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const uint16_t median = sorted[sorted.size() / 2];
    EXPECT_GT(median, 500);
    EXPECT_LT(median, 20000);
    EXPECT_EQ(Camera()->GetStretch(), ScreenStretchMode::kAuto);
    // Auto: the median is black, the noise above it spreads over the levels.
    const Brightness autoShown = BrightnessOf(*app->GetRawFrame());
    EXPECT_GT(autoShown.lit, 0.3);
    EXPECT_LT(autoShown.lit, 0.7);
    EXPECT_GT(autoShown.mean, 25.0);

    ASSERT_TRUE(Camera()->SetControl(IndiCamera::kStretchControl, 0));
    ASSERT_TRUE(RunFrames(1));
    // Linear by 16 bits: the same sky sits near the bottom of the levels.
    const Brightness linearShown = BrightnessOf(*app->GetRawFrame());
    EXPECT_LT(linearShown.mean, autoShown.mean / 2);
    EXPECT_GT(app->GetIdlePasses(), 0);
}

TEST_F(IndiCameraProgramTest, AnExposureSetInTheSettingsDialogReachesTheDriver) {
    StartServer();
    Start();
    ASSERT_TRUE(RunFrames(1));
    const std::vector<CameraControl> controls = Camera()->Controls();
    ASSERT_FALSE(controls.empty());
    ASSERT_EQ(controls[0].name, IndiCamera::kExposureName);
    // The driver's gain is a row of the dialog.
    EXPECT_TRUE(std::any_of(controls.begin(), controls.end(),
                            [](const CameraControl& c) { return c.name.find("Gain") != std::string::npos; }));
    // The exposure's slider dragged to its right end (the longest exposure), then Done.
    const CameraSettingsLayout layout = LayoutCameraSettings(controls);
    const Rect content = DialogContentBounds(layout.dialog);
    const Rect slider =
        OffsetRectCopy(layout.dialog.items[CameraSettingsLayout::ControlItem(0) - 1].bounds, content.left, content.top);
    const int16_t v = static_cast<int16_t>((slider.top + slider.bottom) / 2);
    host_->ScriptDrag(Point{v, static_cast<int16_t>(slider.left + 5)}, Point{v, static_cast<int16_t>(slider.right + 20)},
                      6);
    host_->PushKeyDown(kReturnCharCode);
    app->GetWebcamInterface()->DoWebcamSettingsDialog();
    EXPECT_DOUBLE_EQ(Camera()->GetExposureSeconds(), IndiCamera::kLongestExposureMillis / 1000.0);
    // The driver counts the new exposure down from its length.
    ASSERT_TRUE(PassUntil([&] { return server->GetNumber(Property("CCD_EXPOSURE.CCD_EXPOSURE_VALUE")) > 30.0; }, 5s))
        << "the driver's exposure: " << server->Get(Property("CCD_EXPOSURE.CCD_EXPOSURE_VALUE"));
}

TEST_F(IndiCameraProgramTest, AFitsPictureOfTheCameraKeepsItsSixteenBitValues) {
    StartServer();
    Start();
    ASSERT_TRUE(RunFrames(1));
    TempFolder folder("scopecam-indi-fits");
    app->GetFrameWindowsGroup()->SetSavePictureFolder(folder.path());
    app->SetPictureFormat(PictureFormat::kFits);
    const std::vector<uint16_t> expected = Camera()->DeepSamples()->samples;
    ASSERT_TRUE(app->GetFrameWindowsGroup()->SavePresentPicture(0.0).Saved());
    std::string path;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().extension() == ".fits" || entry.path().extension() == ".fit") path = entry.path().string();
    ASSERT_FALSE(path.empty()) << "no FITS picture in " << folder.path();
    const FitsVerdict verdict = VerifyFits(path);
    if (verdict.ran) {
        EXPECT_EQ(verdict.errors, 0) << verdict.output;
    }
    const AstropyFits fits = ReadWithAstropy(path);
    ASSERT_TRUE(fits.read) << fits.output;
    EXPECT_EQ(fits.Text("BITPIX"), "16");
    EXPECT_EQ(fits.dtype, "uint16");
    ASSERT_EQ(fits.shape, (std::vector<int>{kHeight, kWidth}));
    ASSERT_EQ(fits.samples.size(), expected.size());
    EXPECT_TRUE(fits.samples == expected) << "the picture's samples are not the camera's";
    // Values no 8-bit picture could hold.
    EXPECT_GT(*std::max_element(fits.samples.begin(), fits.samples.end()), 255);
    EXPECT_EQ(fits.Text("INSTRUME"), kDevice);
}

TEST_F(IndiCameraProgramTest, AMovieOfTheCameraKeepsEachFrameOnceAtSixteenBits) {
    StartServer();
    Start();
    ASSERT_TRUE(RunFrames(1));
    TempFolder folder("scopecam-indi-ser");
    app->GetWebcamInterface()->SetMovieFolder(folder.path());
    const int64_t before = Camera()->FramesReceived();
    app->GetWebcamInterface()->SaveMovie();
    ASSERT_TRUE(app->GetWebcamInterface()->GetRecordingMovie());
    ASSERT_TRUE(RunFrames(3));
    // The last frame in: the one the recording ends with.
    ASSERT_TRUE(PassUntil([&] { return app->GetWebcamInterface()->GetMovieFrames() > 0; }, 2s));
    app->GetWebcamInterface()->SaveMovie();
    ASSERT_FALSE(app->GetWebcamInterface()->GetRecordingMovie());
    const int64_t received = Camera()->FramesReceived() - before;
    const SerFile movie = SerFile::Read(app->GetWebcamInterface()->GetMoviePath());
    ASSERT_TRUE(movie.read);
    EXPECT_EQ(movie.bitsPerSample, 16u);
    EXPECT_EQ(movie.colourId, 0u);
    EXPECT_EQ(movie.width, static_cast<uint32_t>(kWidth));
    EXPECT_EQ(movie.height, static_cast<uint32_t>(kHeight));
    // Every frame that came in while recording, once (the last may still have been on
    // its way when the recording stopped).
    EXPECT_GE(static_cast<int64_t>(movie.frameCount), received - 1);
    EXPECT_LE(static_cast<int64_t>(movie.frameCount), received);
    ASSERT_EQ(movie.fileBytes, 178 + movie.frameBytes * movie.frameCount + 8 * movie.frameCount);
    // The last frame holds the camera's values, little-endian.
    const DeepFrame* deep = Camera()->DeepSamples();
    ASSERT_NE(deep, nullptr);
    const uint8_t* last = movie.Frame(movie.frameCount - 1);
    size_t differing = 0;
    for (size_t i = 0; i < deep->samples.size(); ++i)
        differing += static_cast<uint16_t>(last[2 * i] | last[2 * i + 1] << 8) != deep->samples[i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(IndiCameraProgramTest, TheDriversBayerLayoutSetsTheDeBayerPattern) {
    StartServer(true);
    Start();
    ASSERT_TRUE(RunFrames(1));
    const std::string pattern = server->Get(Property("CCD_CFA.CFA_TYPE"));
    ASSERT_EQ(pattern.size(), 4u) << "the simulator tells no layout";
    const SampleLayout layout = LayoutOfBayerPattern(pattern, 0, 0);
    ASSERT_TRUE(IsBayerLayout(layout));
    EXPECT_EQ(Camera()->Samples(), layout);
    EXPECT_EQ(static_cast<int>(app->GetRawFrameProcessor()->GetBayerPattern()),
              static_cast<int>(layout) - static_cast<int>(SampleLayout::kBayerGRBG));
}

TEST_F(IndiCameraProgramTest, TheServerGoingAwayIsSaidInTheRawWindowAndTheProgramRunsOn) {
    StartServer();
    Start();
    ASSERT_TRUE(RunFrames(1));
    server->Kill();
    ASSERT_TRUE(PassUntil([&] { return Camera()->Gone(); }, 10s));
    EXPECT_NE(Camera()->Fault().find("INDI server gone"), std::string::npos) << Camera()->Fault();
    const long passes = app->GetIdlePasses();
    PassFor(500ms);
    EXPECT_GT(app->GetIdlePasses(), passes);
    Str255 title;
    GetWTitle(app->GetFrameWindowsGroup()->GetRawFrameWindow(), title);
    EXPECT_EQ(PascalToString(title), WebcamInterface::kCameraGoneTitle);
}

TEST_F(IndiCameraProgramTest, TheDeviceDisconnectingIsSaidAndItsFramesComeAgainWhenItIsBack) {
    StartServer();
    Start();
    ASSERT_TRUE(RunFrames(1));
    ASSERT_TRUE(server->Set(Property("CONNECTION.DISCONNECT=On")));
    ASSERT_TRUE(PassUntil([&] { return Camera()->Gone(); }, 10s));
    EXPECT_NE(Camera()->Fault().find("disconnected"), std::string::npos) << Camera()->Fault();
    Str255 title;
    GetWTitle(app->GetFrameWindowsGroup()->GetRawFrameWindow(), title);
    EXPECT_EQ(PascalToString(title), WebcamInterface::kCameraGoneTitle);
    ASSERT_TRUE(server->Set(Property("CONNECTION.CONNECT=On")));
    EXPECT_TRUE(RunFrames(1)) << "no frames after the device came back";
    EXPECT_FALSE(Camera()->Gone());
    ASSERT_TRUE(PassUntil([&] {
        GetWTitle(app->GetFrameWindowsGroup()->GetRawFrameWindow(), title);
        return PascalToString(title) == WebcamInterface::kRawFrameTitle;
    }, 2s)) << PascalToString(title);
}

TEST_F(IndiCameraProgramTest, TheNoCameraDialogOffersTheServersCamera) {
    StartServer();
    RegisterAllTemplates();
    DialogPtr probe = GetNewDialog(WebcamInterface::kNoCameraDialogId, nullptr, kInFront);
    Rect box;
    GetDialogItem(probe, WebcamInterface::kIndiCameraItem, nullptr, nullptr, &box);
    const Point origin = GetDialogWindow(probe)->origin;
    DisposeDialog(probe);
    host_->PushMouseDown(Point{static_cast<int16_t>(origin.v + (box.top + box.bottom) / 2),
                               static_cast<int16_t>(origin.h + (box.left + box.right) / 2)});
    // Ends the dialog with Quit if the press found no camera to take.
    host_->PushKeyDown(kReturnCharCode);
    // No --headless: the dialog is asked (on the headless host); the webcam is not there.
    StartProgram({"--indi", "localhost:" + std::to_string(server->Port()), "--camera", "/nonexistent/video9"});
    EXPECT_FALSE(MainObject::quit);
    ASSERT_NE(Camera(), nullptr) << "the dialog did not offer the INDI camera";
    EXPECT_EQ(Camera()->DeviceName(), kDevice);
    ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kTestExposureMillis));
    EXPECT_TRUE(RunFrames(1));
    EXPECT_EQ(RectWidth(app->GetRawFrame()->GetDim()), kWidth);
}

TEST_F(IndiCameraProgramTest, AServerWithoutTheCameraLeavesTheProgramWithoutOne) {
    const int port = IndiServer::FreeLocalPort();
    ASSERT_GT(port, 0);
    StartProgram({"--headless", "--indi", "localhost:" + std::to_string(port), "--camera", "indi:Nothing There"});
    EXPECT_EQ(app->GetWebcamInterface()->GetSource(), nullptr);
    const long passes = app->GetIdlePasses();
    PassFor(300ms);
    EXPECT_GT(app->GetIdlePasses(), passes);
}

}  // namespace
