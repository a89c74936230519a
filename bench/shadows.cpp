// Projected shadows: one character's shadow (the silhouette drawn from the sun into the frame's alpha,
// copied into the shadow image, and the ground runs under its rectangle gathered and drawn with it)
// against drawing the same ground runs straight through the shader object.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/Shadow.h"
#include "course/ShadowInterim.h"
#include "game/AuxFrameBuffer.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/ScreenMask.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VIHost.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// A golfer-sized stand-in: a box of 0.6 x 1.8 x 0.6 yards standing at (0, 0, 0), its silhouette a body
// and two legs drawn as quads.
void DrawStandIn(void*) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetCullMode(GX_CULL_NONE);
    const float parts[3][4] = {{-0.3f, 0.9f, 0.3f, 1.8f}, {-0.25f, 0.0f, -0.05f, 0.9f}, {0.05f, 0.0f, 0.25f, 0.9f}};
    GXBegin(GX_QUADS, GX_VTXFMT7, 12);
    for (const auto& p : parts) {
        const float q[4][2] = {{p[0], p[1]}, {p[2], p[1]}, {p[2], p[3]}, {p[0], p[3]}};
        for (const auto& v : q) {
            GXPosition3f32(v[0], v[1], 0.0f);
            GXColor1u32(0xFFFFFFFF);
        }
    }
    GXEnd();
}

int gCharacter;
TCharacter* Who() { return reinterpret_cast<TCharacter*>(&gCharacter); }

// The display, the shadow module over a 40 x 40-yard course of 1-yard cells, a view looking at the
// caster and the sun at 45 degrees: once per program.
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
        gg.mode = 5;
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        MS_vInitModule();
        SD_vInitModule();
        static std::vector<TGD_MaterialInfo> materials;
        terrain_fixture::SetMaterials(materials, {{2, 0, 0.5f}});
        std::vector<float> heights(41 * 41);
        for (int z = 0; z <= 40; ++z)
            for (int x = 0; x <= 40; ++x) heights[size_t(z * 41 + x)] = 0.05f * float((x * 7 + z * 3) % 5);
        terrain_fixture::Install(
            writers::WriteTgd(writers::MakeTgdGrid(40, 40, -20.0f, -20.0f, 1.0f, heights, std::vector<uint8_t>(1600, 0))));
        static AX_SAuxFrameBufferMgr aux{nullptr, 256 * 256, 256, 256, 2};
        aux.pBuffer = SD_Alloc(256 * 256);
        AX_SAuxFrameBufferMgr* saved = AX_spCurrentAuxFrameBufferMgr_g;
        AX_spCurrentAuxFrameBufferMgr_g = &aux;
        shadowInitModule(0);
        AX_spCurrentAuxFrameBufferMgr_g = saved;
        const float sun[4] = {2000.0f, 2000.0f, 0.0f, 1.0f};
        std::memcpy(gg.sunPosition, sun, sizeof sun);
        static const SH_SInterimCaster caster{{0, 0, 0}, {-0.3f, 0, -0.3f}, {0.3f, 1.8f, 0.3f}, &DrawStandIn, nullptr};
        SH_InterimSetCaster(Who(), &caster);
        CA_SCamera* cam = CA_spCreateCamera();
        float eye[3] = {0, 6, -8}, target[3] = {0, 0, 0};
        Camera_SetCameraPositionAndTarget(cam, eye, target);
        RC_SRenderCtx* c = RC_spCreateRenderCtx(cam, FB_spCreateFrameBuffer(), VM_spCreateViewport());
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = c;
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(0);
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        RC_vPrepareRenderCtx(c);
        DS_vFlushStateChanges();
        return c;
    }();
    return ctx;
}

void BM_CharacterShadow(benchmark::State& state) {
    RC_SRenderCtx* ctx = Open();
    for (auto _ : state) {
        shadowResetForNewFrame();
        shadowGenerateTexture(Who(), SH_SHADOW_GOLFER, 0);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        shadowRenderMapToGround(Who(), SH_SHADOW_GOLFER, 0);
        GXDrawDone();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CharacterShadow)->Unit(benchmark::kMicrosecond);

void BM_GroundRunsOnly(benchmark::State& state) {
    RC_SRenderCtx* ctx = Open();
    // The runs of one shadow, gathered once as the projection gathers them.
    shadowGenerateTexture(Who(), SH_SHADOW_GOLFER, 0);
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    const float cx = m->Centre[0], h = m->Centre[1], cz = m->Centre[2], hx = m->fHalfWidth, hz = m->fHalfDepth;
    const float A[4] = {cx - hx, h, cz - hz, 1}, B[4] = {cx - hx, h, cz + hz, 1}, C[4] = {cx + hx, h, cz - hz, 1},
                D[4] = {cx + hx, h, cz + hz, 1};
    const int32_t n =
        Ter_GetGroundPolyList(Ter_gTerrainGameDataMgr.GetTGD(), A, B, C, D, SH_gpRefList, SH_MAX_ELEMENTS, 0x60);
    int32_t vertices = 0;
    const int32_t elements = SH_iGatherGround(n, &vertices);
    if (elements <= 0) {
        state.SkipWithError("no ground runs under the shadow");
        return;
    }
    std::vector<SD_SRefreshPrimitive> prims(static_cast<size_t>(elements));
    for (int32_t e = 0; e < elements; ++e)
        prims[size_t(e)] = {shad_pElementInfo[e].uiKind, shad_pElementInfo[e].usFirst, shad_pElementInfo[e].usCount};
    SD_SRefreshData_Prelit d{uint16_t(elements), uint16_t(vertices), 1u, prims.data(), shad_pIndices, shad_pVtxs,
                             shad_pColors, shad_pTexCoords};
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    gDisplayStates.uiMaterialFlags = 0x70;
    gDisplayStates.spTextureHeader = &m->sTextureRecord;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    DS_vFlushStateChanges();
    SD_SShaderObject_Dynamic* o = &m->asObjects[0];
    for (auto _ : state) {
        SD_vShaderObject_PrelitTextured_Dynamic_Refresh(o, &d, 1);
        SD_vShaderObject_Prelit_Dynamic_Render(o);
        GXDrawDone();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["elements"] = double(elements);
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_GroundRunsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("frames_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double shadow = reporter.rate("BM_CharacterShadow"), ground = reporter.rate("BM_GroundRunsOnly");
    if (shadow > 0.0 && ground > 0.0)
        std::printf("one character's shadow costs %.1f times drawing its ground runs alone\n", ground / shadow);
    benchmark::Shutdown();
    return 0;
}
