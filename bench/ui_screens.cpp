// The screen framework's share of a frame: 80 screens of 30 variables each registered with the
// subscriber manager, 20 of them running a sequence step every pass, and 200 movie reads routed by
// signature to a screen's variable; one iteration is one such frame (the callback pass and the reads).
// The reference does the same 200 reads through one hash map from the full name to the storage.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/os/OS.h"
#include "ui/ZifScreenSubscriber.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZIF.h"

namespace {

constexpr int kScreens = 80;
constexpr int kRows = 30;
constexpr int kRunning = 20;
constexpr int kReads = 200;

// Names and storage bound to rows lie below 4 GiB: statics of the executable.
char gRowNames[kRows][8];
int32_t gStorage[kScreens][kRows];

class BenchScreen : public ZifScreenSubscriber {
public:
    explicit BenchScreen(int i) {
        char sig[5];
        std::snprintf(sig, sizeof sig, "s%03d", i);
        mSig = ZifSignature(sig[0], sig[1], sig[2], sig[3]);
    }
    uint32_t GetSignature() override { return mSig; }
    uint32_t mSig;
};

TZifSequenceStatus KeepRunning(IZifSubscriberBase* handle, bool, void*) {
    ++ZifScreenSubscriber::ScreenOf(handle)->mSequence.stall;
    return kZifSequenceNotFinished;
}

struct Frame {
    std::vector<std::unique_ptr<BenchScreen>> screens;
    std::vector<std::string> names;  // the routed names of the reads
    std::unordered_map<std::string, int32_t*> map;

    Frame() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        gg.mode = 3;
        ZIF_vInitModule();
        for (int r = 0; r < kRows; ++r) std::snprintf(gRowNames[r], sizeof gRowNames[r], "v%02d", r);
        for (int i = 0; i < kScreens; ++i) {
            auto s = std::make_unique<BenchScreen>(i);
            for (int r = 0; r < kRows; ++r) s->AddVariable(gRowNames[r], &gStorage[i][r]);
            s->Init();
            if (i < kRunning) s->mSequence.AddToSequence(s->Handle(), &KeepRunning, nullptr);
            screens.push_back(std::move(s));
        }
        // Reads spread over the screens and rows, a few screens read often (as a frame's screens do).
        for (int k = 0; k < kReads; ++k) {
            const int screen = (k % 4 == 0) ? (k * 7) % kScreens : k % 5;
            char name[16];
            std::snprintf(name, sizeof name, "s%03d_v%02d", screen, (k * 11) % kRows);
            names.emplace_back(name);
            map[name] = &gStorage[screen][(k * 11) % kRows];
        }
    }
};

Frame& Get() {
    static Frame f;
    return f;
}

void BM_ScreenFrame(benchmark::State& state) {
    Frame& f = Get();
    int64_t sum = 0;
    for (auto _ : state) {
        ZifThreadManager::UpdateThread(ZifThreadManager::GetManager());
        for (const std::string& n : f.names) {
            ZifExternValue v;
            if (zifGetExternVariable(n.c_str(), &v) != 0) sum += v.i;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["frame_seconds"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_HashMapReads(benchmark::State& state) {
    Frame& f = Get();
    int64_t sum = 0;
    for (auto _ : state) {
        for (const std::string& n : f.names) {
            auto it = f.map.find(n);
            if (it != f.map.end()) sum += *it->second;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["frame_seconds"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HashMapReads)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("frame_seconds");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.rate("BM_ScreenFrame");
    const double map = reporter.rate("BM_HashMapReads");
    if (frame > 0)
        std::printf("%d screens x %d rows, %d sequences, %d reads: %.3f ms, %.2f%% of the 20 ms frame\n", kScreens,
                    kRows, kRunning, kReads, frame * 1e3, 100.0 * frame / 0.020);
    if (frame > 0 && map > 0) std::printf("ratio to the hash-map reads: %.2f\n", frame / map);
    benchmark::Shutdown();
    return 0;
}
