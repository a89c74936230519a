// Projected shadows: one golfer's shadow pass (the writers' golfer drawn from the sun into the frame's
// alpha through its shadow parts, copied into the shadow image, and the ground runs under its rectangle
// gathered and drawn with it) against a 20 ms frame, and against drawing the same ground runs straight
// through the shader object.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/Skeleton.h"
#include "bench/RatioReporter.h"
#include "character/Character.h"
#include "character/CharacterRender.h"
#include "character/SkinRender.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/Shadow.h"
#include "game/AuxFrameBuffer.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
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
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/SkinWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// What Open() builds once and both benchmarks share: the render context for the view and the
// loaded golfer. BM_GolferShadow times the whole pass, from texture generation to ground drawing,
// while BM_GroundRunsOnly gathers the ground once and times just the object's refresh and render.
// main then divides one time by the other. Either pointer stays null if the golfer fails to load,
// so each benchmark checks both before touching them.
struct Scene {
    RC_SRenderCtx* ctx = nullptr;
    TCharacter* golfer = nullptr;
};

// The display, a 40 x 40-yard course of 1-yard cells with a gentle ripple, the writers' golfer standing
// at the middle in its rest pose, the shadow module, a view looking at the golfer and the sun 45 degrees
// up: once per program.
const Scene& Open() {
    // The function-local static runs this setup on the first call alone. The benchmark library may
    // call a benchmark function several times while it settles on an iteration count, and those
    // calls must not repeat the module initialisation.
    static Scene scene = [] {
        Scene s;
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        VIHost_Reset();
        Displ_OpenOnce();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        RS_vOpenOnce();
        gg.mode = 6;
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        MS_vInitModule();
        SD_vInitModule();
        LI_vInitModule();
        LF_vInitModule();
        Character_MakeAnimPools();
        Character_InitOnce();
        HW_GC_AllocRenderBuffer(1);

        // The writers' golfer with every sub-node's stream group marked as arrived, as a golfer streamed
        // from the disc is once its data is in (the renderer draws only parts whose data is present).
        charw::Character golfer = charw::Golfer(0);
        skinw::Skin skin = skinw::GolferSkin();
        skin.model.streamGroups.assign(skin.model.subNodes.size(), skinw::StreamGroup{0, 1, {}});
        golfer.body = skinw::WriteSkin(skin);
        const std::vector<uint8_t> bytes = charw::WriteCharacter(golfer);
        char* image = static_cast<char*>(Anim_Alloc(uint32_t(bytes.size())));
        std::memcpy(image, bytes.data(), bytes.size());
        s.golfer = Character_LoadFromMemory(image, uint32_t(bytes.size()), 0, 23, 0, 0, nullptr);
        // Returning here leaves ctx null as well, and the benchmarks turn that into a skip with an
        // error message.
        if (!s.golfer) return s;
        s.golfer->playerNumber = 0;
        // The golfer is entered as character 0 and as player 0's character before the calls below,
        // which address it by index 0 or by pointer.
        gspCharacter[0] = s.golfer;
        gsiNumCharacters = 1;
        gsCharacterSelection[0] = {0, s.golfer};
        GetGamePlayer(0)->character = s.golfer;
        Character_PrepareForRendering(0, 0);
        Character_UpdateAnimation(s.golfer, 0.0f, 1);
        Character_CalculateClipPoints(s.golfer);

        // Static, so the vector outlives this lambda and is still there when the benchmarks run.
        static std::vector<TGD_MaterialInfo> materials;
        terrain_fixture::SetMaterials(materials, {{2, 0, 0.5f}});
        // 40 cells a side need 41 corner heights a side.
        std::vector<float> heights(41 * 41);
        // The ripple has five levels from 0 to 0.08. For x = 3, z = 2 the sum is 27, the remainder
        // by 5 is 2 and the height 0.04, stored at index 2 * 41 + 3 = 85.
        for (int z = 0; z <= 40; ++z)
            for (int x = 0; x <= 40; ++x) heights[size_t(z * 41 + x)] = 0.02f * float((x * 7 + z * 3) % 5);
        terrain_fixture::Install(
            writers::WriteTgd(writers::MakeTgdGrid(40, 40, -20.0f, -20.0f, 1.0f, heights, std::vector<uint8_t>(1600, 0))));
        // A 256 x 256 buffer, one byte a texel, made current just while shadowInitModule runs; the
        // previous manager is put back straight after.
        static AX_SAuxFrameBufferMgr aux{nullptr, 256 * 256, 256, 256, 2};
        aux.pBuffer = SD_Alloc(256 * 256);
        AX_SAuxFrameBufferMgr* saved = AX_spCurrentAuxFrameBufferMgr_g;
        AX_spCurrentAuxFrameBufferMgr_g = &aux;
        shadowInitModule(0);
        AX_spCurrentAuxFrameBufferMgr_g = saved;
        // Height and horizontal distance from the origin are equal, 2000 each, which gives the 45
        // degrees. The sun stands towards +x, so the shadow falls towards -x.
        const float sun[4] = {2000.0f, 2000.0f, 0.0f, 1.0f};
        std::memcpy(gg.sunPosition, sun, sizeof sun);

        CA_SCamera* cam = CA_spCreateCamera();
        float eye[3] = {0, 4, -6}, target[3] = {0, 0.5f, 0};
        Camera_SetCameraPositionAndTarget(cam, eye, target);
        s.ctx = RC_spCreateRenderCtx(cam, FB_spCreateFrameBuffer(), VM_spCreateViewport());
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = s.ctx;
        // One colour channel with lighting off and its material colour taken from the vertices,
        // and no texture coordinates generated.
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(0);
        // Marks every display state as changed except the surface, so the flush below does not
        // rely on what earlier setup left behind.
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        RC_vPrepareRenderCtx(s.ctx);
        DS_vFlushStateChanges();
        // Done once in the setup; neither timed loop repeats it, so its cost is not part of the
        // results.
        CharacterRender_PreRender(s.golfer, 0);
        return s;
    }();
    return scene;
}

