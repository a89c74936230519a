// Secondary motion: the sixteen chains of four golfers (the writers' golfer with every chain's bones), one
// simulation step each per frame in the order the character update runs them. Reports chains a second and
// its ratio to what four golfers at 60 frames a second need.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/DynChain.h"
#include "anim/Skeleton.h"
#include "bench/RatioReporter.h"
#include "character/Character.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/os/OS.h"
#include "shot/Wind.h"
#include "tools/writers/AnimWriter.h"

namespace {

constexpr int kGolfers = 4;

struct Golfers {
    TSkeleton* skels[kGolfers] = {};
    int chains = 0;
    Golfers() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        DynChain_InitModule();
        gg.mode = 6;
        gg.framesPerSec = 60.0f;
        physicsWindSpeed = 12.0f;
        physicsWindDirection = 3;
        const auto img = anim::WriteSkeleton(anim::GolferSkeletonWithChains());
        for (TSkeleton*& s : skels) {
            s = SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), 0, nullptr, 0, 1);
            for (float& f : s->chainSettings) f = 1.0f;
            s->bones[1].localRot[1] = 0.2f;
            s->bones[1].localRot[3] = 0.98f;
            uint32_t all[kMaskWords];
            std::memset(all, 0xFF, sizeof all);
            SKEL_TransformBones(s, all, nullptr, 0);
            for (TDynamicChainS* c : s->chains) chains += c != nullptr;
        }
    }
    void Frame() {
        for (TSkeleton* s : skels) {
            for (int k = 0; k < 4; ++k) DynChain_Simulate(s, &s->chains[k], 1, 1.0f / 60.0f);
            DynChain_Simulate(s, &s->chains[4], 6, 1.0f / 60.0f);
            DynChain_Simulate(s, &s->chains[10], 6, 1.0f / 60.0f);
        }
    }
};

Golfers& TheGolfers() {
    static Golfers g;
    return g;
}

void BM_ChainsFrame(benchmark::State& state) {
    Golfers& g = TheGolfers();
    for (auto _ : state) g.Frame();
    state.counters["chains_per_second"] = benchmark::Counter(double(state.iterations()) * g.chains, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainsFrame);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("chains_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rate = reporter.rate("BM_ChainsFrame");
    const double need = 60.0 * TheGolfers().chains;
    if (rate > 0.0)
        std::printf("chains a second %.0f; %d chains at 60 frames a second need %.0f: ratio %.1f\n", rate,
                    TheGolfers().chains, need, rate / need);
    benchmark::Shutdown();
    return 0;
}
