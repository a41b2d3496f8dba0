// The command line's camera options and the capture source they choose: a webcam by
// default, the simulated sky with its settings, wired to the simulated mount and
// board when they run, or the test pattern.
#include <gtest/gtest.h>

#include <vector>

#include "app/CaptureChoice.h"
#include "platform/capture/TestPatternSource.h"
#include "platform/capture/V4L2Source.h"
#include "platform/services/IndiClient.h"
#include "sim/IndiPointing.h"
#include "sim/SimulatedCamera.h"
#include "sim/SimulatedObservatory.h"
#include "tests/support/CaptureFrames.h"
#include "tests/support/ToolboxFixture.h"

namespace {

// Puts a program name in front so the list reads as main's arguments with argv[0] first.
bool Parse(std::vector<const char*> args, ProgramOptions& options, std::string& error) {
    args.insert(args.begin(), "scopecam");
    return ParseProgramOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// Every sky and frame option reaches its field, and an empty command line leaves the defaults.
TEST(CameraOptions, TheSkyAndFrameOptionsAreRead) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--camera", "sim", "--sky-seed", "42", "--focus-error", "2.5", "--focus-sweep", "30",
                       "--bayer", "GBRG", "--frame-size", "800x600", "--sky-fps", "200", "--record", "2.5",
                       "--movie-folder", "/tmp/movies"},
                      o, error))
        << error;
    EXPECT_EQ(o.sky.framesPerSecond, 200);
    EXPECT_DOUBLE_EQ(o.recordSeconds, 2.5);
    EXPECT_EQ(o.movieFolder, "/tmp/movies");
    EXPECT_EQ(o.camera, "sim");
    EXPECT_EQ(o.sky.seed, 42u);
    EXPECT_DOUBLE_EQ(o.sky.focusError, 2.5);
    EXPECT_DOUBLE_EQ(o.sky.focusSweepSeconds, 30.0);
    EXPECT_EQ(o.sky.samples, SampleLayout::kBayerGBRG);
    EXPECT_EQ(o.frameWidth, 800);
    EXPECT_EQ(o.frameHeight, 600);

    ProgramOptions defaults;
    ASSERT_TRUE(Parse({}, defaults, error));
    EXPECT_EQ(defaults.camera, "");  // the first webcam
    EXPECT_EQ(defaults.frameWidth, 0);
    EXPECT_EQ(defaults.sky.samples, SampleLayout::kColour);
    EXPECT_EQ(defaults.sky.framesPerSecond, 30);
    EXPECT_EQ(defaults.recordSeconds, 0.0);
    // The ends of the accepted frame-rate range, 1 and 1000, are both taken; the next test refuses
    // 0 and 1001.
    for (const char* rate : {"1", "1000"}) {
        ProgramOptions edge;
        ASSERT_TRUE(Parse({"--sky-fps", rate}, edge, error)) << error;
        EXPECT_EQ(edge.sky.framesPerSecond, std::stoi(rate));
    }
    // The same options are reused to show that a device path is kept as the camera name just as
    // given.
    ASSERT_TRUE(Parse({"--camera", "/dev/video2"}, defaults, error));
    EXPECT_EQ(defaults.camera, "/dev/video2");
    // Each of these options must be named in the usage text.
    for (const char* option : {"--focus-sweep", "--sky-fps", "--record", "--movie-folder"})
        EXPECT_NE(ProgramUsage().find(option), std::string::npos) << option;
}

