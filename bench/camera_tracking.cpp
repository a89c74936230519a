// The camera's per-frame placement paths: one runner frame per tracker and per look-at kind, the occlusion
// trial and the playable-height search over 20 stacked terrain layers. Runner frames are printed as ratios
// to a static script's runner frame, the terrain searches as ratios to a bare 20-layer query.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "camera/CamPlacement.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/DynamicCam.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/os/OS.h"
#include "shot/MaterialTypes.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

struct World {
    std::vector<TGD_MaterialInfo> materials;
    CameraController_t cc{};
    CameraScript_t script{};
    CameraChainLink link{};

    World() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        GameMgr()->CreateGameMode(0);
        terrain_fixture::SetMaterials(materials, {{kMatClassFairway, 1, 0.5f}, {kMatClassObject, 0, 0.5f}});
        // 10 x 10 cells of 10 yards; the cell at (0..10, 0..10) holds 19 more layers, alternating bodies.
        writers::TgdDesc d = writers::MakeTgdGrid(10, 10, -50.0f, -50.0f, 10.0f, std::vector<float>(121, 0.0f),
                                                  std::vector<uint8_t>(100, 0));
        for (int i = 1; i < 20; ++i) {
            const uint32_t v = uint32_t(d.Vertices.size() / 3);
            for (float z : {0.0f, 10.0f})
                for (float x : {0.0f, 10.0f}) d.Vertices.insert(d.Vertices.end(), {x, 3.0f * float(i), z});
            writers::TgdExtra e;
            e.ucMaterial = uint8_t(i % 2);
            d.Cells[55].Strips.push_back(writers::AddStrip(d, {v, v + 2, v + 1, v + 3}, {1, 1}, e));
        }
        terrain_fixture::Install(writers::WriteTgd(d));
        CameraTuning_Init();
        CameraController_Init();
        CameraController_InitOneCamera(&cc);
        gg.frameTime = 0.02f;
        gg.framesPerSec = 50.0f;
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
        shot->ball.launchPoint[2] = -50.0f;
        shot->ball.position[0] = 3.0f;
        shot->ball.position[1] = 12.0f;
        shot->ball.position[2] = -20.0f;
        shot->ball.velocity[0] = 0.2f;
        shot->ball.velocity[1] = 0.5f;
        shot->ball.velocity[2] = 1.0f;
        shot->ball.shownSpeed = 40.0f;
        shot->ball.motionState = 3;
        shot->secondPosition[2] = 150.0f;
        link.m_pScript = &script;
        link.m_ShotState = 4;
        link.m_Duration = 10.0f;
        script.m_MaxHeight = 1000.0f;
        script.m_FovStart = script.m_FovEnd = 0.8f;
        script.m_TrackDist = 10.0f;
        script.m_TrackDist2 = 2.0f;
        script.m_Value70 = 0.2f;
        script.m_Value74 = 0.3f;
        script.m_LookAt[2] = 30.0f;
        // The static reference stands on plain ground, away from the stacked cell.
        script.m_Position[0] = -20.0f;
        script.m_Position[1] = 5.0f;
        script.m_Position[2] = -30.0f;
    }

    // One runner frame of the link, part-way into it.
    void Frame(float* pos, float* look) {
        CameraScriptSettings_t& s = cc.m_Settings;
        s.m_pCurLink = &link;
        s.m_pNextLink = nullptr;
        s.m_pCurCopyLink = nullptr;
        s.m_InterpType = CAMINTERP_CUT;
        s.m_Time = 1.0f;
        s.m_ChainTime = 1.0f;
        s.m_TrackTime = 1.0f;
        CamScript_RunScript(0, pos, look, &s, 0.02f, &cc.m_ScratchLink, 1);
    }
};

World& TheWorld() {
    static World w;
    return w;
}

