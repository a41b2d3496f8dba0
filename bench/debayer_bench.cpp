// De-Bayering at the camera's 640 x 480 and at 1920 x 1080: each method on the pixel
// memory (the fastest path, the plain path it replaces, and each vector path alone), each method on a whole frame
// as the pipeline calls it (scratch cleared, passes, copy back), and memcpy of the
// same frame and writing it (in place or streamed) for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/GWorldWrapper.h"
#include "platform/Toolbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "processing/DebayerSites.h"
#include "processing/Debayerize.h"

namespace {

class Toolbox {
public:
    Toolbox() { InitToolbox(std::make_unique<HeadlessHost>(), std::make_unique<VirtualClock>()); }
    ~Toolbox() { ShutdownToolbox(); }
};

uint8_t* Pixels(GWorldWrapper& frame) { return reinterpret_cast<uint8_t*>(GetPixBaseAddr(frame.GetSrcPixMap())); }

// A raw mosaic: a smooth picture with sensor noise, one sample a pixel in every byte.
std::unique_ptr<GWorldWrapper> MakeRawFrame(int width, int height) {
    auto frame = std::make_unique<GWorldWrapper>(32, MakeRect(0, 0, width, height), -1);
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = Pixels(*frame) + static_cast<ptrdiff_t>(y) * frame->GetSrcRowBytes();
        for (int x = 0; x < width; ++x) {
            const double v = 120 + 60 * std::sin(0.05 * x + 0.02 * y) + 40 * std::cos(0.3 * y) + noise(random);
            const uint8_t s = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            row[4 * x + 1] = row[4 * x + 2] = row[4 * x + 3] = s;
        }
    }
    return frame;
}

void SetPixelCounters(benchmark::State& state, int width, int height) {
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(width) * height, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

void BM_MemcpyFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    Toolbox toolbox;
    auto src = MakeRawFrame(width, height);
    auto dst = std::make_unique<GWorldWrapper>(32, src->GetDim(), -1);
    const size_t bytes = size_t(src->GetSrcRowBytes()) * height;
    for (auto _ : state) {
        std::memcpy(Pixels(*dst), Pixels(*src), bytes);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, width, height);
}

// Writing a whole frame, the least a method's stores can cost: ordinary stores
// (stream:0), which leave the frame in the caches for the next step, or streaming
// stores (stream:1), which go past them to the memory. Streaming stores only pay when
// the frame cannot stay in the caches; a frame that can is written far faster in place.
void BM_WriteFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool stream = state.range(2) != 0;
    Toolbox toolbox;
    auto dst = MakeRawFrame(width, height);
    uint8_t* pixels = Pixels(*dst);
    const size_t blocks = size_t(dst->GetSrcRowBytes()) * height / 16;
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi8(0x5A);
    for (auto _ : state) {
        auto* block = reinterpret_cast<__m128i*>(pixels);  // frame rows are 16-byte aligned
        if (stream) {
            for (size_t i = 0; i < blocks; ++i) _mm_stream_si128(block + i, value);
            _mm_sfence();
        } else {
            for (size_t i = 0; i < blocks; ++i) _mm_store_si128(block + i, value);
        }
        benchmark::ClobberMemory();
    }
#else
    state.SkipWithError("no 16-byte stores on this processor");
    (void)pixels, (void)blocks, (void)stream;
#endif
    SetPixelCounters(state, width, height);
}

void RunDebayerize(benchmark::State& state, PixelPath path) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto algorithm = static_cast<DebayerAlg>(state.range(2));
    if (!PixelPathAvailable(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    Toolbox toolbox;
    auto src = MakeRawFrame(width, height);
    auto dst = std::make_unique<GWorldWrapper>(32, src->GetDim(), -1);
    const int rowBytes = src->GetSrcRowBytes();
    for (auto _ : state) {
        Debayerize(Pixels(*src), Pixels(*dst), width, height, rowBytes, rowBytes - 4 * width, kRGGB, algorithm, path);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, width, height);
}

// The methods on pixel memory: what the passes cost, on the plain path (vector:0) or
// on the fastest path this processor has (vector:1), the one the program uses.
void BM_Debayerize(benchmark::State& state) {
    RunDebayerize(state, state.range(3) ? BestPixelPath() : PixelPath::kPlain);
}

// Each vector path on its own (path: 1 SSE2, 2 AVX2, 3 AVX-512).
void BM_DebayerizePath(benchmark::State& state) { RunDebayerize(state, static_cast<PixelPath>(state.range(3))); }

// As the pipeline calls it: scratch cleared, passes, result copied over the frame.
void BM_DebayerizeImageFromGreenChannel(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto algorithm = static_cast<DebayerAlg>(state.range(2));
    Toolbox toolbox;
    auto frame = MakeRawFrame(width, height);
    for (auto _ : state) {
        DebayerizeImageFromGreenChannel(*frame, kRGGB, algorithm);
        benchmark::ClobberMemory();
    }
    SetPixelCounters(state, width, height);
}

void FrameSizes(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{640, 480}, std::pair{1920, 1080}}) b->Args({size.first, size.second});
}

void FrameSizesAndStores(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        for (int stream : {0, 1}) b->Args({size.first, size.second, stream});
    }
    b->ArgNames({"w", "h", "stream"});
}

void MethodsAndPaths(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        for (int algorithm : {kNearestNeighbor, kBilinear, kLaplacianSecondOrder}) {
            for (int vector : {1, 0}) b->Args({size.first, size.second, algorithm, vector});
        }
    }
    b->ArgNames({"w", "h", "alg", "vector"});
}

void MethodsAndVectorPaths(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        for (int algorithm : {kBilinear, kLaplacianSecondOrder}) {
            for (PixelPath path : {PixelPath::kVector, PixelPath::kAvx2, PixelPath::kAvx512}) {
                b->Args({size.first, size.second, algorithm, static_cast<int>(path)});
            }
        }
    }
    b->ArgNames({"w", "h", "alg", "path"});
}

void Methods(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        for (int algorithm : {kNearestNeighbor, kBilinear, kLaplacianSecondOrder}) {
            b->Args({size.first, size.second, algorithm});
        }
    }
    b->ArgNames({"w", "h", "alg"});
}

BENCHMARK(BM_MemcpyFrame)->Apply(FrameSizes)->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteFrame)->Apply(FrameSizesAndStores)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Debayerize)->Apply(MethodsAndPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DebayerizePath)->Apply(MethodsAndVectorPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DebayerizeImageFromGreenChannel)->Apply(Methods)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
