// The effect framework's overhead: one update pass and one drawing pass over 200 running sequences of
// four Template channels each, against calling the Template type's own simulate and render operations
// on the same 800 instances directly. The ratio is what the sequencer, its time line and its visibility
// tests add on top of the effects themselves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "core/GolfAllocator.h"
#include "core/Heap.h"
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
        gg.mode = 0;  // keeps the heap size set below
        gsiMaxNumParticlePackets = 600;
        s.fx = new sfx_fixture::Module();
        // The in-game heap's 1,000 blocks hold 200 sequences but not their 800 instances as well.
        HE_vDeleteHeap(gpHeap);
        gpHeap = HE_spCreateHeap(Allocator::permAlloc, 600u * 1024u, AddrOf(gpHeapMem), 4000);
        sfxwriter::Definition d;
        d.name = "Overhead";
        d.radius = 1.0f;
        for (int c = 0; c < kChannels; ++c) {
            sfxwriter::Channel ch;
            ch.type = 1;
            ch.start = 0.0f;
            ch.params = sfxwriter::TemplateParams("overhead", 1.0e9f);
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
    const TSFXEffectTypeS& row = gsSFXEffectList[1];
    for (auto _ : state) {
        for (TSFXEventS* e : s.events) row.SimulateEffect(e->spEffect.get(), 0.02f);
        for (TSFXEventS* e : s.events) row.RenderEffect(e, 1);
    }
    state.counters["instances_per_second"] =
        benchmark::Counter(double(s.events.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TypeOperations)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("instances_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Scene& s = Open();
    const double framework = reporter.rate("BM_FrameworkPasses");
    const double direct = reporter.rate("BM_TypeOperations");
    std::printf("\n%d sequences of %d channels made, %zu live instances\n", s.made, kChannels, s.events.size());
    if (framework > 0 && direct > 0)
        std::printf("framework passes take %.2f times the type's own operations (overhead %.0f%%)\n",
                    direct / framework, (direct / framework - 1.0) * 100.0);
    benchmark::Shutdown();
    return 0;
}
