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
#include <thread>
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
// An exposure of a video frame: the camera streams.
constexpr int32_t kVideoMillis = 50;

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

// Whether what the server shows comes true within 3 s (the program no longer runs).
template <typename Condition>
bool ServerShowsWithin(Condition done) {
    for (int tries = 0; tries < 30; ++tries) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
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

    // The next no-camera dialog gets a press on the item, then Return (which ends it
    // with Quit if the press found no camera to take).
    void PressInTheNoCameraDialog(int16_t item) {
        RegisterAllTemplates();
        DialogPtr probe = GetNewDialog(WebcamInterface::kNoCameraDialogId, nullptr, kInFront);
        Rect box;
        GetDialogItem(probe, item, nullptr, nullptr, &box);
        const Point origin = GetDialogWindow(probe)->origin;
        DisposeDialog(probe);
        host_->PushMouseDown(Point{static_cast<int16_t>(origin.v + (box.top + box.bottom) / 2),
                                   static_cast<int16_t>(origin.h + (box.left + box.right) / 2)});
        host_->PushKeyDown(kReturnCharCode);
    }

    // The program streaming small frames from the simulator, one of them in.
    void StartStreaming() {
        StartServer();
        ASSERT_TRUE(server->Set(Property("CCD_STREAM_FRAME.WIDTH;HEIGHT=320;240")));
        Start();
        ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kVideoMillis));
        ASSERT_TRUE(PassUntil([&] { return Camera()->FramesStreamed() >= 1; }, 20s)) << Camera()->Fault();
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
    PressInTheNoCameraDialog(WebcamInterface::kIndiCameraItem);
    // No --headless: the dialog is asked (on the headless host); the webcam is not there.
    StartProgram({"--indi", "localhost:" + std::to_string(server->Port()), "--camera", "/nonexistent/video9"});
    EXPECT_FALSE(MainObject::quit);
    ASSERT_NE(Camera(), nullptr) << "the dialog did not offer the INDI camera";
    EXPECT_EQ(Camera()->DeviceName(), kDevice);
    ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kTestExposureMillis));
    EXPECT_TRUE(RunFrames(1));
    EXPECT_EQ(RectWidth(app->GetRawFrame()->GetDim()), kWidth);
}

// The driver's video stream at a frame of its own size (a quarter of the sensor): a
// video frame's exposure streams, each streamed frame comes in at that size and 8 bits
// and fills that much of the raw frame; a longer exposure stops the stream and takes
// 16-bit exposures again.
TEST_F(IndiCameraProgramTest, AVideoFramesExposureStreamsFramesAtTheStreamFramesSize) {
    constexpr int kStreamWidth = 640;
    constexpr int kStreamHeight = 480;
    StartServer();
    ASSERT_TRUE(server->Set(Property("CCD_STREAM_FRAME.WIDTH;HEIGHT=640;480")));
    Start();
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(Camera()->FramesStreamed(), 0) << "streamed while the exposure was longer than a video frame";
    EXPECT_EQ(server->Get(Property("CCD_VIDEO_STREAM.STREAM_ON")), "Off");

    ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kVideoMillis));
    ASSERT_TRUE(PassUntil([&] { return Camera()->FramesStreamed() >= 3; }, 20s))
        << "no stream frames; fault: " << Camera()->Fault();
    EXPECT_TRUE(Camera()->Streaming());
    EXPECT_FALSE(Camera()->StreamFailed());
    EXPECT_EQ(server->Get(Property("CCD_VIDEO_STREAM.STREAM_ON")), "On");
    EXPECT_NEAR(server->GetNumber(Property("STREAMING_EXPOSURE.STREAMING_EXPOSURE_VALUE")), kVideoMillis / 1000.0,
                1e-6);
    EXPECT_EQ(Camera()->LastFrameWidth(), kStreamWidth);
    EXPECT_EQ(Camera()->LastFrameHeight(), kStreamHeight);
    EXPECT_EQ(Camera()->SampleBits(), 8);
    // Shown: the frame last delivered is a stream frame, 8 bits deep (no deep samples).
    ASSERT_TRUE(PassUntil([&] { return Camera()->FramesStreamed() >= 4; }, 10s));
    EXPECT_EQ(Camera()->DeepSamples(), nullptr);
    // The stream frame's sky (Auto stretch) fills its corner of the raw frame, black beyond.
    size_t litInside = 0, litOutside = 0, inside = 0, outside = 0;
    for (int y = 0; y < kHeight; y += 8)
        for (int x = 0; x < kWidth; x += 8) {
            const bool in = x < kStreamWidth && y < kStreamHeight;
            const bool lit = GetPixel(*app->GetRawFrame(), x, y).g > 0;
            (in ? litInside : litOutside) += lit;
            (in ? inside : outside) += 1;
        }
    EXPECT_GT(static_cast<double>(litInside) / inside, 0.2);
    EXPECT_EQ(litOutside, 0u) << "of " << outside;

    // Each stream frame counts once: delivered, it is not delivered again.
    std::vector<uint8_t> scratch(static_cast<size_t>(kWidth) * kHeight * 4);
    const FrameTarget target{scratch.data(), kWidth * 4, kWidth, kHeight};
    ASSERT_TRUE(PassUntil([&] { return Camera()->FramesStreamed() >= 5; }, 10s));
    Camera()->Deliver(target);
    EXPECT_EQ(Camera()->Deliver(target), CaptureResult::kNoFrame);

    // A longer exposure: the stream stops, 16-bit exposures come again at the camera's size.
    ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kTestExposureMillis));
    EXPECT_FALSE(Camera()->Streaming());
    ASSERT_TRUE(PassUntil([&] { return server->Get(Property("CCD_VIDEO_STREAM.STREAM_ON")) == "Off"; }, 5s));
    ASSERT_TRUE(PassUntil([&] { return Camera()->LastFrameWidth() == kWidth; }, 20s)) << Camera()->Fault();
    ASSERT_TRUE(PassUntil([&] { return Camera()->DeepSamples() != nullptr; }, 5s));
    EXPECT_EQ(Camera()->DeepSamples()->height, kHeight);
    EXPECT_EQ(Camera()->SampleBits(), 16);
}

