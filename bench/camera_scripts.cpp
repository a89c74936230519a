// The camera data's hot paths on writer-made tables of 3,000 links, 500 sequences (two triggers each)
// and 100 scripts: the sequence, trigger and chain choosers, and one frame of the script runner per blend
// family. Each rate is printed as a ratio to a plain loop that reads the same records (every link and
// every sequence with its triggers once).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/RatioReporter.h"
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/DynamicCam.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/UStream.h"
#include "core/threads.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/base/FourCC.h"
#include "platform/os/OS.h"
#include "tools/writers/CameraDataWriter.h"
#include "tools/writers/CourseWriter.h"

namespace {

constexpr int kLinks = 3000;
constexpr int kSequences = 500;
constexpr int kScripts = 100;

TStreamData* Chunk(uint32_t id, const std::vector<uint8_t>& data) {
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + uint32_t(data.size()), QV::TagValuePair(QV::kTagAlignment, 16)));
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = id;
    r->dataSize = uint32_t(data.size());
    r->memoryClass = 1;
    std::memcpy(block + 64, data.data(), data.size());
    return r;
}

struct World {
    std::unique_ptr<TGD_TerrainInfo> terrain = std::make_unique<TGD_TerrainInfo>();
    CameraController_t cc{};

    World() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        std::vector<course::CourseRecord> courses(1);
        courses[0].id = "ASHB";
        std::vector<uint8_t> cour, cous;
        course::BuildCourseTable(courses, &cour, &cous);
        CourseTable::LoadCOURFromStream(Chunk(FourCC("COUR"), cour));
        CourseTable::LoadCOUSFromStream(Chunk(FourCC("COUS"), cous));
        std::vector<course::CourseInfo> info(1);
        GM_CourseInfo_LoadCRIfromStream(Chunk(FourCC("CRI "), course::BuildCourseInfo(info)));
        GameMgr()->CreateGameMode(0);
        std::memset(static_cast<void*>(terrain.get()), 0, sizeof(TGD_TerrainInfo));
        Ter_gTerrainGameDataMgr.spTerrain = terrain.get();
        CameraTuning_Init();
        CameraController_Init();
        DynamicCam_Init();
        std::vector<camwriter::Script> scripts(kScripts);
        for (int i = 0; i < kScripts; ++i) {
            scripts[i].position[0] = float(i);
            scripts[i].lookAt[2] = 10.0f + float(i);
            scripts[i].lookTracking = 24;
        }
        std::vector<camwriter::Link> links(kLinks);
        for (int i = 0; i < kLinks; ++i) {
            links[i].script = i % kScripts;
            links[i].shotState = uint8_t(i % 40);
            if (i % 4 != 3) links[i].next = i + 1;
        }
        std::vector<camwriter::Sequence> seqs(kSequences);
        for (int i = 0; i < kSequences; ++i) {
            seqs[i].shotState = uint8_t(4 + i % 3);
            seqs[i].weight = 1.0f + float(i % 5);
            seqs[i].triggers.resize(2);
            seqs[i].triggers[0].link = (i * 4) % kLinks;
            seqs[i].triggers[1].link = (i * 4 + 1) % kLinks;
            seqs[i].triggers[1].event = 3;
        }
        DynamicCam_LoadCAMVfromStream(Chunk(FourCC("CAMV"), camwriter::WriteCamv(scripts)));
        DynamicCam_LoadCAMLfromStream(Chunk(FourCC("CAML"), camwriter::WriteCaml(links)));
        DynamicCam_LoadCAMSfromStream(Chunk(FourCC("CAMS"), camwriter::WriteCams(seqs)));
        CameraController_InitOneCamera(&cc);
        GetGamePlayerCoreShotInfo(0)->ball.launchPoint[2] = -50.0f;
        GetGamePlayerCoreShotInfo(0)->ball.position[2] = 20.0f;
    }
};

World& TheWorld() {
    static World w;
    return w;
}

void BM_PlainLoop(benchmark::State& state) {
    TheWorld();
    const DynamicCamManager_t& m = *gDynamicCamManager;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < m.m_NumLinks; ++i) sum += m.m_pLinks[i].m_ShotState + m.m_pLinks[i].m_bHasPrev;
        for (int32_t i = 0; i < m.m_NumSequences; ++i) {
            const CameraSequence_t& q = m.m_pSequences[i];
            sum += q.m_ShotState + q.m_ClubClass + q.m_CourseMask;
            for (int32_t k = 0; k < q.m_NumTriggers; ++k) sum += q.m_pTriggers[k].m_Event;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ChooseSequence(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(DynamicCam_ChooseSequence(0, 100.0f, 1, 2, 15, 1));
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ChooseScript(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(DynamicCam_ChooseScript(0, 15, nullptr));
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ChooseTrigger(benchmark::State& state) {
    TheWorld();
    CameraSequence_t* q = &gDynamicCamManager->m_pSequences[7];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DynamicCam_ChooseScriptInSequence(q, CAMEVENT_FIRSTBOUNCE, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RunnerFrame(benchmark::State& state) {
    World& w = TheWorld();
    CameraScriptSettings_t& s = w.cc.m_Settings;
    CameraChainLink* links = gDynamicCamManager->m_pLinks;
    const auto type = static_cast<CameraInterpType_e>(state.range(0));
    float pos[4] = {}, look[4] = {};
    for (auto _ : state) {
        s.m_pCurLink = &links[4];
        s.m_pNextLink = &links[5];
        s.m_InterpType = type;
        s.m_InterpTime = 2.0f;
        s.m_Time = 0.7f;
        s.m_LerpPercent = 0.0f;
        CamScript_RunScript(0, pos, look, &s, 0.02f, &w.cc.m_ScratchLink, 1);
        benchmark::DoNotOptimize(pos[0]);
    }
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_ChooseSequence);
BENCHMARK(BM_ChooseScript);
BENCHMARK(BM_ChooseTrigger);
BENCHMARK(BM_RunnerFrame)
    ->Arg(CAMINTERP_CUT)
    ->Arg(CAMINTERP_SMOOTH)
    ->Arg(CAMINTERP_FIXEDTARGET)
    ->Arg(CAMINTERP_ARC)
    ->Arg(CAMINTERP_SPLINE)
    ->Arg(CAMINTERP_CIRCLE)
    ->Arg(CAMINTERP_PERCENT_OF_FLIGHT)
    ->Arg(CAMINTERP_SWING_TO_BALL_FLIGHT)
    ->Arg(CAMINTERP_PERCENT_TO_PIN);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reference = reporter.rate("BM_PlainLoop");
    std::printf("\n");
    const char* names[] = {"BM_ChooseSequence", "BM_ChooseScript", "BM_ChooseTrigger", "BM_RunnerFrame/5",
                           "BM_RunnerFrame/0", "BM_RunnerFrame/1", "BM_RunnerFrame/2", "BM_RunnerFrame/3",
                           "BM_RunnerFrame/7", "BM_RunnerFrame/13", "BM_RunnerFrame/14", "BM_RunnerFrame/15"};
    for (const char* n : names) {
        const double rate = reporter.rate(n);
        if (reference > 0 && rate > 0)
            std::printf("%-24s %12.0f /s  ratio to the plain loop %.4f\n", n, rate, rate / reference);
    }
    benchmark::Shutdown();
    return 0;
}
