// The UI runtime's frame step: a movie of 500 sprites on 10-frame timelines (each frame moves the
// sprite's shape), one sprite jumping back to frame 0 each frame (a rebuild of its list), stepped one
// movie frame per iteration; printed as a share of the host's 20 ms update.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/TextureGroupManager.h"
#include "platform/os/OS.h"
#include "tools/writers/ZfxWriter.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifDisplayList.h"

namespace {

constexpr int kSprites = 500;
constexpr int kFrames = 10;

struct Movie {
    uint8_t* block = nullptr;
    ZifCIH* level = nullptr;
    std::vector<ZifCIH*> sprites;

    // Brings up the runtime, writes the movie in memory, loads it and steps it twice. It aborts
    // when the sprites are missing or stand still, so a broken set-up yields no figures.
    Movie() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        gg.mode = 3;
        TG_vInitModule();
        ZIF_vInitModule();
        using namespace zfxw;
        zfxw::Movie m;
        // The index is the character number the placements use: 1 is the shape and 2 the sprite
        // that shows it, while entry 0 keeps its default.
        m.characters.resize(3);
        m.characters[1] = Shape();
        Timeline t;
        for (int f = 0; f < kFrames; ++f) {
            FrameItem move;
            move.kind = 3;
            move.place.flags = f == 0 ? 0x02 | 0x04 : 0x01 | 0x04;
            move.place.depth = 1;
            move.place.character = 1;
            // The frame number is the offset, so the shape stands at 0 in frame 0 and at 9 in
            // frame 9, and no two frames match.
            move.place.matrix[4] = static_cast<float>(f);
            t.push_back({move});
        }
        m.characters[2] = Sprite(t);
        m.root.resize(1);
        // Depths run from 1 to 500, one to a sprite, and all of them share character 2.
        for (int s = 0; s < kSprites; ++s) m.root[0].push_back(PlaceAt(s + 1, 2));
        m.framePeriod = 20;
        const std::vector<uint8_t> bytes = WriteMovieContainer("bench", m);
        // The vector ends with this constructor, so the loader gets a copy that the struct keeps
        // for the rest of the run.
        block = new (QV::golf) uint8_t[bytes.size()];
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t slot = -1;
        if (!LoadZFXFromBinary(block, static_cast<int32_t>(bytes.size()), slot, true)) std::abort();
        // The list on level 0 is read only after this first update, and must then hold exactly 500
        // sprites.
        ZifUpdate(20);
        level = static_cast<ZifCIH*>(ZifFindLevelInstance(0));
        for (ZifCIH* c = level->sprite()->displayList.state->first(); c != nullptr; c = c->next) sprites.push_back(c);
        if (sprites.size() != kSprites) std::abort();
        // The sprites run their timelines: one step moves each to frame 1.
        ZifUpdate(20);
        if (sprites[0]->sprite()->currentFrame != 1) std::abort();
    }
};

// Built on the first call, which the benchmark makes before its timed loop, so loading is not
// measured.
Movie& Get() {
    static Movie m;
    return m;
}

void BM_ZifFrameStep(benchmark::State& state) {
    Movie& m = Get();
    size_t k = 0;
    for (auto _ : state) {
        // Takes the sprites in turn: after 500 iterations each has jumped back once.
        ZifCIH* back = m.sprites[k++ % kSprites];
        back->jumpToFrame(0);
        ZifUpdate(20);
    }
    // A rate of iterations, inverted, is the seconds one step takes. At 0.002 s, main prints 2.000
    // ms and 10.0%.
    state.counters["step_seconds"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZifFrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("step_seconds");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double seconds = reporter.rate("BM_ZifFrameStep");
    if (seconds > 0)
        std::printf("frame step of %d sprites: %.3f ms, %.1f%% of the 20 ms update\n", kSprites, seconds * 1e3,
                    100.0 * seconds / 0.020);
    benchmark::Shutdown();
    return 0;
}
