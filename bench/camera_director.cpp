// The director cameras' heavy steps: the green-roll start (a 576-step putt preview stored as the camera's
// path and the camera placed on it) against the same preview steps alone, and the steep-slope search
// (30 tries behind a ridge) against 30 bare ground-segment tests, and a zoom and a true-aim frame in
// flight against a static script's runner frame. Each is printed as a ratio to its reference after the
// table.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "bench/RatioReporter.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/GolfCamera.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/BreakLine.h"
#include "graphics/ViewController.h"
#include "platform/os/OS.h"
#include "shot/MaterialTypes.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

constexpr int kPuttSteps = 576;

std::vector<std::array<float, 4>>* gPuttPath = nullptr;
int gPuttStep = 0;
// The preview ball follows the scripted putt, a point a step, and rests after the last.
void ScriptedStep(PhysicsBall_t* ball, float, float) {
    const int n = gPuttPath ? int(gPuttPath->size()) : 0;
    const int i = gPuttStep++ % (n + 1);
    if (i < n) {
        for (int k = 0; k < 4; ++k) ball->position[k] = (*gPuttPath)[size_t(i)][k];
        ball->motionState = kBallRolling;
    } else {
        ball->motionState = kBallStopped;
    }
}

struct World {
    std::vector<TGD_MaterialInfo> materials;
    CameraController_t cc{};
    std::vector<std::array<float, 4>> putt;

    World() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        GameMgr()->CreateGameMode(0);
        terrain_fixture::SetMaterials(materials, {{kMatClassFairway, 1, 0.5f}});
        // Ground of 10-yard cells with a 3-yard ridge along x = 10, which hides the aim target.
        std::vector<float> heights(121, 0.0f);
        for (int z = 0; z <= 10; ++z) heights[z * 11 + 6] = 3.0f;
        terrain_fixture::Install(writers::WriteTgd(
            writers::MakeTgdGrid(10, 10, -50.0f, -50.0f, 10.0f, heights, std::vector<uint8_t>(100, 0))));
        CameraTuning_Init();
        CameraController_Init();
        CameraController_InitOneCamera(&cc);
        gg.frameTime = 0.02f;
        gg.framesPerSec = 50.0f;
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
        shot->ball.position[2] = 5.0f;
        shot->target[0] = 30.0f;
        shot->target[1] = 0.5f;
        shot->target[2] = 5.0f;
        // A curling putt of 576 steps across the green.
        putt.resize(kPuttSteps);
        for (int i = 0; i < kPuttSteps; ++i) {
            const float u = float(i) / float(kPuttSteps);
            putt[i] = {-40.0f + 0.1f * float(i), 0.0f, 5.0f + 8.0f * u * u, 1.0f};
        }
        gViewControllers[0].eActivePlayer = 0;
        BreakLine::InitModule();
        BreakLine::InitForHole();
        gPuttPath = &putt;
        gBreakLineStep = &ScriptedStep;
    }
};

World& TheWorld() {
    static World w;
    return w;
}

void Rate(benchmark::State& state) {
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PreviewSteps(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        BreakLine::ResetForGreenRoll(0);
        uint8_t finished = 0;
        for (int i = 0; i < kPuttSteps && !finished; ++i)
            benchmark::DoNotOptimize(BreakLine::GreenRollSim(0, 0.001f, 1.0f, &finished));
    }
    (void)w;
    Rate(state);
}

void BM_GreenRollStart(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        GolfCamera_InitGreenRollCamera(&w.cc, 0);
        benchmark::DoNotOptimize(w.cc.m_Pos[0]);
    }
    Rate(state);
}

void BM_GroundSegments30(benchmark::State& state) {
    TheWorld();
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    float hit[4];
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            const float from[4] = {-5.0f - 0.05f * float(i), 1.1f + 0.1f * float(i), 5.0f, 1.0f};
            const float to[4] = {30.0f, 0.5f, 5.0f, 1.0f};
            benchmark::DoNotOptimize(Ter_CheckForGroundCollision(tgd, from, to, hit, nullptr, nullptr, nullptr));
        }
    }
    Rate(state);
}