// A movie recorded while the camera streams: every frame streamed meanwhile goes into
// it once, at 8 bits and the raw frame's size.
TEST_F(IndiCameraProgramTest, AMovieOfTheStreamKeepsEachStreamedFrameOnce) {
    StartStreaming();
    if (HasFatalFailure()) return;
    TempFolder folder("scopecam-indi-stream-ser");
    app->GetWebcamInterface()->SetMovieFolder(folder.path());
    // Whatever came in before the start is shown, not recorded.
    Pass();
    const int64_t before = Camera()->FramesStreamed();
    app->GetWebcamInterface()->SaveMovie();
    ASSERT_TRUE(app->GetWebcamInterface()->GetRecordingMovie());
    ASSERT_TRUE(PassUntil([&] { return Camera()->FramesStreamed() >= before + 8; }, 20s));
    Pass();
    app->GetWebcamInterface()->SaveMovie();
    const int64_t streamed = Camera()->FramesStreamed() - before;
    const SerFile movie = SerFile::Read(app->GetWebcamInterface()->GetMoviePath());
    ASSERT_TRUE(movie.read);
    EXPECT_EQ(movie.bitsPerSample, 8u);
    EXPECT_EQ(movie.width, static_cast<uint32_t>(kWidth));
    EXPECT_EQ(movie.height, static_cast<uint32_t>(kHeight));
    // The last may still have been on its way when the recording stopped.
    EXPECT_GE(static_cast<int64_t>(movie.frameCount), streamed - 1);
    EXPECT_LE(static_cast<int64_t>(movie.frameCount), streamed);
}

// A colour camera's stream sends its raw mosaic, one byte a pixel: the driver's Bayer
// layout sets the de-Bayer pattern as it does for exposures.
TEST_F(IndiCameraProgramTest, AColourCamerasStreamKeepsItsBayerLayout) {
    StartServer(true);
    Start();
    ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kVideoMillis));
    ASSERT_TRUE(PassUntil([&] { return Camera()->FramesStreamed() >= 2; }, 20s)) << Camera()->Fault();
    EXPECT_FALSE(Camera()->StreamFailed()) << Camera()->Fault();
    // Only stream frames came: no exposure's header told the layout.
    EXPECT_EQ(Camera()->FramesReceived(), Camera()->FramesStreamed());
    EXPECT_EQ(Camera()->LastFrameWidth(), static_cast<int>(server->GetNumber(Property("CCD_STREAM_FRAME.WIDTH"))));
    const SampleLayout layout = LayoutOfBayerPattern(server->Get(Property("CCD_CFA.CFA_TYPE")), 0, 0);
    ASSERT_TRUE(IsBayerLayout(layout));
    EXPECT_EQ(Camera()->Samples(), layout);
    EXPECT_EQ(static_cast<int>(app->GetRawFrameProcessor()->GetBayerPattern()),
              static_cast<int>(layout) - static_cast<int>(SampleLayout::kBayerGRBG));
}

// Binned 2 x 2, the driver's stream frame is binned too, and its frames come at that size.
TEST_F(IndiCameraProgramTest, ABinnedStreamsFramesComeAtTheBinnedStreamFrame) {
    StartServer();
    ASSERT_TRUE(server->Set(Property("CCD_BINNING.HOR_BIN;VER_BIN=2;2")));
    // The driver shows the binned stream frame a moment after it takes the binning.
    ASSERT_TRUE(ServerShowsWithin(
        [&] { return static_cast<int>(server->GetNumber(Property("CCD_STREAM_FRAME.WIDTH"))) == kWidth / 2; }))
        << "the stream frame is not binned";
    const int streamWidth = static_cast<int>(server->GetNumber(Property("CCD_STREAM_FRAME.WIDTH")));
    const int streamHeight = static_cast<int>(server->GetNumber(Property("CCD_STREAM_FRAME.HEIGHT")));
    ASSERT_EQ(streamWidth, kWidth / 2);
    Start();
    ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kVideoMillis));
    ASSERT_TRUE(PassUntil([&] { return Camera()->FramesStreamed() >= 2; }, 20s)) << Camera()->Fault();
    EXPECT_FALSE(Camera()->StreamFailed());
    EXPECT_EQ(Camera()->LastFrameWidth(), streamWidth);
    EXPECT_EQ(Camera()->LastFrameHeight(), streamHeight);
}

