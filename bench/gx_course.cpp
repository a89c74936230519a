// A captured course frame played back through the software graphics processor: the hole that
// bench/gx_course_capture.sh builds (rolling ground of 1,024 patches, 600 upright cards, backdrop
// panoramas) drawn from the tee by the game's terrain renderer and recorded with KORVO_GX_CAPTURE. The
// build makes the capture (cmake/gx_course.cmake); another can be given with KORVO_GX_COURSE=FILE.
// Each run plays the frame with 1 raster thread, 2, and the default (the host's hardware threads, at
// most 8). The time is the frame's commands until the frame is drawn (decompressing the capture and
// restoring the processor's state are left out); after the table the program prints it against the
// 20 ms of a 50 Hz field, with the goals of the synthetic frame (bench/gx_render.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/gx/GXHost.h"

#ifndef KORVO_GX_COURSE_CAPTURE
#define KORVO_GX_COURSE_CAPTURE ""
#endif

namespace {

constexpr double kField = 0.020;  // seconds of a 50 Hz field

std::vector<uint8_t> gCapture;
std::string gPath;

unsigned MaxThreads() {
    return std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

void Threads(benchmark::internal::Benchmark* b) {
    for (int t : {1, 2, int(MaxThreads())}) b->Arg(t);
}

void BM_CourseFrame(benchmark::State& state) {
    GXHost_SetThreads(unsigned(state.range(0)));
    GXReplayResult r;
    std::string error;
    double caller = 0;
    for (auto _ : state) {
        if (!GXHost_Replay(gCapture, &r, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(r.drawSeconds);
        caller += r.callerCpuSeconds;
    }
    state.counters["threads"] = double(GXHost_Threads());
    state.counters["caller_ms"] =
        benchmark::Counter(caller * 1e3 / double(std::max<int64_t>(1, state.iterations())));
    GXHost_SetThreads(0);
}
BENCHMARK(BM_CourseFrame)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* env = std::getenv("KORVO_GX_COURSE");
    gPath = env && *env ? env : KORVO_GX_COURSE_CAPTURE;
    std::ifstream in(gPath, std::ios::binary);
    if (gPath.empty() || !in) {
        std::fprintf(stderr, "bench_gx_course: no capture at \"%s\" (bench/gx_course_capture.sh makes one)\n",
                     gPath.c_str());
        return 1;
    }
    gCapture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    RatioReporter reporter("caller_ms");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ncaptured course frame %s (%zu bytes):\n", gPath.c_str(), gCapture.size());
    for (unsigned t : {MaxThreads(), 2u, 1u}) {
        auto it = reporter.realTimes.find("BM_CourseFrame/" + std::to_string(t) + "/manual_time");
        if (it == reporter.realTimes.end()) continue;
        std::printf("  %u thread%s: %6.2f ms = %.3f of a field", t, t == 1 ? "" : "s", it->second * 1e3,
                    it->second / kField);
        if (t == MaxThreads() && t > 2) std::printf(" (goal: at most 0.40)");
        if (t == 2) std::printf(" (goal: at most 1.00)");
        std::printf("\n");
    }
    // With more than one raster thread the calling thread rasterises nothing: its processor time is the
    // front end (command decoding, recording the primitives and the state they are drawn with).
    const double front = reporter.rate("BM_CourseFrame/" + std::to_string(MaxThreads()) + "/manual_time");
    if (MaxThreads() > 1 && front > 0)
        std::printf(
            "  front end, %u threads: %6.2f ms of the calling thread = %.3f of a field (goal: at most 0.1)\n",
            MaxThreads(), front, front * 1e-3 / kField);
    benchmark::Shutdown();
    return 0;
}
