// The simulated sky's frame rendering: a 640 x 480 video frame in colour and as a raw
// Bayer mosaic, out of focus (wide star images), a long exposure (every star drawn, with
// amplifier glow), and a 1920 x 1080 video frame for scale. The budget is 2 ms for a
// 640 x 480 frame (a 200 frames a second sky needs less than 5 ms a frame).
//
// Then a fast camera recorded: a pass of the loop held up for 200 ms takes the 40
// frames a 200 frames a second sky made meanwhile (640 x 480 raw samples), each
// rendered at its own time and written to a SER file: the time is per pass, the items
// a second are frames a second (at least 200 to keep up with the camera).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Toolbox.h"
#include "platform/capture/SerWriter.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "sim/SimulatedCamera.h"
#include "sim/SimulatedSky.h"

namespace {

struct Case {
    int width = 640;
    int height = 480;
    SampleLayout samples = SampleLayout::kColour;
    double focusError = 0.0;
    FrameExposure exposure;
};

void RenderSky(benchmark::State& state, Case c) {
    SkySettings settings;
    settings.width = c.width;
    settings.height = c.height;
    settings.samples = c.samples;
    settings.focusError = c.focusError;
    SimulatedSky sky(settings);
    // Rows padded beyond the frame, as the program's buffers are.
    const int rowBytes = 4 * c.width + 64;
    std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * c.height);
    FrameTarget target{pixels.data(), rowBytes, c.width, c.height};
    uint64_t frame = 0;
    MountPosition pointing;
    for (auto _ : state) {
        // The mount drifts a little from frame to frame, as it does in a run.
        pointing.east += 0.01;
        sky.Render(target, frame++, pointing, c.exposure);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

Case Video(int width, int height, SampleLayout samples = SampleLayout::kColour, double focusError = 0.0) {
    Case c;
    c.width = width;
    c.height = height;
    c.samples = samples;
    c.focusError = focusError;
    return c;
}

Case LongExposure() {
    Case c;
    c.exposure.light = 30.0 * 10;  // ten seconds
    c.exposure.darkSeconds = 10.0;
    c.exposure.ampGlowSeconds = 0.25;
    return c;
}

BENCHMARK_CAPTURE(RenderSky, video640x480Colour, Video(640, 480))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderSky, video640x480Bayer, Video(640, 480, SampleLayout::kBayerRGGB))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderSky, video640x480Defocused, Video(640, 480, SampleLayout::kColour, 6.0))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderSky, longExposure640x480, LongExposure())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderSky, video1920x1080Colour, Video(1920, 1080))->Unit(benchmark::kMillisecond);

void RecordFastSky(benchmark::State& state) {
    constexpr int kRate = 200;
    constexpr uint64_t kPassMicros = 200000;
    constexpr int kPassesPerMovie = 10;
    std::string folder = (std::filesystem::temp_directory_path() / "scopecam-sky-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto clock = std::make_unique<VirtualClock>(1'000'000, 0);
    VirtualClock* virtualClock = clock.get();
    InitToolbox(std::make_unique<HeadlessHost>(), std::move(clock));
    SkySettings settings;
    settings.framesPerSecond = kRate;
    settings.samples = SampleLayout::kBayerRGGB;
    SimulatedCamera camera(settings, nullptr, nullptr);
    const int rowBytes = 4 * settings.width + 64;
    std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * settings.height);
    const FrameTarget target{pixels.data(), rowBytes, settings.width, settings.height};
    SerWriter writer;
    int movie = 0, passes = 0;
    int64_t frames = 0;
    camera.DeliverEach(target, [](uint64_t) { return true; });
    for (auto _ : state) {
        if (!writer.IsOpen()) {
            state.PauseTiming();
            const std::string path = folder + "/movie-" + std::to_string(movie++) + ".ser";
            if (!writer.Create(path, settings.width, settings.height, settings.samples, {}, SerTimeNow()).Ok()) {
                state.SkipWithError("could not create the movie");
                break;
            }
            state.ResumeTiming();
        }
        virtualClock->AdvanceMicros(kPassMicros);
        CaptureBatch batch = camera.DeliverEach(target, [&](uint64_t at) {
            return writer.WriteFrame(target, SerTimeFromUnixMicros(static_cast<int64_t>(at))).Ok();
        });
        frames += batch.taken;
        if (++passes % kPassesPerMovie == 0) {
            state.PauseTiming();
            const std::string path = writer.Path();
            writer.Finish();
            unlink(path.c_str());
            state.ResumeTiming();
        }
    }
    if (writer.IsOpen()) {
        const std::string path = writer.Path();
        writer.Finish();
        unlink(path.c_str());
    }
    ShutdownToolbox();
    std::filesystem::remove_all(folder);
    // Items are frames: frames a second the recording keeps up with.
    state.SetItemsProcessed(frames);
}

BENCHMARK(RecordFastSky)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