// A stream that stops sending frames (here another client of the server stops it) has
// failed: the camera says so and goes on with exposures.
TEST_F(IndiCameraProgramTest, AStreamThatSendsNoMoreFramesGivesWayToExposures) {
    StartStreaming();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(server->Set(Property("CCD_VIDEO_STREAM.STREAM_OFF=On")));
    const auto limit = std::chrono::milliseconds(static_cast<int>(IndiCamera::kLostStreamSeconds * 1000)) + 15s;
    ASSERT_TRUE(PassUntil([&] { return Camera()->StreamFailed(); }, limit));
    EXPECT_NE(Camera()->Fault().find("video stream failed"), std::string::npos) << Camera()->Fault();
    const int64_t streamed = Camera()->FramesStreamed();
    ASSERT_TRUE(PassUntil([&] { return Camera()->DeepSamples() != nullptr; }, 20s)) << "no exposures after the stream";
    EXPECT_EQ(Camera()->DeepSamples()->width, kWidth);
    EXPECT_EQ(Camera()->FramesStreamed(), streamed);
    EXPECT_FALSE(Camera()->Streaming());
}

// Closing the program while a long exposure runs aborts it at the driver, and a
// stream running at the end is stopped: the camera is not left working.
TEST_F(IndiCameraProgramTest, QuittingAbortsTheExposureInProgress) {
    StartServer();
    Start();
    ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, IndiCamera::kLongestExposureMillis));
    ASSERT_TRUE(PassUntil([&] { return server->GetNumber(Property("CCD_EXPOSURE.CCD_EXPOSURE_VALUE")) > 30.0; }, 10s));
    ASSERT_EQ(server->Get(Property("CCD_EXPOSURE._STATE")), "Busy");
    Quit();
    EXPECT_TRUE(ServerShowsWithin([&] { return server->Get(Property("CCD_EXPOSURE._STATE")) != "Busy"; })) << "the driver still exposes, " << server->Get(Property("CCD_EXPOSURE.CCD_EXPOSURE_VALUE"))
                         << " s to go";
    EXPECT_LT(server->GetNumber(Property("CCD_EXPOSURE.CCD_EXPOSURE_VALUE")), 1.0);
}

TEST_F(IndiCameraProgramTest, QuittingStopsTheStream) {
    StartStreaming();
    if (HasFatalFailure()) return;
    ASSERT_EQ(server->Get(Property("CCD_VIDEO_STREAM.STREAM_ON")), "On");
    Quit();
    EXPECT_TRUE(ServerShowsWithin([&] { return server->Get(Property("CCD_VIDEO_STREAM.STREAM_ON")) == "Off"; })) << "the driver still streams";
}

// Two cameras on one server: the no-camera dialog has a button for each, in name order,
// and the one pressed is the one the program takes.
TEST_F(IndiCameraProgramTest, TheNoCameraDialogOffersEveryCameraAndTakesTheOneChosen) {
    constexpr const char* kGuideCamera = "Guide Simulator";
    server.emplace(std::vector<std::string>{"indi_simulator_ccd", "indi_simulator_guide"}, kDevice);
    ASSERT_TRUE(server->Running()) << "indiserver did not start; log " << server->Log();
    for (int tries = 0; tries < 50 && server->Get(std::string(kGuideCamera) + ".CONNECTION.CONNECT").empty(); ++tries)
        std::this_thread::sleep_for(100ms);
    struct Choice {
        int index;
        const char* device;
    };
    for (const Choice& choice : {Choice{1, kGuideCamera}, Choice{0, kDevice}}) {
        SCOPED_TRACE(choice.device);
        PressInTheNoCameraDialog(WebcamInterface::OfferedCameraItem(choice.index));
        StartProgram({"--indi", "localhost:" + std::to_string(server->Port()), "--camera", "/nonexistent/video9"});
        EXPECT_FALSE(MainObject::quit);
        ASSERT_NE(Camera(), nullptr) << "the dialog did not offer the camera";
        EXPECT_EQ(Camera()->DeviceName(), choice.device);
        ASSERT_TRUE(Camera()->SetControl(IndiCamera::kExposureControl, kTestExposureMillis));
        EXPECT_TRUE(RunFrames(1));
        const int width = static_cast<int>(server->GetNumber(std::string(choice.device) + ".CCD_FRAME.WIDTH"));
        EXPECT_GT(width, 0);
        EXPECT_EQ(RectWidth(app->GetRawFrame()->GetDim()), width);
        Quit();
    }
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
