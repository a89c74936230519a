// Ball flight: shots a second for a full drive on flat ground and on a rolling terrain of about 100,000
// triangles, and a 30-foot putt run in one-frame steps as the computer golfer's trials run it. Each is
// also printed as simulated time over wall time (how many times faster than the game shows it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/Misc.h"
#include "core/threads.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "game/GamePlayer.h"
#include "platform/os/OS.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/MaterialListWriter.h"
#include "tools/writers/PhysicsGroundWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

constexpr uint8_t kFairway = 45, kGreen = 2;

struct World {
    World() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        std::vector<MaterialListRecord> list(147, MaterialList_Record(2, 1, 0.3f));
        list[kGreen] = MaterialList_Record(3, 1, 0.22f);
        list[kGreen].values[8] = 0.14f;
        const std::vector<uint8_t> bytes = MaterialList_Bytes(list);
        void* block = gGolfAllocator.Alloc(bytes.size(), QV::TagValuePair(QV::kTagAlignment, 16));
        std::memcpy(block, bytes.data(), bytes.size());
        materials = static_cast<TGD_MaterialInfo*>(block);
        numMaterials = int32_t(list.size());
        Physics_InitOnce();
        Physics_InitModule();
        gg.numberOfPlayers = 1;
        GetGamePlayer(0)->shot.controller = 0;
        Wind_SetPhysicsWind(0.0f, 0);
    }
    void Flat(uint8_t material) { Install(writers::MakeFlatGround(2000.0f, 100, material)); }
    // 224 x 224 two-yard cells of rolling fairway: 100,352 triangles.
    void Rolling() {
        constexpr uint32_t n = 224;
        std::vector<float> heights;
        for (uint32_t r = 0; r <= n; ++r)
            for (uint32_t c = 0; c <= n; ++c)
                heights.push_back(2.0f * std::sin(float(c) * 0.05f) + 1.5f * std::cos(float(r) * 0.07f));
        Install(writers::MakeTgdGrid(n, n, -224.0f, -224.0f, 2.0f, heights,
                                     std::vector<uint8_t>(size_t(n) * n, kFairway)));
    }
    void Install(const writers::TgdDesc& d) {
        Ter_Close();
        Ter_CloseHole();
        Ter_Init();
        terrain_fixture::Install(writers::WriteTgd(d));
    }
};

World& TheWorld() {
    static World w;
    return w;
}

// One shot to rest; returns the simulated seconds.
double Drive(float startZ) {
    PhysicsBall_t b{};
    const float p[4] = {0.0f, 0.0f, startZ, 1.0f};
    Physics_InitBall(&b, p, 0, 0);
    b.flags |= kBallNoWind | kBallDeterministic;
    float face[4] = {0, 0, 1, 0}, stroke[4] = {0, 0, 1, 0};
    Physics_ShotImpact(&b, 0, 0, kShotFull, 0.0f, 1.0f, 0.0f, face, stroke, 0, 0);
    int steps = 0;
    while (!Physics_Simulate(&b, 20) && steps < 3600) ++steps;
    return steps / 60.0;
}

void Report(benchmark::State& state, double simulated) {
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sim_s"] = simulated;
}

// Keeps each run's simulated seconds a shot beside the rate.
class FlightReporter : public RatioReporter {
public:
    FlightReporter() : RatioReporter("rate") {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("sim_s");
            if (it != r.counters.end()) simulated[r.benchmark_name()] = it->second.value;
        }
        RatioReporter::ReportRuns(runs);
    }
    std::map<std::string, double> simulated;
};

void BM_DriveFlat(benchmark::State& state) {
    TheWorld().Flat(kFairway);
    double sim = 0;
    for (auto _ : state) sim = Drive(-900.0f);
    Report(state, sim);
}

void BM_DriveRolling(benchmark::State& state) {
    TheWorld().Rolling();
    double sim = 0;
    for (auto _ : state) sim = Drive(-200.0f);
    Report(state, sim);
}

// A putt of about 30 feet (class 3, power 0.8) from the origin, as a preview.
PhysicsBall_t Putt() {
    PhysicsBall_t b{};
    const float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Physics_InitBall(&b, p, 0, 1);
    b.flags |= kBallNoWind | kBallDeterministic;
    float face[4] = {0, 0, 1, 0}, stroke[4] = {0, 0, 1, 0};
    Physics_ShotImpact(&b, kClubPutter, 3, kShotPutt, 0.0f, 0.8f, 0.0f, face, stroke, 0, 0);
    return b;
}

void BM_Putt30Feet(benchmark::State& state) {
    TheWorld().Flat(kGreen);
    // The simulated time: the same steps counted once.
    PhysicsBall_t probe = Putt();
    int frames = 0;
    for (; frames < 1800 && Physics_BallIsSimulating(&probe); ++frames) Physics_QuickSimulate(&probe, 1.0f);
    for (auto _ : state) {
        PhysicsBall_t b = Putt();
        Physics_TimedSimulation(&b, 30.0f, 1.0f);
        benchmark::DoNotOptimize(b);
    }
    Report(state, frames / 60.0);
    state.counters["feet"] = probe.position[2] * 3.0f;
}

}  // namespace

BENCHMARK(BM_DriveFlat);
BENCHMARK(BM_DriveRolling);
BENCHMARK(BM_Putt30Feet);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FlightReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const char* runs[][2] = {{"BM_DriveFlat", "drive, flat ground"},
                             {"BM_DriveRolling", "drive, 100,352 triangles"},
                             {"BM_Putt30Feet", "putt, one-frame steps"}};
    for (const auto& r : runs) {
        const double rate = reporter.rate(r[0]);
        const auto t = reporter.realTimes.find(r[0]);
        if (rate <= 0 || t == reporter.realTimes.end()) continue;
        std::printf("%-28s %10.0f shots/s  %8.3f ms a shot  simulated/wall %8.0f\n", r[1], rate, t->second * 1000.0,
                    reporter.simulated[r[0]] * rate);
    }
    benchmark::Shutdown();
    return 0;
}
