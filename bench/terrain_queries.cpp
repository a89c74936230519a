// Terrain queries on a writer-made hole of 200 x 200 two-yard cells of rolling ground: supporting-ground
// heights and world collision segments of 1 and 100 yards, with the look-up cache off and on. Each rate is
// printed as a ratio to the plain point-in-triangle test of the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "platform/os/OS.h"
#include "shot/MaterialTypes.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// Cells along one side of the square grid. With kSize yards to a cell the hole is 400 yards a
// side, and the range of start positions below is worked out from that product.
constexpr uint32_t kCells = 200;
constexpr float kSize = 2.0f;

// The constructor brings up process-wide modules and loads the terrain into a global manager, so
// the benchmarks share the one instance that TheHole keeps.
struct Hole {
    std::vector<TGD_MaterialInfo> materials;
    std::vector<float> points;  // x, y, z: 1,024 positions above the ground, some repeated

    Hole() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        terrain_fixture::SetMaterials(materials, {{2, 1, 0.5f}, {5, 1, 0.5f}, {3, 1, 0.5f}});
        std::vector<float> heights;
        // Both loops include the end value because heights belong to cell corners: 201 x 201
        // values, stored row by row. The two waves add up to no more than 5 and no less than -5.
        for (uint32_t r = 0; r <= kCells; ++r)
            for (uint32_t c = 0; c <= kCells; ++c)
                heights.push_back(3.0f * std::sin(float(c) * 0.05f) + 2.0f * std::cos(float(r) * 0.07f));
        std::vector<uint8_t> mats(size_t(kCells) * kCells);
        // One material for each cell, cycling through the three set above. As 200 leaves 2 when
        // divided by 3, the pattern shifts from row to row and neighbouring cells differ in both
        // directions.
        for (size_t i = 0; i < mats.size(); ++i) mats[i] = uint8_t(i % 3);
        Ter_gTerrainGameDataMgr.Ter_LoadTGDFromStream(terrain_fixture::MakeChunk(
            kTerrainGameDataChunkId,
            writers::WriteTgd(writers::MakeTgdGrid(kCells, kCells, 0.0f, 0.0f, kSize, heights, mats))));
        std::mt19937 rng(7);
        // The upper bound is 400 - 101 = 299, which leaves room for the longest segment: started
        // at 299 it ends at x = 398.5 and z = 304, still over the grid.
        std::uniform_real_distribution<float> xz(1.0f, kCells * kSize - 101.0f);
        // The count must stay a power of two and agree with the & 1023 in the benchmarks, which
        // wraps their index round this list.
        for (int i = 0; i < 1024; ++i) {
            // Every fourth position repeats the one before, as a slow ball's queries do.
            if (i % 4 == 3) {
                points.insert(points.end(), points.end() - 3, points.end());
                continue;
            }
            points.push_back(xz(rng));
            // Above the highest ground, 3 + 2 = 5, so a query from here starts over the surface
            // wherever it lies.
            points.push_back(6.0f);
            points.push_back(xz(rng));
        }
    }
};

Hole& TheHole() {
    static Hole hole;
    return hole;
}

// The cache is global state and outlives a benchmark, so the terrain benchmarks set it before
// their loop and close it afterwards.
void Cache(bool on) {
    if (on)
        GTU_OpenCache();
    else
        GTU_CloseCache();
}

void BM_PointInTriangle(benchmark::State& state) {
    Hole& h = TheHole();
    // Seen from above this is half of a 2 x 2 cell, the corner where x + z is at most 2. Positions
    // folded into the cell by fmod therefore mix hits and misses: x = 3.5, z = 1 becomes 1.5, 1
    // and falls outside. The folding is part of the timed reference.
    const float a[3] = {0, 1, 0}, b[3] = {0, 2, 2}, c[3] = {2, 0, 0};
    size_t i = 0;
    for (auto _ : state) {
        float y;
        const float* p = &h.points[(i++ & 1023) * 3];
        benchmark::DoNotOptimize(Ter_PointInTriangleXZpY(a, b, c, std::fmod(p[0], 2.0f), std::fmod(p[2], 2.0f), &y));
        benchmark::DoNotOptimize(y);
    }
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SupportingGround(benchmark::State& state) {
    Hole& h = TheHole();
    Cache(state.range(0) != 0);
    // Fetched after TheHole has loaded the terrain and outside the loop, so the look-up of the
    // pointer is not timed.
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    size_t i = 0;
    for (auto _ : state) {
        float p[4] = {0, 0, 0, 1};
        std::copy_n(&h.points[(i++ & 1023) * 3], 3, p);
        benchmark::DoNotOptimize(Ter_GetSupportingGroundHeight(tgd, p));
    }
    Cache(false);
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The first argument is the segment's length in yards, the second turns the cache on.
void BM_WorldSegment(benchmark::State& state) {
    Hole& h = TheHole();
    Cache(state.range(1) != 0);
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    const float length = float(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        float from[4] = {0, 0, 0, 1}, to[4], hit[4], n[4];
        std::copy_n(&h.points[(i++ & 1023) * 3], 3, from);
        // Falling through the ground at a shallow angle along x.
        to[0] = from[0] + length * 0.995f;
        // The fixed 8 takes even a short segment well down: 1 yard ends at 6 - 8.1 = -2.1, which
        // can still miss ground in the deepest hollows, while 100 yards ends at -12, below the
        // lowest ground.
        to[1] = from[1] - length * 0.1f - 8.0f;
        to[2] = from[2] + length * 0.05f;
        to[3] = 1.0f;
        benchmark::DoNotOptimize(Ter_CheckForWorldCollision(tgd, -1, from, to, hit, n, nullptr, nullptr, nullptr));
    }
    Cache(false);
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PointInTriangle);
BENCHMARK(BM_SupportingGround)->Arg(0)->Arg(1);
// Google Benchmark appends the arguments to the name, as in BM_WorldSegment/100/1. The table in
// main looks results up by these names, so a change here needs the same change there.
BENCHMARK(BM_WorldSegment)->Args({1, 0})->Args({1, 1})->Args({100, 0})->Args({100, 1});

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reference = reporter.rate("BM_PointInTriangle");
    std::printf("\n");
    const char* runs[][2] = {
        {"BM_SupportingGround/0", "supporting ground, cache off"},
        {"BM_SupportingGround/1", "supporting ground, cache on"},
        {"BM_WorldSegment/1/0", "1-yard world test, cache off"},
        {"BM_WorldSegment/1/1", "1-yard world test, cache on"},
        {"BM_WorldSegment/100/0", "100-yard world test, cache off"},
        {"BM_WorldSegment/100/1", "100-yard world test, cache on"},
    };
    for (const auto& r : runs) {
        const double rate = reporter.rate(r[0]);
        // A row is printed only if both rates are positive, which also keeps the division away
        // from zero.
        if (reference > 0 && rate > 0)
            std::printf("%-32s %12.0f /s  ratio to point-in-triangle %.4f\n", r[1], rate, rate / reference);
    }
    benchmark::Shutdown();
    return 0;
}
