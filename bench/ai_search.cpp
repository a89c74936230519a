// The computer golfer's shot search on a small writer-made hole (flat fairway, a fairway, green, bunker,
// water and route outline and three AI target nodes): whole decisions a second for a tee shot, an
// approach and a putt, and one frame's thinking of the four brains and the phantom (one Think each) as a
// fraction of the 20 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/AICore.h"
#include "ai/AIFeatureNetworkMgr.h"
#include "bench/RatioReporter.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/Misc.h"
#include "core/Resources.h"
#include "core/UNetwork.h"
#include "core/threads.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "platform/os/OS.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/MaterialListWriter.h"
#include "tools/writers/NetworkWriter.h"
#include "tools/writers/PhysicsGroundWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// Times the computer golfer's search on a hole built in memory. World starts the platform, memory
// and game modules and loads the terrain and networks once; each benchmark then places balls on
// it, resets the brains and calls Think. BM_Decision repeats one search to its end, while BM_Frame
// spends one Think per brain in each iteration. Both publish a "rate" counter, which main reads
// back through RatioReporter along with the wall-clock time per frame.
std::vector<float> Rect(float x0, float x1, float z0, float z1) {
    return {x0, z0, x1, z0, x1, z1, x0, z1};
}

// The constructor's order matters: the heaps must exist before the first gGolfAllocator.Alloc, and
// the modules are initialised before terrain and network data is handed to them.
struct World {
    World() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        std::vector<MaterialListRecord> list(147, MaterialList_Record(2, 1, 0.3f));
        list[2] = MaterialList_Record(3, 1, 0.22f);
        const std::vector<uint8_t> bytes = MaterialList_Bytes(list);
        // The global materials pointer keeps this block, so the bytes are copied out of the local
        // vector, which dies with the constructor.
        void* block = gGolfAllocator.Alloc(bytes.size(), QV::TagValuePair(QV::kTagAlignment, 16));
        std::memcpy(block, bytes.data(), bytes.size());
        materials = static_cast<TGD_MaterialInfo*>(block);
        numMaterials = int32_t(list.size());
        Resources_InitModule();
        Network_InitModule();
        Ter_Init();
        Ter_SetRoundFlagPosition(0);
        Physics_InitOnce();
        Physics_InitModule();
        Wind_SetPhysicsWind(0.0f, 0);
        gg.numberOfPlayers = 4;
        for (int i = 0; i < 3; ++i) GLOBALS_SetAITuningVal(i, 100);
        terrain_fixture::Install(writers::WriteTgd(writers::MakeFlatGround(400.0f, 40, 1)));
        Ter_ParseCupActor(
            terrain_fixture::MakeChunk(FourCC("Cact"), writers::WriteActorChunkData(7, 6, 0, 0, 120, 0), 7));
        AICore::ms_Singleton->Init();
        // Each network gets its own sub id, counted up from sub before use: the six loads below
        // take 101 to 106.
        auto load = [&](int16_t type, const std::vector<writers::NetworkNode>& nodes,
                        const std::vector<uint8_t>& a) {
            Network_DownloadData(terrain_fixture::MakeChunk(
                kNetworkChunkId, writers::WriteNetworkData(type, nodes, a), ++sub));
        };
        const std::vector<uint8_t> hole = writers::FeatureNetworkAttributes(1);
        load(12, writers::NetworkRing(Rect(-25, 25, -120, 90)), hole);
        load(13, writers::NetworkRing(Rect(-15, 15, 100, 140)), hole);
        load(14, writers::NetworkRing(Rect(20, 35, 40, 60)), hole);
        load(15, writers::NetworkRing(Rect(-80, -30, 0, 60)), hole);
        // Points are x, y, z triples here: (0, 0, -150), (0, 0, 0) and (0, 0, 110), from the tee
        // shot's position up the middle of the hole. The rings take x, z pairs instead.
        load(22, writers::NetworkPolyline({0, 0, -150, 0, 0, 0, 0, 0, 110}), hole);
        load(11, writers::NetworkRing({0, -10, 0, 20, -10, -20}), writers::AINetworkAttributes(1, {0, 2, 0}));
        // Runs after the last network is loaded, so that it finds all six.
        AIFeatureNetworkMgr::PostLoadInit();
    }
    // Player p, a computer golfer, with its ball at rest at (x, z).
    CoreShotInfo_t* Place(PlayerNumber_t p, float x, float z, int32_t lie) {
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
        // Clears whatever the previous search left in the shot record, so repeated runs start from
        // the same state.
        std::memset(static_cast<void*>(shot), 0, sizeof *shot);
        // Sets one bit per club, giving the golfer the full bag.
        shot->clubBag = (1u << kNumClubs) - 1;
        shot->shotVariety = 3;
        shot->controller = kCtrlComputer;
        gg.controller[p] = kCtrlComputer;
        const float pos[4] = {x, 0, z, 1};
        Physics_InitBall(&shot->ball, pos, p, 0);
        // Lie and flags are set after Physics_InitBall, so its initialisation cannot overwrite
        // them.
        shot->ball.lie = lie;
        shot->ball.flags |= kBallNoWind;
        for (int k = 0; k < 4; ++k) shot->startPosition[k] = shot->ball.position[k];
        return shot;
    }
    uint32_t sub = 100;
};