void BM_GolferShadow(benchmark::State& state) {
    const Scene& s = Open();
    if (!s.golfer || !s.ctx) {
        state.SkipWithError("the golfer or the view was not made");
        return;
    }
    for (auto _ : state) {
        shadowResetForNewFrame();
        shadowGenerateTexture(s.golfer, SH_SHADOW_GOLFER, 0);
        // The ground must be drawn through the scene's view, so its context is made current again
        // whatever the texture step left there.
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = s.ctx;
        shadowRenderMapToGround(s.golfer, SH_SHADOW_GOLFER, 0);
        // Waits for the drawing to finish, so an iteration includes the rendering and not just the
        // queuing of commands.
        GXDrawDone();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The texels the silhouette covered (0 would mean an empty pass was measured).
    int covered = 0;
    // Reads the image left by the last iteration, outside the timed loop. Values 0 and 1 are not
    // counted as covered.
    for (int i = 0; i < 256 * 256; ++i) covered += SH_gspCurrentShadowMgr->pImage[i] >= 2;
    state.counters["shadow_texels"] = double(covered);
}
BENCHMARK(BM_GolferShadow)->Unit(benchmark::kMicrosecond);

void BM_GroundRunsOnly(benchmark::State& state) {
    const Scene& s = Open();
    if (!s.golfer || !s.ctx) {
        state.SkipWithError("the golfer or the view was not made");
        return;
    }
    // The runs of one shadow, gathered once as the projection gathers them.
    shadowGenerateTexture(s.golfer, SH_SHADOW_GOLFER, 0);
    // The manager's centre and half sizes are read after shadowGenerateTexture, so that they
    // describe this golfer's shadow.
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    const float cx = m->Centre[0], h = m->Centre[1], cz = m->Centre[2], hx = m->fHalfWidth, hz = m->fHalfDepth;
    // The rectangle's corners, all at the centre's height. With the centre at x = 0, z = 0 and
    // half sizes 1 and 2, A is (-1, h, -2) and D is (1, h, 2).
    const float A[4] = {cx - hx, h, cz - hz, 1}, B[4] = {cx - hx, h, cz + hz, 1}, C[4] = {cx + hx, h, cz - hz, 1},
                D[4] = {cx + hx, h, cz + hz, 1};
    const int32_t n =
        Ter_GetGroundPolyList(Ter_gTerrainGameDataMgr.GetTGD(), A, B, C, D, SH_gpRefList, SH_MAX_ELEMENTS, 0x60);
    int32_t vertices = 0;
    // Works on the n entries just written to SH_gpRefList. The shad_ arrays read below hold its
    // result, so it must come first.
    const int32_t elements = SH_iGatherGround(n, &vertices);
    if (elements <= 0) {
        state.SkipWithError("no ground runs under the shadow");
        return;
    }
    std::vector<SD_SRefreshPrimitive> prims(static_cast<size_t>(elements));
    for (int32_t e = 0; e < elements; ++e)
        prims[size_t(e)] = {shad_pElementInfo[e].uiKind, shad_pElementInfo[e].usFirst, shad_pElementInfo[e].usCount};
    // The refresh data points into prims and the shad_ arrays, so prims has to live until the loop
    // ends. Both counts are narrowed to 16 bits and must stay within 65,535.
    SD_SRefreshData_Prelit d{uint16_t(elements), uint16_t(vertices), 1u, prims.data(), shad_pIndices, shad_pVtxs,
                             shad_pColors, shad_pTexCoords};
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = s.ctx;
    // Selects the shadow texture for the ground. The change bits have to be set before the flush,
    // which is what applies them.
    gDisplayStates.uiMaterialFlags = 0x70;
    gDisplayStates.spTextureHeader = &m->sTextureRecord;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    DS_vFlushStateChanges();
    SD_SShaderObject_Dynamic* o = &m->asObjects[0];
    for (auto _ : state) {
        // The object is refilled and drawn in each pass, so the baseline pays for the vertex
        // upload too, but not for gathering the ground.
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
    // A benchmark left out by a command-line filter yields 0 here, and the tests below then drop
    // the lines that need it.
    const double shadow = reporter.realTimes["BM_GolferShadow"], ground = reporter.realTimes["BM_GroundRunsOnly"];
    // Times are in seconds: 0.005 prints as 5.000 ms and a ratio of 0.250.
    if (shadow > 0.0)
        std::printf("one golfer's shadow pass %.3f ms; a 20 ms frame: ratio %.3f of a frame\n", shadow * 1000.0,
                    shadow / 0.020);
    if (shadow > 0.0 && ground > 0.0)
        std::printf("the shadow pass costs %.1f times drawing its ground runs alone\n", shadow / ground);
    benchmark::Shutdown();
    return 0;
}
