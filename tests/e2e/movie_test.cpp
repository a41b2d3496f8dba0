// An observing session: the observer chooses a movie folder, records two seconds of
// the simulated sky from the File menu and stops with a key; ffprobe reads the SER
// file with as many frames as the camera delivered meanwhile. A camera faster than the
// loop's passes (a long event pause, a pass held up, 200 frames a second) loses no
// frame: ffprobe and siril count them all, and the file's own times are one frame
// period apart from the first to the last.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "display/FrameWindowsGroup.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ObservingFixture.h"
#include "tests/support/SerFile.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int16_t kFileMenu = 129;
constexpr int16_t kMovieFolderItem = 3;
constexpr int16_t kRecordMovieItem = 5;

class MovieSession : public ObservingTest {
protected:
    // The movie folder chosen and a recording started from the File menu.
    WebcamInterface& StartRecording(const TempFolder& folder) {
        ChooseMenuItem(kFileMenu, kMovieFolderItem, folder.path());
        ChooseMenuItem(kFileMenu, kRecordMovieItem);
        WebcamInterface& webcam = *app().GetWebcamInterface();
        EXPECT_TRUE(webcam.GetRecordingMovie());
        recordingStart_ = clock().PeekMicros();
        return webcam;
    }

    // A key stops the recording; the frame numbers the camera made from the start up
    // to the last pass of the recording are what the movie must hold.
    void StopRecording(WebcamInterface& webcam, int framesPerSecond) {
        const uint64_t lastPass = clock().PeekMicros();
        PressKey(' ');
        ASSERT_FALSE(webcam.GetRecordingMovie());
        const uint64_t first = SimulatedCamera::FrameNumberAt(recordingStart_, framesPerSecond) + 1;
        const uint64_t last = SimulatedCamera::FrameNumberAt(lastPass, framesPerSecond);
        madeFrames_ = static_cast<int>(last - first + 1);
    }

    // Every frame made counts once: the header, ffprobe and siril count them, and the
    // times of the trailer step by one frame period (whole microseconds of the
    // clock, in 100 ns units) from each frame to the next.
    void ExpectEveryFrameOnce(const std::string& path, int framesPerSecond) {
        const SerFile movie = SerFile::Read(path);
        ASSERT_TRUE(movie.read);
        EXPECT_NEAR(static_cast<int>(movie.frameCount), madeFrames_, 1);
        ASSERT_EQ(movie.times.size(), movie.frameCount);
        const uint64_t shortest = 10 * (1000000 / framesPerSecond);
        const uint64_t longest = 10 * ((1000000 + framesPerSecond - 1) / framesPerSecond);
        int wrongSteps = 0;
        for (size_t i = 1; i < movie.times.size(); ++i) {
            const uint64_t step = movie.times[i] - movie.times[i - 1];
            if (movie.times[i] <= movie.times[i - 1] || step < shortest || step > longest) {
                if (++wrongSteps < 5) ADD_FAILURE() << "frame " << i << " comes " << step << " after the one before";
            }
        }
        EXPECT_EQ(wrongSteps, 0);
        const std::string count = std::to_string(movie.frameCount);
        if (ProgramOnPath("ffprobe")) {
            ChildResult probe = RunChild({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                          "stream=nb_read_frames", "-of", "default=nw=1", path},
                                         std::chrono::seconds(60));
            EXPECT_EQ(probe.status, 0) << probe.output;
            EXPECT_NE(probe.output.find("nb_read_frames=" + count + "\n"), std::string::npos) << probe.output;
        }
        if (ProgramOnPath("siril-cli")) {
            const std::string folder = path.substr(0, path.rfind('/'));
            const std::string name = path.substr(path.rfind('/') + 1);
            std::ofstream(folder + "/load.ssf") << "requires 1.0.0\nload " << name << "\n";
            TempFolder home("scopecam-siril-home");
            ChildResult siril = RunChild({"env", "HOME=" + home.path(), "siril-cli", "-d", folder, "-s",
                                          folder + "/load.ssf"},
                                         std::chrono::seconds(120));
            EXPECT_NE(siril.output.find("frame count: " + count), std::string::npos) << siril.output;
            EXPECT_NE(siril.output.find("Timestamps in the SER file are correctly ordered"), std::string::npos)
                << siril.output;
        }
    }

    uint64_t recordingStart_ = 0;
    int madeFrames_ = 0;
};

