// The course world's per-frame grass against the work it is made of: the grass update per frame with the
// camera still (every cell kept) and after a 30-yard jump (every cell built again), against building the
// same number of patches through the grass type alone. (Texture compositing: bench/ter_tex_compose.cpp.)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/Grass.h"
#include "course/Terrain.h"
#include "graphics/DXTnGen.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/ObjectLib.h"
#include "graphics/RawTexture.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/TextureDXTn.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VIHost.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/GrassRowWriter.h"
#include "tools/writers/GrassWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

RC_SRenderCtx* Open() {
    static RC_SRenderCtx* ctx = [] {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        VIHost_Reset();
        Displ_OpenOnce();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        RS_vOpenOnce();
        DS_vInitModule();
        RC_vInitModule();
        gg.mode = 5;  // a round: the grass type keeps its patch records
        SD_vInitModule();
        OL_vInitModule();
        RC_SRenderCtx* c = RC_spCreateRenderCtx(CA_spCreateCamera(), FB_spCreateFrameBuffer(), VM_spCreateViewport());
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = c;
        return c;
    }();
    return ctx;
}

// A 40 x 40 grid of cells (100 yards) whose every cell names one record: a 40-row band of blades.
struct GrassScene {
    std::vector<uint32_t> vertexBits, rowBits;
    int32_t cellsBuilt = 0;

    void Load() {
        Open();
        Grass_vInitModule();
        // Five columns: a patch's crossings fit the pool's large buffers (40 rows, both orientations).
        writers::GrassBand band = writers::MakeGrassBand(5, 0.05f, 0.5f, -0.5f, 3.0f, 40, nullptr);
        Ter_gTerrainGameDataMgr.Ter_LoadTGDFromStream(terrain_fixture::MakeChunk(
            kTerrainGameDataChunkId, writers::WriteTgd(writers::MakeTgdVertexTable(band.Positions))));
        std::vector<uint8_t> rows = writers::WriteGrassRows(band.Rows);
        const uint32_t second = uint32_t(rows.size());
        std::vector<uint8_t> empty = writers::WriteGrassRows(std::vector<writers::GrassRowData>(40));
        rows.insert(rows.end(), empty.begin(), empty.end());
        writers::GrassChunk g;
        g.level = 3;
        g.density = 3;
        g.width = 40;
        g.blades = rows;
        g.cells.assign(40 * 40, 0);
        writers::GrassPatchRecord r;
        r.blades = 30;
        writers::SetGrassRecordOffsets(r, 0, second);
        g.records = {r};
        GrassStream_vLoadDatafromStream(terrain_fixture::MakeChunk(FourCC("gras"), writers::WriteGrassChunk(g)));
        const size_t vertexCount = band.Positions.size() / 3;
        vertexBits.assign(vertexCount * 20 / 32 + 1, 0xFFFFFFFFu);
        rowBits.assign(16, 0xFFFFFFFFu);
        g_sCurrentGrassMgr.pVertexGrassBits = vertexBits.data();
        g_sCurrentGrassMgr.pRowStartBits = rowBits.data();
        g_sCurrentGrassMgr.uiMatChangeBytes = uint32_t(vertexBits.size() * 4);
        g_sCurrentGrassMgr.uiKickBytes = uint32_t(rowBits.size() * 4);
        Grass_vUpdate();  // arms the update
    }
    void Look(float x, float z) {
        RC_SRenderCtx* ctx = Open();
        float eye[3] = {x, 3.0f, z}, at[3] = {x, 2.0f, z + 10.0f};
        Camera_SetCameraPositionAndTarget(ctx->spCamera, eye, at);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
    }
    void Close() {
        g_sCurrentGrassMgr.pVertexGrassBits = nullptr;
        g_sCurrentGrassMgr.pRowStartBits = nullptr;
        Grass_vDeInitForHole();
        Ter_Close();
    }
};

void BM_GrassUpdateSteady(benchmark::State& state) {
    GrassScene s;
    s.Load();
    s.Look(50.0f, 30.0f);
    Grass_vUpdate();
    for (auto _ : state) Grass_vUpdate();
    state.counters["cells"] = double(g_sCurrentGrassMgr.aiVisibleCount[g_sCurrentGrassMgr.iCurrentList]);
    s.Close();
}
BENCHMARK(BM_GrassUpdateSteady)->Unit(benchmark::kMicrosecond);

void BM_GrassUpdateAfterJump(benchmark::State& state) {
    GrassScene s;
    s.Load();
    bool far = false;
    double built = 0;
    for (auto _ : state) {
        // Two updates a jump: the first frees the cells left behind (their patches are released one
        // frame later), the second builds the new ones in their place.
        state.PauseTiming();
        s.Look(far ? 65.0f : 35.0f, 30.0f);
        far = !far;
        state.ResumeTiming();
        Grass_vUpdate();
        Grass_vUpdate();
        state.PauseTiming();
        built += g_sCurrentGrassMgr.aiVisibleCount[g_sCurrentGrassMgr.iCurrentList];
        state.ResumeTiming();
    }
    state.counters["cells"] = built / double(state.iterations());
    s.Close();
}
BENCHMARK(BM_GrassUpdateAfterJump)->Unit(benchmark::kMicrosecond);

// The same number of patches as a jump builds, through the grass type alone.
void BM_GrassTypeAlone(benchmark::State& state) {
    GrassScene s;
    s.Load();
    s.Look(35.0f, 30.0f);
    Grass_vUpdate();
    const int32_t cells = g_sCurrentGrassMgr.aiVisibleCount[g_sCurrentGrassMgr.iCurrentList];
    std::vector<SD_SRender_Format_POS_SHORT2> buffer(size_t(600 * 4));
    SD_SInitShaderObjectData_Grass init{g_sCurrentGrassMgr.pPatchDescriptors, buffer.data(), 600 * 4, 0.0f, 0.0f, 0.13f, 0};
    for (auto _ : state)
        for (int32_t i = 0; i < cells; ++i) {
            SD_SShaderObject_Static object{};
            object.eType = SD_Grass;
            SD_vShaderObject_Grass_Static_Init(&object, &init);
            benchmark::DoNotOptimize(object.spGrass);
            SD_vShaderObject_Grass_Static_Close(&object);
        }
    state.counters["cells"] = double(cells);
    s.Close();
}
BENCHMARK(BM_GrassTypeAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double steady = reporter.realTimes["BM_GrassUpdateSteady"];
    const double jump = reporter.realTimes["BM_GrassUpdateAfterJump"];
    const double alone = reporter.realTimes["BM_GrassTypeAlone"];
    if (alone > 0) {
        std::printf("grass update, camera still, against building its patches alone: %.3f\n", steady / alone);
        std::printf("grass update after a 30-yard jump against building its patches alone: %.3f\n", jump / alone);
    }
    benchmark::Shutdown();
    return 0;
}