// Built on first use and shared by all benchmarks in the program, so the one-time initialisers run
// once.
World& TheWorld() {
    static World w;
    return w;
}

// One whole decision for player 0 from (x, z); the Think calls it took.
int Decide(float x, float z, int32_t lie) {
    World& w = TheWorld();
    w.Place(0, x, z, lie);
    Misc_InitModule(1);
    AICore& core = *AICore::ms_Singleton;
    core.ReleaseBrain(0);
    core.InitialSetup(0, false, 0);
    AIBrain* brain = core.GetBrain(0, true);
    // Starts at 1 so that the Think that finishes is counted: a search that ends on its third call
    // returns 3. Think's first argument turns true from call 3001 on.
    int calls = 1;
    while (!brain->Think(calls > 3000, false)) ++calls;
    return calls;
}

// The reported "calls" figure is that of the last iteration, not an average.
void BM_Decision(benchmark::State& state, float x, float z, int32_t lie) {
    int calls = 0;
    for (auto _ : state) calls = Decide(x, z, lie);
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["calls"] = calls;
}

// One frame: four computer brains mid-search and the phantom, one Think each.
void BM_Frame(benchmark::State& state) {
    World& w = TheWorld();
    AICore& core = *AICore::ms_Singleton;
    // x and z of the four balls, spread along the hole so that the brains work on shots of
    // different lengths.
    const float from[4][2] = {{0, -150}, {5, -60}, {-8, -20}, {3, 60}};
    auto restart = [&] {
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            w.Place(p, from[p][0], from[p][1], p == 0 ? 0 : kLieFairway);
            core.ReleaseBrain(p);
            core.InitialSetup(p, false, 0);
        }
    };
    Misc_InitModule(1);
    restart();
    CoreShotInfo_t* human = GetGamePlayerCoreShotInfo(3);
    human->controller = 0;
    for (auto _ : state) {
        bool all = true;
        // Think stands before "&& all" so that it runs for every brain even after one has reported
        // that it is unfinished; the other order would skip the rest and make the frame look
        // cheaper.
        for (PlayerNumber_t p = 0; p < 4; ++p)
            if (AIBrain* b = core.GetBrain(p, true)) all = b->Think(false, false) && all;
        core.m_phantomBrain->Think(false, false);
        // Searches restart only once all four brains report done in the same frame, with the clock
        // paused so that set-up does not count as thinking time.
        if (all) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// The capture names become part of the run names, such as "BM_Decision/tee", which main looks up
// by exact text.
BENCHMARK_CAPTURE(BM_Decision, tee, 0.0f, -150.0f, 0);
BENCHMARK_CAPTURE(BM_Decision, approach, 5.0f, -10.0f, kLieFairway);
// The ball at (4, 110) lies inside the type 13 ring, which spans x -15 to 15 and z 100 to 140.
BENCHMARK_CAPTURE(BM_Decision, putt, 4.0f, 110.0f, kLieGreen);
BENCHMARK(BM_Frame);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // rate() gives 0 for a run that was filtered out or failed, so its line is left out.
    for (const char* name : {"BM_Decision/tee", "BM_Decision/approach", "BM_Decision/putt"})
        if (reporter.rate(name) > 0) std::printf("%-24s %10.1f decisions/s\n", name, reporter.rate(name));
    const auto t = reporter.realTimes.find("BM_Frame");
    // One iteration is one frame, so seconds per iteration over 0.020 is the share of the frame:
    // 0.5 ms prints as 0.0250.
    if (t != reporter.realTimes.end())
        std::printf("%-24s %10.4f of the 20 ms frame (four brains and the phantom, one Think each)\n",
                    "frame", t->second / 0.020);
    benchmark::Shutdown();
    return 0;
}
