// Particle systems drawn per millisecond (256 live particles, textured frames) and the build time of a
// grass patch of 40 rows from its compressed rows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/FastParticles.h"
#include "course/Terrain.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject_Effects.h"
#include "graphics/GoShaderObject_Grass_Gc.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VIHost.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/GrassRowWriter.h"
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
        RC_SRenderCtx* c = RC_spCreateRenderCtx(CA_spCreateCamera(), FB_spCreateFrameBuffer(), VM_spCreateViewport());
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = c;
        return c;
    }();
    return ctx;
}

void BM_Particles(benchmark::State& state) {
    RC_SRenderCtx* ctx = Open();
    TEffect_FastParticleTypeS type{};
    type.bUntextured = 1;
    TEffect_FastParticleSystemS system{};
    system.spType = &type;
    system.Emission.fMaxSize = 1.0f;
    system.Emission.fSpinTimeLimit = 5.0f;
    system.Emission.fFramesU = 4.0f;
    system.Emission.fFrameRateU = 8.0f;
    system.Emission.fFrameWidth = 0.25f;
    system.Emission.fDrag = 0.5f;
    system.Emission.fDragReach = 1.0f;
    for (int i = 0; i < 4; ++i) system.Emission.ColourMax[i] = 255.0f;
    std::vector<TEffect_FastParticleBlockS> blocks(16);
    std::vector<TEffect_FastParticleBlockS*> pointers;
    for (auto& b : blocks) {
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        for (int i = 0; i < 16; ++i) {
            b.Half[0].StartSize[i] = 0.1f;
            b.Half[0].Age[i] = 0.01f * float(i);
            b.Half[0].Motion[i][2] = -5.0f;
            b.Half[0].Motion[i][7] = 1.0f;
        }
        pointers.push_back(&b);
    }
    system.spBlocks = pointers.data();
    system.sCapacity = 256;
    system.uiLiveCount[0] = 256;
    for (auto _ : state) {
        XFstPart_ReallyRenderOneSystem(&system, ctx);
        GXDrawDone();
    }
    state.counters["particles"] = benchmark::Counter(256.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond);

void BM_GrassPatchBuild(benchmark::State& state) {
    Open();
    SD_vShaderObject_Grass_Type_Init();
    writers::GrassBand band = writers::MakeGrassBand(30, 0.05f, 0.085f, -0.5f, 3.0f, 40, nullptr);
    const size_t vertexCount = band.Positions.size() / 3;
    Ter_gTerrainGameDataMgr.Ter_LoadTGDFromStream(
        terrain_fixture::MakeChunk(kTerrainGameDataChunkId, writers::WriteTgd(writers::MakeTgdVertexTable(band.Positions))));
    std::vector<uint8_t> block = writers::WriteGrassRows(band.Rows);
    const uint32_t second = uint32_t(block.size());
    std::vector<uint8_t> empty = writers::WriteGrassRows(std::vector<writers::GrassRowData>(40));
    block.insert(block.end(), empty.begin(), empty.end());
    Grass_SCompressedPatchData::pCompressedData_m = block.data();
    Grass_SCompressedPatchData::uiCompressedSize_m = uint32_t(block.size());
    uint8_t descriptor[12] = {0, 0, 0, 0, 0, 0, 0, 0, uint8_t(second >> 8), uint8_t(second), 0, 0};
    std::vector<uint32_t> vertexBits(vertexCount * 20 / 32 + 1, 0xFFFFFFFFu);
    std::vector<uint32_t> rowBits(16, 0xFFFFFFFFu);
    Grass_SGrassMgr mgr{};
    mgr.pPatchDescriptors = descriptor;
    mgr.uiPatchCount = 1;
    mgr.pVertexGrassBits = vertexBits.data();
    mgr.pRowStartBits = rowBits.data();
    mgr.uiMatChangeBytes = uint32_t(vertexBits.size() * 4);
    mgr.uiKickBytes = uint32_t(rowBits.size() * 4);
    mgr.iRowsPerPatch = 40;
    g_spCurrentGrassMgr = &mgr;
    std::vector<SD_SRender_Format_POS_SHORT2> buffer(65536);
    SD_SInitShaderObjectData_Grass init{descriptor, buffer.data(), 65536, 0.0f, 0.0f, 0.0f, 0};
    for (auto _ : state) {
        SD_SShaderObject_Static object{};
        SD_vShaderObject_Grass_Static_Init(&object, &init);
        benchmark::DoNotOptimize(object.spGrass->aiCount[0][0]);
        SD_vShaderObject_Grass_Static_Close(&object);
    }
    g_spCurrentGrassMgr = nullptr;
    Ter_Close();
    SD_vShaderObject_Grass_Type_Close();
}
BENCHMARK(BM_GrassPatchBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