void Rate(benchmark::State& state) {
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StaticFrame(benchmark::State& state) {
    World& w = TheWorld();
    w.script.m_bDynamic = 0;
    w.script.m_LookTracking = 24;
    float pos[4] = {0, 5, -30, 1}, look[4] = {};
    for (auto _ : state) {
        w.Frame(pos, look);
        benchmark::DoNotOptimize(pos[0]);
    }
    Rate(state);
}

void BM_TrackerFrame(benchmark::State& state) {
    World& w = TheWorld();
    w.script.m_bDynamic = 1;
    w.script.m_LookTracking = 24;
    w.script.m_PosTracking = uint8_t(state.range(0));
    w.script.m_StartTracking = CAMTRACK_BALL;
    w.script.m_EndTracking = CAMTRACK_CUP;
    float pos[4] = {0, 5, -30, 1}, look[4] = {};
    for (auto _ : state) {
        w.Frame(pos, look);
        benchmark::DoNotOptimize(pos[0]);
    }
    Rate(state);
}

void BM_LookAtFrame(benchmark::State& state) {
    World& w = TheWorld();
    w.script.m_bDynamic = 0;
    w.script.m_LookTracking = uint8_t(state.range(0));
    w.script.m_StartTracking = CAMTRACK_BALL;
    w.script.m_EndTracking = CAMTRACK_CUP;
    float pos[4] = {0, 5, -30, 1}, look[4] = {};
    for (auto _ : state) {
        w.Frame(pos, look);
        benchmark::DoNotOptimize(look[0]);
    }
    Rate(state);
}

void BM_OcclusionTrial(benchmark::State& state) {
    World& w = TheWorld();
    w.script.m_bDynamic = 1;
    w.script.m_PosTracking = 2;
    w.script.m_StartTracking = CAMTRACK_BALL;
    w.script.m_EndTracking = CAMTRACK_CUP;
    for (auto _ : state) benchmark::DoNotOptimize(CameraScript_WillGolferBeOccludedInThisView(0, &w.link, &w.cc.m_Settings));
    Rate(state);
}

void BM_TerrainLayers(benchmark::State& state) {
    TheWorld();
    float heights[kCamMaxTerrainLayers];
    TGD_MaterialInfo* mats[kCamMaxTerrainLayers];
    const float at[4] = {5.0f, 0.0f, 5.0f, 1.0f};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Ter_GetTerrainLayers(Ter_gTerrainGameDataMgr.GetTGD(), at, mats, heights, kCamMaxTerrainLayers));
    Rate(state);
}

void BM_PlayableHeight20(benchmark::State& state) {
    TheWorld();
    float at[4] = {5.0f, 0.0f, 5.0f, 1.0f};
    for (auto _ : state) benchmark::DoNotOptimize(CamScript_GuessBestPlayableHeight(at, nullptr));
    Rate(state);
}

}  // namespace

BENCHMARK(BM_StaticFrame);
BENCHMARK(BM_TrackerFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(7)->Arg(8)->Arg(9)->Arg(10);
BENCHMARK(BM_LookAtFrame)->Arg(0)->Arg(1)->Arg(3)->Arg(9)->Arg(10)->Arg(13)->Arg(14)->Arg(23)->Arg(26)->Arg(27);
BENCHMARK(BM_OcclusionTrial);
BENCHMARK(BM_TerrainLayers);
BENCHMARK(BM_PlayableHeight20);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.rate("BM_StaticFrame");
    const double layers = reporter.rate("BM_TerrainLayers");
    std::printf("\n");
    for (const auto& [name, rate] : reporter.rates) {
        if (name == "BM_StaticFrame" || name == "BM_TerrainLayers" || rate <= 0) continue;
        const bool terrain = name == "BM_PlayableHeight20";
        const double reference = terrain ? layers : frame;
        if (reference > 0)
            std::printf("%-24s %12.0f /s  ratio to %s %.4f\n", name.c_str(), rate,
                        terrain ? "a bare layer query" : "a static frame", rate / reference);
    }
    benchmark::Shutdown();
    return 0;
}
