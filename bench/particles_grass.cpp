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
#include "tests/support/ParticleRig.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/GrassRowWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// Times two separate jobs on one engine start-up: drawing a full particle system and building a
// grass patch. Open performs the start-up on its first call, modules before the render context,
// and returns the same context afterwards. The particle benchmark fills a shared rig by hand and
// draws it repeatedly. The grass benchmark writes its own terrain and compressed rows, points the
// game's grass globals at local buffers, and then initialises and closes one shader object per
// iteration.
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

// Fills 16 packets of 16 slots, which is the 256 that usLiveCount and the particles counter state;
// change them together.
void BM_Particles(benchmark::State& state) {
    RC_SRenderCtx* ctx = Open();
    ParticleRig& rig = TheParticleRig();
    TEffect_FastParticleSystemS& system = rig.Reset(16);
    rig.vu.MaxSize = 1.0f;
    rig.vu.Wind[2] = 5.0f;
    rig.vu.nbFramesU = 4.0f;
    rig.vu.animSpeedU = 8.0f;
    // The reciprocal of nbFramesU, 1 / 4 = 0.25; the two must stay in step.
    rig.vu.RecipFramesU = 0.25f;
    rig.vu.Drag = 0.5f;
    rig.vu.InvDrag = 1.0f;
    rig.vu.RGBA0_Alpha = 255.0f;
    rig.vu.AlphaIn0 = 255.0f;
    for (int p = 0; p < 16; ++p) {
        TEffect_FastParticlePacketS& b = rig.packet(p);
        for (int i = 0; i < 16; ++i) {
            b.Size[i] = 0.1f;
            // Ages run from 0 to 0.15 within each packet, so the particles are not all at the same
            // moment of their animation.
            b.Age[i] = 0.01f * float(i);
            b.State[i].Position[2] = -5.0f;
            b.State[i].fRotSpeed = 1.0f;
        }
    }
    system.usLiveCount = 256;
    for (auto _ : state) {
        XFstPart_ReallyRenderOneSystem(&system, ctx);
        GXDrawDone();
    }
    // Each iteration draws 256 particles, so 1,000 iterations in one second report 256,000 a
    // second.
    state.counters["particles"] = benchmark::Counter(256.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond);

void BM_GrassPatchBuild(benchmark::State& state) {
    Open();
    SD_vShaderObject_Grass_Type_Init();
    writers::GrassBand band = writers::MakeGrassBand(30, 0.05f, 0.085f, -0.5f, 3.0f, 40, nullptr);
    const size_t vertexCount = band.Positions.size() / 3;
    // The terrain receives the same vertex positions the band was made with, and is loaded before
    // a patch is built.
    Ter_gTerrainGameDataMgr.Ter_LoadTGDFromStream(
        terrain_fixture::MakeChunk(kTerrainGameDataChunkId, writers::WriteTgd(writers::MakeTgdVertexTable(band.Positions))));
    std::vector<uint8_t> block = writers::WriteGrassRows(band.Rows);
    // Offset of the 40 empty rows, which are appended right behind the real ones. The descriptor
    // stores it high byte first in two bytes, so 0x0123 becomes 0x01, 0x23, and the first block
    // must stay under 65,536 bytes.
    const uint32_t second = uint32_t(block.size());
    std::vector<uint8_t> empty = writers::WriteGrassRows(std::vector<writers::GrassRowData>(40));
    block.insert(block.end(), empty.begin(), empty.end());
    // The game reads straight from this vector's memory, so block must not grow after this point.
    Grass_SCompressedPatchData::pCompressedData_m = block.data();
    Grass_SCompressedPatchData::uiCompressedSize_m = uint32_t(block.size());
    uint8_t descriptor[12] = {0, 0, 0, 0, 0, 0, 0, 0, uint8_t(second >> 8), uint8_t(second), 0, 0};
    // Twenty bits per vertex, rounded up by a spare word: 100 vertices need 2000 / 32 = 62 words,
    // plus 1. All bits are set.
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
        // A fresh zeroed object each time, closed again in the same iteration, so the figure
        // covers both build and release and patches do not pile up.
        SD_SShaderObject_Static object{};
        SD_vShaderObject_Grass_Static_Init(&object, &init);
        benchmark::DoNotOptimize(object.spGrass->aiCount[0][0]);
        SD_vShaderObject_Grass_Static_Close(&object);
    }
    // mgr is a local, so the global pointer is cleared before the function returns.
    g_spCurrentGrassMgr = nullptr;
    Ter_Close();
    SD_vShaderObject_Grass_Type_Close();
}
BENCHMARK(BM_GrassPatchBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