void BM_SteepSlopeSearch30(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        GolfCamera_ResetSteepSlopeSearch();
        GolfCamera_ComputeSteepSlopeCamVectors(&w.cc, 0);
        benchmark::DoNotOptimize(w.cc.m_Pos[0]);
    }
    if (GolfCamera_SteepSlopeLastCount() != 30) state.SkipWithError("the search did not take 30 tries");
    Rate(state);
}

void BM_StaticScriptFrame(benchmark::State& state) {
    World& w = TheWorld();
    CameraScript_t script{};
    script.m_LookTracking = 24;
    script.m_MaxHeight = 1000.0f;
    script.m_FovStart = script.m_FovEnd = 0.8f;
    script.m_Position[1] = 5.0f;
    script.m_Position[2] = -30.0f;
    CameraChainLink link{};
    link.m_pScript = &script;
    link.m_Duration = 10.0f;
    CameraScriptSettings_t& s = w.cc.m_Settings;
    float pos[4] = {0, 5, -30, 1}, look[4] = {};
    for (auto _ : state) {
        s.m_pCurLink = &link;
        s.m_pNextLink = nullptr;
        s.m_pCurCopyLink = nullptr;
        s.m_InterpType = CAMINTERP_CUT;
        s.m_Time = s.m_ChainTime = s.m_TrackTime = 1.0f;
        CamScript_RunScript(0, pos, look, &s, 0.02f, &w.cc.m_ScratchLink, 1);
        benchmark::DoNotOptimize(pos[0]);
    }
    s.m_pCurLink = s.m_pNextLink = nullptr;  // the link lives on this frame only
    s.m_pCurCopyLink = s.m_pNextCopyLink = nullptr;
    Rate(state);
}

// One frame of a zoom (or true aim) half-way along its flight, from the same place each time.
void AimFrame(benchmark::State& state, bool trueAim) {
    World& w = TheWorld();
    CameraController_t& cc = w.cc;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    shot->secondPosition[2] = 40.0f;
    shot->distanceToTarget = 40.0f;
    shot->controller = 0;
    cc.m_Pos[0] = 0.0f, cc.m_Pos[1] = 5.0f, cc.m_Pos[2] = -30.0f;
    GolfCamera_InitZoomToAimCamera(&cc, 0);
    for (auto _ : state) {
        cc.m_Pos[0] = 0.0f, cc.m_Pos[1] = 5.0f, cc.m_Pos[2] = -10.0f;
        cc.m_Settings.m_ModeValue1 = 0.5f;
        if (trueAim) GolfCamera_ProcessTrueAimCamera(&cc, 0);
        else GolfCamera_ProcessZoomToAimCamera(&cc, 0, nullptr, 0.0f);
        benchmark::DoNotOptimize(cc.m_Pos[2]);
    }
    Rate(state);
}
void BM_ZoomFrame(benchmark::State& state) {
    AimFrame(state, false);
}
void BM_TrueAimFrame(benchmark::State& state) {
    AimFrame(state, true);
}

}  // namespace

BENCHMARK(BM_PreviewSteps);
BENCHMARK(BM_GreenRollStart);
BENCHMARK(BM_GroundSegments30);
BENCHMARK(BM_SteepSlopeSearch30);
BENCHMARK(BM_StaticScriptFrame);
BENCHMARK(BM_ZoomFrame);
BENCHMARK(BM_TrueAimFrame);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* name;
        const char* reference;
    } pairs[] = {{"BM_GreenRollStart", "BM_PreviewSteps"},
                 {"BM_SteepSlopeSearch30", "BM_GroundSegments30"},
                 {"BM_ZoomFrame", "BM_StaticScriptFrame"},
                 {"BM_TrueAimFrame", "BM_StaticScriptFrame"}};
    std::printf("\n");
    for (const auto& p : pairs) {
        const double rate = reporter.rate(p.name), reference = reporter.rate(p.reference);
        if (rate > 0 && reference > 0)
            std::printf("%-24s %12.0f /s  time ratio to %s %.3f\n", p.name, rate, p.reference, reference / rate);
    }
    return 0;
}