TEST_F(MovieSession, TwoSecondsOfRecordingMakeAMovieOfEveryFrameDelivered) {
    TempFolder folder("scopecam-movie");
    Start(SkyOptions());
    RunFor(0.5);

    // The folder chooser takes the folder's path typed into its path field.
    ChooseMenuItem(kFileMenu, kMovieFolderItem, folder.path());
    ASSERT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kRecordMovieItem));

    ChooseMenuItem(kFileMenu, kRecordMovieItem);
    WebcamInterface& webcam = *app().GetWebcamInterface();
    ASSERT_TRUE(webcam.GetRecordingMovie());
    // The camera delivers a frame whenever its frame number moves on; the recording
    // takes each one.
    uint64_t lastFrame = SimulatedCamera::FrameNumberAt(clock().PeekMicros());
    int delivered = 0;
    RunFor(2.0, 1, [&] {
        const uint64_t frame = SimulatedCamera::FrameNumberAt(clock().PeekMicros());
        if (frame != lastFrame && webcam.GetRecordingMovie()) ++delivered;
        lastFrame = frame;
    });
    PressKey(' ');
    ASSERT_FALSE(webcam.GetRecordingMovie());
    EXPECT_FALSE(app().GetSerialInterface()->GetExposureOn()) << "the key only stopped the recording";
    EXPECT_NEAR(delivered, 2 * SimulatedSky::kFramesPerSecond, 1);
    EXPECT_EQ(webcam.GetMovieFrames(), delivered);

    const std::vector<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "Untitled-000.ser");
    if (!ProgramOnPath("ffprobe")) GTEST_SKIP() << "ffprobe is not installed (scripts/setup installs it)";
    ChildResult probe = RunChild({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                  "stream=nb_read_frames,width,height", "-of", "default=nw=1", folder / names[0]});
    ASSERT_EQ(probe.status, 0) << probe.output;
    EXPECT_NE(probe.output.find("nb_read_frames=" + std::to_string(delivered) + "\n"), std::string::npos)
        << probe.output;
    EXPECT_NE(probe.output.find("width=640\n"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("height=480\n"), std::string::npos) << probe.output;
}

// The longest event pause: a pass every 12 ticks, while the camera makes a frame every
// 2 ticks. The recording takes the frames queued since the last pass, each at its
// own time.
TEST_F(MovieSession, WithTheLongestEventPauseEveryCameraFrameIsRecorded) {
    TempFolder folder("scopecam-movie");
    Start(SkyOptions());
    for (int i = 0; i < 12; ++i) PressKey(']');
    ASSERT_EQ(app().GetEventPause(), 12);
    RunFor(0.5);
    WebcamInterface& webcam = StartRecording(folder);
    // The loop's own waits now pass on the clock, up to 12 ticks each.
    host().SetAdvanceClockWhenIdle(true);
    const uint64_t end = clock().PeekMicros() + 2'000'000;
    int passes = 0;
    while (clock().PeekMicros() < end) {
        Pass();
        ++passes;
    }
    host().SetAdvanceClockWhenIdle(false);
    StopRecording(webcam, SimulatedSky::kFramesPerSecond);
    EXPECT_NEAR(madeFrames_, 2 * SimulatedSky::kFramesPerSecond, 1);
    // The loop's wait ends at each camera frame, so the pause no longer thins the
    // passes out; none are wasted either.
    EXPECT_LE(passes, madeFrames_ + 2) << "about one pass a camera frame";
    EXPECT_EQ(webcam.GetMovieDroppedFrames(), 0);
    EXPECT_EQ(webcam.GetMovieFrames(), SerFile::Read(folder / "Untitled-000.ser").frameCount);
    ExpectEveryFrameOnce(folder / "Untitled-000.ser", SimulatedSky::kFramesPerSecond);
}

// One pass held up for 200 ms (the clock jumps 12 ticks in it) between passes every
// tick: the frames of those 200 ms are all in the movie.
TEST_F(MovieSession, APassHeldUpLosesNoFrame) {
    TempFolder folder("scopecam-movie");
    Start(SkyOptions());
    RunFor(0.5);
    WebcamInterface& webcam = StartRecording(folder);
    RunFor(1.0);
    const int32_t before = webcam.GetMovieFrames();
    clock().AdvanceTicks(12);
    Pass();
    EXPECT_GE(webcam.GetMovieFrames() - before, 5) << "the held-up pass takes the frames of its 200 ms";
    RunFor(1.0);
    StopRecording(webcam, SimulatedSky::kFramesPerSecond);
    EXPECT_EQ(webcam.GetMovieDroppedFrames(), 0);
    Str255 title;
    GetWTitle(app().GetFrameWindowsGroup()->GetRawFrameWindow(), title);
    EXPECT_EQ(PascalToString(title), WebcamInterface::kRawFrameTitle);
    ExpectEveryFrameOnce(folder / "Untitled-000.ser", SimulatedSky::kFramesPerSecond);
}

// A fast planetary camera: 200 frames a second of 640 x 480 raw samples, recorded for
// two seconds of the clock with a pass every tick (three or four frames a pass).
TEST_F(MovieSession, AllFramesOfA200FpsCameraAreRecorded) {
    constexpr int kRate = 200;
    TempFolder folder("scopecam-movie");
    ProgramOptions options = SkyOptions();
    options.sky.framesPerSecond = kRate;
    options.sky.samples = SampleLayout::kBayerRGGB;
    Start(options);
    RunFor(0.2);
    WebcamInterface& webcam = StartRecording(folder);
    RunFor(2.0);
    StopRecording(webcam, kRate);
    // Two seconds and the last pass's tick at most.
    EXPECT_GE(madeFrames_, 2 * kRate);
    EXPECT_LE(madeFrames_, 2 * kRate + kRate / 60 + 1);
    EXPECT_EQ(webcam.GetMovieDroppedFrames(), 0);
    const SerFile movie = SerFile::Read(folder / "Untitled-000.ser");
    EXPECT_EQ(movie.width, 640u);
    EXPECT_EQ(movie.height, 480u);
    EXPECT_EQ(movie.colourId, 8u) << "RGGB";
    ExpectEveryFrameOnce(folder / "Untitled-000.ser", kRate);
}

}  // namespace
