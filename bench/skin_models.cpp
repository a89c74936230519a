// Skinned models: per frame of the writers' golfer, the matrix update (bones copied from the
// skeleton's palette, the used weight-group matrices blended) and the face morph (every face target
// changed, the face geometry morphed in 16.16 fixed point); loading the golfer's skin, and loading and
// burning it (current states, two live eyelid targets, textures frozen). Reports
// matrix-update vertices a second against four golfers at 50 frames a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/Skeleton.h"
#include "bench/RatioReporter.h"
#include "character/Character.h"
#include "character/Skin.h"
#include "character/SkinBurn.h"
#include "character/SkinMorph.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/os/OS.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/SkinWriter.h"

namespace {

// The skin, skeleton and identity palette that the benchmarks share, built on the first call to
// TheGolfer(). The matrix and morph benchmarks work on this one loaded skin, while the load
// benchmarks use just its stored bytes and release each skin they make. main uses the vertex count
// to work out the rate four golfers need.
struct Golfer {
    std::vector<uint8_t> bytes;
    TSkin* skin = nullptr;
    TSkeleton* skel = nullptr;
    float (*palette)[4][4] = nullptr;
    uint32_t vertices = 0;
    Golfer() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        Character_MakeAnimPools();
        bytes = skinw::WriteSkin(skinw::GolferSkin());
        // The loader takes a writable pointer, so it is given a copy and bytes stays as the writer
        // made it for the load benchmarks.
        std::vector<uint8_t> copy = bytes;
        skin = SKN_LoadFromMem(reinterpret_cast<char*>(copy.data()), uint32_t(copy.size()), 0, 0);
        const auto s = anim::WriteSkeleton(anim::GolferSkeleton());
        skel = SKEL_LoadFromMem(reinterpret_cast<const char*>(s.data()), uint32_t(s.size()), 0, nullptr, 0, 1);
        // 64 bytes a bone: a 4 x 4 matrix of 4-byte floats.
        palette = static_cast<float(*)[4][4]>(Anim_Alloc(64 * skel->numBones));
        for (int32_t b = 0; b < skel->numBones; ++b)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) palette[b][r][c] = r == c ? 1.0f : 0.0f;
        skel->skinMatrices = palette;
        const HWDataHeaderT* m = SKN_Model(skin);
        // Counts a channel only when both bits of 0x11 are set: flags 0x31 pass, 0x10 do not.
        for (int32_t i = 0; i < m->numChannels; ++i)
            if ((m->channels[i].flags & 0x11u) == 0x11u) vertices += m->channels[i].count;
    }
};

Golfer& TheGolfer() {
    static Golfer g;
    return g;
}

void BM_MatrixUpdate(benchmark::State& state) {
    Golfer& g = TheGolfer();
    for (auto _ : state) {
        // Set in each pass, so every iteration begins with a rebuild requested, whatever the
        // previous update did to the flags.
        g.skin->flags |= kSkinRebuildUsed;
        SKN_UpdateMatrices(g.skin, g.skel, 0, 0, 0);
        SKN_UpdateChannels(g.skin, 0);
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(state.iterations()) * g.vertices, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatrixUpdate);

void BM_FaceMorph(benchmark::State& state) {
    Golfer& g = TheGolfer();
    TSkinMorphWeights* w = g.skin->morph;
    float k = 0.0f;
    for (auto _ : state) {
        for (int32_t t = 0; t < w->count; ++t) w->weights[t] = k;
        // Steps by 0.01 and returns to 0 once past 0.9, so the weights differ from one pass to the
        // next.
        k = k > 0.9f ? 0.0f : k + 0.01f;
        // Marks every target as changed, one bit each in whole 32-bit words: 40 targets need two
        // words, 8 bytes.
        std::memset(w->changed[0].get(), 0xFF, (w->count + 31) / 32 * 4);
        // The overrides of the previous pass are cleared first, so each morph starts from the same
        // state.
        HWOverrideResetChannelList(g.skin->channelList[0]);
        HWOverrideClear(g.skin->morphBuffer[0]);
        SkinMorph_PreRender(g.skin, 0);
    }
}
BENCHMARK(BM_FaceMorph);

void BM_Load(benchmark::State& state) {
    Golfer& g = TheGolfer();
    // Copied once outside the loop, so the copying is not timed; each iteration loads from this
    // same buffer.
    std::vector<uint8_t> copy = g.bytes;
    for (auto _ : state) {
        TSkin* s = SKN_LoadFromMem(reinterpret_cast<char*>(copy.data()), uint32_t(copy.size()), 0, 0);
        SKN_Release(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.bytes.size()));
}
BENCHMARK(BM_Load);

void BM_LoadAndBurn(benchmark::State& state) {
    Golfer& g = TheGolfer();
    std::vector<uint8_t> copy = g.bytes;
    // Both lists end in -1, so this one names no parts and the next names two live targets, 4 and
    // 5.
    const int32_t parts[] = {-1};
    const int32_t live[] = {4, 5, -1};
    for (auto _ : state) {
        TSkin* s = SKN_LoadFromMem(reinterpret_cast<char*>(copy.data()), uint32_t(copy.size()), 0, 0);
        // The load is timed along with the burn; subtracting BM_Load's time gives roughly the burn
        // alone.
        benchmark::DoNotOptimize(SkinBurn_BurnModel(s, parts, nullptr, live, 0));
        SKN_Release(s);
    }
}
BENCHMARK(BM_LoadAndBurn);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("vertices_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rate = reporter.rate("BM_MatrixUpdate");
    // 200 times the golfer's vertices: 5,000 vertices would need 1,000,000 a second. A ratio above
    // 1 means the update keeps up.
    const double need = 4.0 * 50.0 * TheGolfer().vertices;
    if (rate > 0.0)
        std::printf("matrix-update vertices a second %.0f; four golfers at 50 frames a second need %.0f: ratio %.1f\n",
                    rate, need, rate / need);
    benchmark::Shutdown();
    return 0;
}