// Each list must fail, and the error must name its option, args[0]. An option with no value
// following, such as --camera alone, counts as bad.
TEST(CameraOptions, BadValuesAreRefusedWithTheOptionNamed) {
    const std::vector<std::vector<const char*>> bad = {
        {"--camera", "webcam"},      {"--camera"},          {"--frame-size", "640"},
        {"--frame-size", "8x8"},     {"--frame-size", "640x480x3"}, {"--frame-size", "5000x480"},
        {"--sky-seed", "-1"},        {"--sky-seed", "x"},    {"--focus-error", "-1"},
        {"--focus-error", "1e9"},    {"--focus-error", "nan"}, {"--focus-sweep", "soon"},
        {"--bayer", "rgbg"},         {"--sky-fps", "0"},     {"--sky-fps", "1001"},
        {"--sky-fps", "2.5"},        {"--sky-fps", "fast"},  {"--sky-fps"},
        {"--record", "0"},           {"--record", "-3"},     {"--record", "long"},
        {"--movie-folder"},
    };
    for (const auto& args : bad) {
        ProgramOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

// The fixture's clock() is the one the simulated sky reads.
class CaptureChoiceTest : public ToolboxTest {};

TEST_F(CaptureChoiceTest, EachCameraOptionMakesItsSource) {
    ProgramOptions o;
    // Default options, an empty camera name, make a webcam source with an empty device path.
    auto webcam = MakeCaptureSource(o);
    ASSERT_NE(dynamic_cast<V4L2Source*>(webcam.get()), nullptr);
    EXPECT_EQ(dynamic_cast<V4L2Source*>(webcam.get())->DevicePath(), "");

    o.camera = "/dev/video5";
    EXPECT_EQ(MakeCaptureSource(o)->Name(), "/dev/video5");

    // "test" makes the test pattern at the frame size given.
    o.camera = "test";
    o.frameWidth = 320;
    o.frameHeight = 200;
    auto pattern = MakeCaptureSource(o);
    ASSERT_NE(dynamic_cast<TestPatternSource*>(pattern.get()), nullptr);
    EXPECT_EQ(pattern->FrameBounds(), MakeRect(0, 0, 320, 200));

    // "sim" keeps that frame size and the chosen Bayer layout.
    o.camera = "sim";
    o.sky.samples = SampleLayout::kBayerBGGR;
    auto sky = MakeCaptureSource(o);
    ASSERT_NE(dynamic_cast<SimulatedCamera*>(sky.get()), nullptr);
    EXPECT_EQ(sky->FrameBounds(), MakeRect(0, 0, 320, 200));
    EXPECT_EQ(sky->Samples(), SampleLayout::kBayerBGGR);
    // With no frame size, the simulated sky falls back to 640 x 480.
    o.frameWidth = o.frameHeight = 0;
    EXPECT_EQ(MakeSimulatedSkySource(o)->FrameBounds(), MakeRect(0, 0, 640, 480));

    // --sky-drift reaches the sky: without a mount its drift places the field, from
    // the first frame on.
    std::string error;
    ProgramOptions drifting;
    ASSERT_TRUE(Parse({"--camera", "sim", "--sky-drift", "2,-0.5"}, drifting, error)) << error;
    auto source = MakeCaptureSource(drifting);
    auto* camera = dynamic_cast<SimulatedCamera*>(source.get());
    ASSERT_NE(camera, nullptr);
    // Reads no longer move the clock, so the first frame lands at the frame number for 3 s.
    clock().SetStepPerRead(0);
    clock().SetMicros(3'000'000);
    auto frame = MakeFrame(640, 480);
    ASSERT_EQ(camera->Deliver(TargetOf(*frame)), CaptureResult::kFreshFrame);
    const uint64_t first = SimulatedCamera::FrameNumberAt(3'000'000);
    // The drift "2,-0.5" over two seconds gives 2 × 2 = 4 east and 2 × -0.5 = -1 north. At the
    // first frame itself the offset is still 0.
    const uint64_t twoSecondsLater = first + 2 * SimulatedSky::kFramesPerSecond;
    EXPECT_DOUBLE_EQ(camera->PointingAt(twoSecondsLater).east, 4.0);
    EXPECT_DOUBLE_EQ(camera->PointingAt(twoSecondsLater).north, -1.0);
    EXPECT_DOUBLE_EQ(camera->PointingAt(first).east, 0.0);
    EXPECT_EQ(camera->Pointing(), nullptr) << "no telescope outside the program";
}

// --sky-follow-indi gives the sky a reader of that telescope on the --indi server, at
// the scale given; the reader's own connection is asked for (the server need not
// answer for the camera to be made).
TEST_F(CaptureChoiceTest, TheSimulatedSkyFollowsTheIndiTelescopeNamed) {
    std::string error;
    ProgramOptions o;
    // A server that does not answer, on localhost port 1, is enough, since no reply is needed to
    // build the camera.
    ASSERT_TRUE(Parse({"--camera", "sim", "--indi", "localhost:1", "--sky-follow-indi", "Scope", "--sky-scale", "2"}, o,
                      error))
        << error;
    auto source = MakeCaptureSource(o);
    auto* camera = dynamic_cast<SimulatedCamera*>(source.get());
    ASSERT_NE(camera, nullptr);
    auto* pointing = dynamic_cast<IndiPointing*>(camera->Pointing());
    ASSERT_NE(pointing, nullptr);
    EXPECT_EQ(pointing->Device(), "Scope");
    // Nothing has been reported yet, so the reader has no pointing.
    EXPECT_FALSE(pointing->HasPointing());
    // A report handed in as the connection would queue it moves the field at 2" a pixel.
    IndiEvent report;
    report.kind = IndiEvent::Kind::kPropertyUpdated;
    report.device = "Scope";
    report.property = "EQUATORIAL_EOD_COORD";
    report.state = IndiState::kOk;
    report.elements = {IndiElement{.name = "RA", .number = 1.0}, IndiElement{.name = "DEC", .number = 0.0}};
    pointing->HandleEvent(report);
    // 10/3600 of a degree is 10 arcseconds. At --sky-scale 2 that is 5 pixels north, which
    // PointingAt(0).north shows.
    report.elements[1].number = 10.0 / 3600.0;
    pointing->HandleEvent(report);
    EXPECT_DOUBLE_EQ(camera->PointingAt(0).north, 5.0);
    // The sky made for the no-camera dialog gets the same telescope reader.
    EXPECT_NE(dynamic_cast<SimulatedCamera*>(MakeSimulatedSkySource(o).get())->Pointing(), nullptr)
        << "the sky the no-camera dialog offers follows it too";
}

// With the simulated observatory running, the sky's camera hangs on its board: the
// exposure line turns the frames dark.
TEST_F(CaptureChoiceTest, TheSimulatedSkyFollowsTheSimulatedBoard) {
    // The clock stays put between reads, so both sources see the same times.
    clock().SetStepPerRead(0);
    SimulatedObservatory observatory;
    ProgramOptions o;
    o.camera = "sim";
    o.observatory = &observatory;
    auto wired = MakeCaptureSource(o);
    // A second source is made from the same options but without the observatory, so it is left
    // unwired.
    o.observatory = nullptr;
    auto loose = MakeCaptureSource(o);

    // Only the wired source should feel this board command; 100 ms then passes before both
    // deliver.
    observatory.Board().Receive("PC8\r");
    clock().AdvanceMicros(100'000);
    auto a = MakeFrame(640, 480), b = MakeFrame(640, 480);
    ASSERT_EQ(wired->Deliver(TargetOf(*a)), CaptureResult::kFreshFrame);
    ASSERT_EQ(loose->Deliver(TargetOf(*b)), CaptureResult::kFreshFrame);
    // Counts the pixels whose channel 1 is above 40.
    auto brightPixels = [](GWorldWrapper& f) {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) n += ChannelAt(f, x, y, 1) > 40;
        return n;
    };
    // 640 × 480 / 40000 is 7 in integer arithmetic, so at most 7 bright pixels are allowed.
    EXPECT_LE(brightPixels(*a), 640 * 480 / 40000);  // hot pixels only
    EXPECT_GT(brightPixels(*b), 100);
}

}  // namespace
