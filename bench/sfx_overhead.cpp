// The effect framework's overhead: one update pass and one drawing pass over 200 running sequences of
// four channels each, against calling the types' own simulate and render operations on the same 800
// instances directly. The ratio is what the sequencer, its time line, placement and visibility tests add
// on top of the effects themselves. Two of the channels are Template effects (whose drawing formats a
// text line) and two are Motion effects with no amplitude (cheap, and never drawn).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "core/GolfAllocator.h"
#include "core/Heap.h"
#include "platform/base/Diag.h"
#include "tests/support/SfxFixture.h"
#include "tools/writers/SfxWriter.h"

#include "bench/RatioReporter.h"

namespace {

constexpr int kSequences = 200;
constexpr int kChannels = 4;

struct Scene {
    sfx_fixture::Module* fx = nullptr;
    std::vector<TSFXEventS*> events;
    int made = 0;
};

// The module with an effect heap large enough for every sequence and instance, and the sequences
// created in front of the camera and run once so every channel has started.
Scene& Open() {
    static Scene scene = [] {
        Scene s;
        s.fx = new sfx_fixture::Module();
        // Started again outside a round, where the module keeps the packet count it is given.
        SX_vCloseModule();
        gg.mode = 0;
        gsiMaxNumParticlePackets = 600;
        SX_vInitModule();
        // The in-game heap's 1,000 blocks hold 200 sequences but not their 800 instances as well.
        HE_vDeleteHeap(gpHeap);
        gpHeap = HE_spCreateHeap(Allocator::permAlloc, 600u * 1024u, AddrOf(gpHeapMem), 4000);
        sfxwriter::Definition d;
        d.name = "Overhead";
        d.radius = 5.0f;  // 30 yards ahead: a projected size of 1/6, fully detailed
        for (int c = 0; c < kChannels; ++c) {
            sfxwriter::Channel ch;
            ch.type = c % 2 ? 12 : 1;
            ch.start = 0.0f;
            ch.params = c % 2 ? sfxwriter::MotionParams({}) : sfxwriter::TemplateParams("overhead", 1.0e9f);
            d.channels.push_back(ch);
        }
        s.fx->Load(d);
        s.fx->PostLoad();
        for (int i = 0; i < kSequences; ++i) {
            const float p[4] = {float(i % 20) - 10.0f, float(i / 20) - 5.0f, 30.0f, 1.0f};
            TUnion128 name = sfx_fixture::Module::Name("Overhead");
            if (SFXHub_CreateSFX_FromID(&name, SFX_NO_OWNER, p, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr))
                ++s.made;
        }
        if (!s.made)
            std::fprintf(stderr, "no sequence made: heap %p, %d definitions, largest free %u\n", static_cast<void*>(gpHeap),
                         int(gsSFXMgr.iCount), unsigned(SFX_HeapLargestFree()));
        gg.frameTime = 0.02f;
        SX_vSimulate();
        for (TSFXSequencer* q = gspFirstSequencer; q; q = q->spNext.get())
            for (int e = 0; e < q->sNumEvents; ++e)
                if (q->Events[e].spEffect) s.events.push_back(&q->Events[e]);
        return s;
    }();
    return scene;
}

void BM_FrameworkPasses(benchmark::State& state) {
    Scene& s = Open();
    gg.frameTime = 0.02f;
    for (auto _ : state) {
        SX_vSimulate();
        SX_vDisplay();
    }
    state.counters["instances_per_second"] =
        benchmark::Counter(double(s.events.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrameworkPasses)->Unit(benchmark::kMicrosecond);

void BM_TypeOperations(benchmark::State& state) {
    Scene& s = Open();
    for (auto _ : state) {
        for (TSFXEventS* e : s.events) gsSFXEffectList[e->iType].SimulateEffect(e->spEffect.get(), 0.02f);
        for (TSFXEventS* e : s.events)
            if (gsSFXEffectList[e->iType].RenderEffect) gsSFXEffectList[e->iType].RenderEffect(e, 1);
    }
    state.counters["instances_per_second"] =
        benchmark::Counter(double(s.events.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TypeOperations)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The Template type's text finds no font here; its refusals would be timed instead of the passes.
    Diag_SetCapture([](const char*, void*) {}, nullptr);
    RatioReporter reporter("instances_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Scene& s = Open();
    const double framework = reporter.rate("BM_FrameworkPasses");
    const double direct = reporter.rate("BM_TypeOperations");
    std::printf("\n%d sequences of %d channels made, %zu live instances\n", s.made, kChannels, s.events.size());
    if (framework > 0 && direct > 0)
        std::printf("framework passes take %.2f times the types' own operations (overhead %.0f%%)\n",
                    direct / framework, (direct / framework - 1.0) * 100.0);
    benchmark::Shutdown();
    return 0;
}
