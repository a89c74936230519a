// The shot aids' hot paths: building the green's height table when a hole loads, against the 2,304
// ground probes it is made of; and the green-roll preview's steps, against the bare physics steps.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/BreakLine.h"
#include "golferstate/GreenGrid.h"
#include "graphics/ViewController.h"
#include "platform/os/OS.h"
#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// Both rolling benchmarks take this many steps of 0.001 in an iteration, 0.576 in total, so main
// can compare their rates directly. The same holds for the height table: one build is set against
// one sweep of 48 x 48 bare probes. All four share the world that TheWorld() builds on first use.
constexpr int kSteps = 576;

struct World {
    std::vector<TGD_MaterialInfo> materials;

    // The order matters: memory and the game mode come first, then the terrain, then the modules
    // that read it, and last the shot, whose ball height is looked up on the installed ground.
    World() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        GameMgr()->CreateGameMode(0);
        terrain_fixture::SetMaterials(materials, {{kMatClassGreen, 1, 0.5f}});
        // A green tilted along x: 0.05 yards a yard.
        std::vector<float> heights(121, 0.0f);
        // Height rises 0.5 from one grid point to the next, and the points are 10 yards apart. The
        // last column, x = 10, reaches 5.0.
        for (int z = 0; z <= 10; ++z)
            for (int x = 0; x <= 10; ++x) heights[z * 11 + x] = 0.5f * float(x);
        // Ten cells of 10 yards from -50 cover -50 to 50 on both axes.
        terrain_fixture::Install(writers::WriteTgd(
            writers::MakeTgdGrid(10, 10, -50.0f, -50.0f, 10.0f, heights, std::vector<uint8_t>(100, 0))));
        GR_vInit();
        BreakLine::InitModule();
        BreakLine::InitForHole();
        gViewControllers[0].eActivePlayer = 0;
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
        shot->shotType = 0;
        shot->club = 25;
        shot->ball.position[0] = -20.0f;
        // Uses the x set just above, so it must follow it. At x = -20 the ball is three cells in
        // from the edge, where the ground is 3 * 0.5 = 1.5 high.
        shot->ball.position[1] = Ter_GetSupportingGroundHeight(Ter_gTerrainGameDataMgr.GetTGD(), shot->ball.position);
        // 30 yards further along x than the ball, on ground 1.5 higher, so the roll is uphill.
        shot->target[0] = 10.0f;
        shot->target[2] = 0.0f;
        shot->strength = 0.8f;
    }
};

World& TheWorld() {
    static World w;
    return w;
}

// The counter name must match the one main gives its reporter.
void Rate(benchmark::State& state) {
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareProbes(benchmark::State& state) {
    TheWorld();
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    for (auto _ : state) {
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < 48; ++c) {
                // Probes lie one yard apart from -40 to 7 on both axes, inside the green, and
                // start at height 30, well above its highest point of 5.
                float p[4] = {-40.0f + float(c), 30.0f, -40.0f + float(r), 1.0f};
                TGD_MaterialInfo* m = nullptr;
                benchmark::DoNotOptimize(Ter_GetSupportingGroundData(tgd, p, &m, nullptr));
            }
    }
    Rate(state);
}

void BM_InitForHole(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) {
        GR_vInitForHole();
        benchmark::DoNotOptimize(GR_GridLookupTable);
    }
    Rate(state);
}

void BM_BareTimedSteps(benchmark::State& state) {
    TheWorld();
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    for (auto _ : state) {
        // A fresh copy each time, so every iteration starts from the same ball and the shared shot
        // is left unchanged.
        PhysicsBall_t ball = shot->ball;
        Physics_ShotImpact(&ball, shot->club, 0, 0, 0.0f, 1.0f, 0.0f, shot->faceDirection, shot->strokeDirection, 0, 0);
        for (int i = 0; i < kSteps; ++i) Physics_TimedSimulation(&ball, 0.001f, 1.0f);
        benchmark::DoNotOptimize(ball.position[0]);
    }
    Rate(state);
}

void BM_GreenRollSim(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) {
        // Puts the preview back to its start, inside the timing, just as the bare benchmark times
        // its impact.
        BreakLine::ResetForGreenRoll(0);
        uint8_t passed = 0;
        for (int i = 0; i < kSteps; ++i) benchmark::DoNotOptimize(BreakLine::GreenRollSim(0, 0.001f, 1.0f, &passed));
    }
    Rate(state);
}

}  // namespace

BENCHMARK(BM_BareProbes);
BENCHMARK(BM_InitForHole);
BENCHMARK(BM_BareTimedSteps);
BENCHMARK(BM_GreenRollSim);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* name;
        const char* reference;
    } pairs[] = {{"BM_InitForHole", "BM_BareProbes"}, {"BM_GreenRollSim", "BM_BareTimedSteps"}};
    std::printf("\n");
    for (const auto& p : pairs) {
        // Dividing the reference rate by the benchmark's gives a ratio of times: 500 a second
        // against 1,000 gives 2.000, twice as long.
        const double rate = reporter.rate(p.name), reference = reporter.rate(p.reference);
        if (rate > 0 && reference > 0)
            std::printf("%-20s %12.0f /s  time ratio to %s %.3f\n", p.name, rate, p.reference, reference / rate);
    }
    return 0;
}
