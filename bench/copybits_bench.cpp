// CopyBits of a 640 x 480 frame into ports of the sizes the program shows it at, of a
// 1920 x 1080 frame into the level-adjusted window as a 2560 x 1440 screen shows it
// (three quarters), and a plain memcpy of the same bytes for comparison.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image/GWorldWrapper.h"
#include "platform/Toolbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Writes bytes 1 to 3 of each 4-byte pixel and leaves byte 0 as allocated; values wrap at 256, so
// x = 300 stores 44. Rows advance by RowBytes, which may exceed 4 * width.
void FillFrame(GWorldPtr world, int width, int height) {
    PixMap& pm = world->pixMap;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pm.baseAddr + y * pm.RowBytes();
        for (int x = 0; x < width; ++x) {
            row[4 * x + 1] = static_cast<uint8_t>(x);
            row[4 * x + 2] = static_cast<uint8_t>(y);
            row[4 * x + 3] = static_cast<uint8_t>(x ^ y);
        }
    }
}

// Each benchmark starts its own toolbox with a headless host and virtual clock; the inner scope
// destroys both GWorlds before ShutdownToolbox runs.
void CopyFrameInto(benchmark::State& state, int dstWidth, int dstHeight, bool negative, int srcWidth = kWidth,
                   int srcHeight = kHeight) {
    InitToolbox(std::make_unique<HeadlessHost>(), std::make_unique<VirtualClock>());
    {
        GWorldWrapper src(32, MakeRect(0, 0, srcWidth, srcHeight), -1);
        GWorldWrapper dst(32, MakeRect(0, 0, dstWidth, dstHeight), -1);
        FillFrame(src.GetGWorldPtr(), srcWidth, srcHeight);
        // Making dst the current GWorld is what the ForeColor and BackColor calls below act on;
        // the negative case sets a white foreground and a black background.
        SetGWorld(dst.GetGWorldPtr(), nullptr);
        if (negative) {
            ForeColor(whiteColor);
            BackColor(blackColor);
        }
        const Rect from = MakeRect(0, 0, srcWidth, srcHeight);
        const Rect to = MakeRect(0, 0, dstWidth, dstHeight);
        // Both rectangles span their whole frames, so unequal sizes make CopyBits scale, e.g. 640
        // x 480 into 160 x 120 is a quarter on each axis.
        for (auto _ : state) {
            CopyBits(&src.GetGWorldPtr()->pixMap, &dst.GetGWorldPtr()->pixMap, &from, &to, ditherCopy, nullptr);
            benchmark::DoNotOptimize(dst.GetGWorldPtr()->pixMap.baseAddr);
            benchmark::ClobberMemory();
        }
        // Counts destination bytes only: 1440 x 810 x 4 = 4,665,600 bytes an iteration, whatever
        // the source size.
        state.SetBytesProcessed(int64_t(state.iterations()) * dstWidth * dstHeight * 4);
        SetGWorld(nullptr, nullptr);
    }
    ShutdownToolbox();
}

void BM_CopyBits640x480To640x480(benchmark::State& state) { CopyFrameInto(state, 640, 480, false); }
void BM_CopyBits640x480To160x120(benchmark::State& state) { CopyFrameInto(state, 160, 120, false); }
void BM_CopyBits640x480To1280x960(benchmark::State& state) { CopyFrameInto(state, 1280, 960, false); }
void BM_CopyBits640x480To640x480Negative(benchmark::State& state) { CopyFrameInto(state, 640, 480, true); }
void BM_CopyBits1920x1080To1440x810(benchmark::State& state) { CopyFrameInto(state, 1440, 810, false, 1920, 1080); }

// Copies the same 1,228,800 bytes as a 640 x 480 frame, a baseline for the same-size CopyBits
// case.
void BM_Memcpy640x480(benchmark::State& state) {
    const size_t bytes = size_t(kWidth) * kHeight * 4;
    std::vector<uint8_t> src(bytes, 0x5A), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

BENCHMARK(BM_Memcpy640x480);
BENCHMARK(BM_CopyBits640x480To640x480);
BENCHMARK(BM_CopyBits640x480To160x120);
BENCHMARK(BM_CopyBits640x480To1280x960);
BENCHMARK(BM_CopyBits640x480To640x480Negative);
BENCHMARK(BM_CopyBits1920x1080To1440x810);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
